// SPDX-License-Identifier: MIT
#include "element_record.hpp"
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "numbers.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// A LineBuffer as readLine leaves it: the text from position 0, zeros behind.
LineBuffer lineHolding(const std::string& text)
{
    LineBuffer line{};
    std::memcpy(line.data(), text.data(), std::min(text.size(), line.size() - 1));
    return line;
}

std::string text(const Word& word) { return word.data(); }

const char kLine1[] = "1 90123U 23987C   24115.63428571  .00001946  00000-0  10231-3 0   422\n";
const char kLine2[] = "2 90123  63.4172 118.0935 0123456 271.8840  86.9321 13.87654321 42171\n";

// The line with `field` written over it from column `column` on.
std::string withColumns(std::string line, std::size_t column, const std::string& field)
{
    return line.replace(column - 1, field.size(), field);
}

struct NumberCase {
    const char* field;
    double expected;
};

// A field is read up to the first character that cannot continue a number.
// clang-format off
const NumberCase kLenientFields[] = {
    {"",           0.0},   // empty
    {"        ",   0.0},   // blank
    {"ABC",        0.0},   // letters only
    {"inf",        0.0},   // no infinities,
    {"nan",        0.0},   // no not-a-number,
    {"0x1A",       0.0},   // no hexadecimal: the x stops the number after its 0
    {"1,5",        1.0},   // no decimal comma, whatever the locale
    {"1.5E1",     15.0},
    {"1.5e+1",    15.0},
    {"25e-1",      2.5},
    {"12 34",     12.0},   // a blank ends the number
    {"1.2.3",      1.2},   // so does a second point
    {"7e+",        7.0},   // an exponent letter with no digits counts as exponent 0
    {"7e",         7.0},
    {"7E-x",       7.0},
    {"+5",         5.0},
    {"+-5",        0.0},   // one sign only
    {".5",         0.5},
    {"5.",         5.0},
    {".",          0.0},
    {"e5",         0.0},   // no significand digit
    {" \t\v\f\r\n42", 42.0},  // the six white-space characters are skipped
    {"12\x80" "34", 12.0}, // a byte outside 7-bit ASCII ends the text
    {"\x80" "12",  0.0},
    {"0000000",    0.0},
    {"0123456", 123456.0},
    {" .00001946", 0.00001946},
    {"115.63428571", 115.63428571},
    {"13.87654321", 13.87654321},
    {"0e99999",    0.0},   // zero digits only: zero, whatever the exponent
    // Around the lengths read a word at a time: seven digits and a point,
    // eight behind it, and one more of either.
    {"1234567.12345678",  1234567.12345678},
    {"12345678.5",        12345678.5},
    {"1.123456789",       1.123456789},
    {"98765432",          98765432.0},
    {"9.99999999",        9.99999999},
    {"1.12345678e2",      112.345678},
    {"1234567e1",         12345670.0},
    {"5.5E-1",            0.55},
};
// clang-format on

TEST(ParseNumber, ReadsWhatTheFieldBeginsWith)
{
    for (const NumberCase& c : kLenientFields) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(parseNumber(lineHolding(c.field), 0), c.expected);
    }
}

// Magnitudes from 1e307 up become the largest double, nonzero ones below
// 1e-306 become zero; the limits themselves fall on either side as shown.
TEST(ParseNumber, ReplacesMagnitudesOutOfRange)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    // clang-format off
    const NumberCase cases[] = {
        {"9.9e306",  9.9e306},
        {"1e307",    kMax},
        {"10e306",   kMax},
        {"1e400",    kMax},
        {"-1e400",  -kMax},
        {"1e99999",  kMax},   // the exponent stops growing at 9999
        {"1e-306",   1e-306},
        {"9e-307",   0.0},
        {"0.9e-306", 0.0},
        {"1e-400",   0.0},
        {"1e-99999", 0.0},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(parseNumber(lineHolding(c.field), 0), c.expected);
    }
}

// The sign comes last: a minus in front of any zero gives negative zero.
TEST(ParseNumber, KeepsTheSignOfZero)
{
    for (const char* field : {"-", "-.", "-0", "-.00000000", "-inf", "-1e-400", "--5"}) {
        SCOPED_TRACE(field);
        const double value = parseNumber(lineHolding(field), 0);
        EXPECT_EQ(value, 0.0);
        EXPECT_TRUE(std::signbit(value));
    }
    EXPECT_FALSE(std::signbit(parseNumber(lineHolding("+0"), 0)));
}

// Digit strings whose nearest double only a correct reader finds.
TEST(ParseNumber, GivesTheNearestDouble)
{
    const double justAboveOne = std::nextafter(1.0, 2.0);
    // clang-format off
    const NumberCase cases[] = {
        // exactly half-way between 1 and the next double: to even, 1
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        // a hair above that half: the next double
        {"1.000000000000000111022302462515654042363166809082031251", justAboveOne},
        {"9007199254740993",  9007199254740992.0},  // 2^53 + 1, a half: to even
        {"0.1000000000000000055511151231257827", 0.1},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"2.2250738585072014e-308", 0.0},           // below 1e-306
        {"4.9406564584124654e-300", 4.9406564584124654e-300},
        {"0.000000000000000000000000000001", 1e-30},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(parseNumber(lineHolding(c.field), 0), c.expected);
    }
}

// Random fields of the shapes element lines hold, and a little beyond:
// blanks, a sign, up to ten digits, a point, up to ten more, sometimes an
// exponent or trailing text. The library's correctly rounded reader agrees
// on every one of them.
TEST(ParseNumber, AgreesWithTheLibraryOnRandomFields)
{
    std::mt19937 random(2026);
    const auto digits = [&random](int most) {
        std::string text(random() % static_cast<unsigned>(most + 1), '0');
        for (char& c : text)
            c = static_cast<char>('0' + random() % 10);
        return text;
    };
    for (int i = 0; i < 100000; ++i) {
        std::string field(random() % 3, ' ');
        if (random() % 4 == 0)
            field += random() % 2 == 0 ? '-' : '+';
        field += digits(10);
        if (random() % 4 != 0)
            field += "." + digits(10);
        if (random() % 8 == 0)
            field += (random() % 2 == 0 ? "e" : "E-") + digits(2);
        if (random() % 8 == 0)
            field += " 7";
        SCOPED_TRACE(field);
        const double expected = std::strtod(field.c_str(), nullptr);
        ASSERT_EQ(parseNumber(lineHolding(field), 0), expected);
        ASSERT_EQ(parseNumberPlain(lineHolding(field), 0), expected);  // the twin, the same way
    }
}

TEST(ParseNumber, StopsAtTheFirstTerminatorAfterTheStart)
{
    LineBuffer line = lineHolding("  12345678");
    line[5] = '\0';
    EXPECT_EQ(parseNumber(line, 0), 123.0);
    EXPECT_EQ(parseNumber(line, 6), 5678.0);
}

// A field of `width` columns at `start`, the terminator behind it as the
// cuts write it, and characters of another line on both sides.
LineBuffer fieldAt(const std::string& field, std::size_t start, std::size_t width)
{
    LineBuffer line{};
    std::memset(line.data(), '7', line.size() - 1);
    std::memcpy(line.data() + start, field.data(), std::min(field.size(), width));
    line[start + width] = '\0';
    return line;
}

struct ColumnsCase {
    const char* field;
    std::size_t width;
    std::size_t point;
    double expected;
    bool canonical;  // on the hosts where the usual shape goes the fast way
};

// Where the usual shape goes the fast way, and so fields can be canonical.
constexpr bool kUsualShapeFast = kLittleEndian && kDoubleEvaluation;

// The text putFixed writes for `value` in the field's own width and decimals.
std::string textInWidthOf(double value, std::size_t width, std::size_t point)
{
    char text[128];
    const int decimals = point < width ? static_cast<int>(width - point - 1) : 0;
    const char* const end = putFixedPlain(text, value, width, decimals);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// The usual shapes of the element lines' fields and the ones that only look
// like them: a blank or a second sign inside the digits, the point
// elsewhere, a tab, a comma, an exponent. Each gives what the general
// reading of the field gives; a canonical one is, as it stands, the text of
// its value in its own width.
TEST(ParseNumberInColumns, ReadsEveryShapeAsTheGeneralReading)
{
    // clang-format off
    const ColumnsCase cases[] = {
        {" 51.6416",     8, 3, 51.6416, true},
        {"351.6416",     8, 3, 351.6416, true},
        {"-51.6416",     8, 3, -51.6416, true},
        {"+51.6416",     8, 3, 51.6416, false},
        {"  1.6416",     8, 3, 1.6416, true},
        {" -1.6416",     8, 3, -1.6416, true},
        {"   .6416",     8, 3, 0.6416, false},
        {"  -.6416",     8, 3, -0.6416, false},
        {"5 1.6416",     8, 3, 5.0, false},       // a blank ends the number
        {"- 1.6416",     8, 3, -0.0, false},      // a sign with no digit behind it
        {"-+1.6416",     8, 3, -0.0, false},
        {" 1-1.6416",    8, 3, 1.0, false},
        {"  1.64 6",     8, 3, 1.64, false},
        {"\t 1.6416",    8, 3, 1.6416, false},    // a tab is white space too
        {" 51,6416",     8, 3, 51.0, false},
        {" 516.416",     8, 3, 516.416, false},   // the point elsewhere
        {" 51.64e2",     8, 3, 5164.0, false},
        {"51.6.416",     8, 3, 51.6, false},
        {"        ",     8, 3, 0.0, false},
        {"   .    ",     8, 3, 0.0, false},
        {"0012345",      7, 7, 12345.0, false},
        {" 123456",      7, 7, 123456.0, true},
        {"-012345",      7, 7, -12345.0, false},
        {"12345 6",      7, 7, 12345.0, false},
        {"26",           2, 2, 26.0, true},
        {" 7",           2, 2, 7.0, true},
        {"7 ",           2, 2, 7.0, false},
        {"05",           2, 2, 5.0, false},
        {" 0",           2, 2, 0.0, true},
        {"-5",           2, 2, -5.0, true},
        {"5-",           2, 2, 5.0, false},
        {"-.12345678",  10, 1, -0.12345678, false},
        {" .12345678",  10, 1, 0.12345678, false},
        {"-123456789",  10, 1, -123456789.0, false},  // no point where it stands
        {"354.12345678", 12, 3, 354.12345678, true},
        {"  1.00000000", 12, 3, 1.0, true},
        {"15.72125391", 11, 2, 15.72125391, true},
        {"-0.00000000", 11, 2, -0.0, true},
        {"051.6416",     8, 3, 51.6416, false},  // a zero in front: " 51.6416" is the text
        {" 00.6416",     8, 3, 0.6416, false},
        {"  0.6416",     8, 3, 0.6416, true},
        {"100.0000",     8, 3, 100.0, true},     // zeros behind the first digit count
        {" -0.0000",     8, 3, -0.0, true},
        {"-05",          3, 3, -5.0, false},
    };
    // clang-format on
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.field);
        for (const std::size_t start : {std::size_t{0}, std::size_t{17}, std::size_t{52}}) {
            const LineBuffer line = fieldAt(c.field, start, c.width);
            FieldText text{};
            const double value = parseNumberInColumns(line, start, c.width, c.point, text);
            EXPECT_EQ(value, c.expected);
            EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
            EXPECT_EQ(value, parseNumberPlain(line, start));
            EXPECT_EQ(text.canonical, kUsualShapeFast && c.canonical);
            if (text.canonical) {
                EXPECT_EQ(std::string(text.chars.data(), c.width),
                          textInWidthOf(value, c.width, c.point));
            }
        }
    }
}

// Random fields in random layouts, mostly of the usual shape and now and
// then one character off it, against the plain reading, bit for bit; a
// canonical one against the text of its value.
TEST(ParseNumberInColumns, AgreesWithThePlainReadingOnRandomFields)
{
    std::mt19937 random(1957);
    const char kOdd[] = " \t-+.e0x\x80";
    for (int i = 0; i < 200000; ++i) {
        const std::size_t width = 1 + random() % 16;
        const std::size_t point = random() % (width + 1);
        std::string field(width, '0');
        const std::size_t blanks = random() % (point + 1);
        for (std::size_t k = 0; k < width; ++k)
            field[k] = k < blanks ? ' ' : static_cast<char>('0' + random() % 10);
        if (blanks > 0 && random() % 2 == 0)
            field[blanks - 1] = random() % 2 == 0 ? '-' : '+';
        if (point < width)
            field[point] = '.';
        if (random() % 4 == 0)
            field[random() % width] = kOdd[random() % (sizeof kOdd - 1)];
        SCOPED_TRACE(field);
        const std::size_t start = random() % (kLineBufferSize - 16);
        const LineBuffer line = fieldAt(field, start, width);
        FieldText text{};
        const double fast = parseNumberInColumns(line, start, width, point, text);
        const double plain = parseNumberPlain(line, start);
        ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << fast << " against " << plain;
        if (text.canonical) {
            ASSERT_EQ(std::string(text.chars.data(), width), textInWidthOf(plain, width, point));
        }
    }
}

struct WordCase {
    const char* field;
    std::size_t maxCount;
    const char* expected;
};

// clang-format off
const WordCase kWords[] = {
    {"00005",    5, "00005"},  // leading zeros kept
    {"  123",    5, "123"},
    {"12 34",    5, "12"},     // the first word only
    {"A0056",    5, "A0056"},  // a catalog number with a letter passes as written
    {" 292",     3, "292"},
    {"1234",     3, "123"},    // cut to the maximum count
    {"45  ",     3, "45"},
    {"\t\n\v\f\rAB", 5, "AB"},
    {"AB\x80" "C", 5, "AB"},   // a byte outside 7-bit ASCII ends the word
    {"     ",    5, ""},       // no word: an empty text
    {"",         5, ""},
    {"\x80" "12", 5, ""},
};
// clang-format on

TEST(ParseWord, TakesTheFirstWordCutToItsMaximum)
{
    for (const WordCase& c : kWords) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(text(parseWord(lineHolding(c.field), 0, c.maxCount)), c.expected);
    }
}

TEST(CutIdentity, CutsTheCatalogAndElementSetNumbers)
{
    ElementRecord record{};
    LineBuffer line = lineHolding(kLine1);
    cutIdentity(line, record);
    EXPECT_EQ(text(record.catalogId), "90123");
    EXPECT_EQ(text(record.elementSet), "42");
}

// The words stop at the classification (column 8) and the checksum (69).
TEST(CutIdentity, KeepsWordsInsideTheirColumns)
{
    ElementRecord record{};
    LineBuffer line = lineHolding(withColumns(withColumns(kLine1, 3, "12345"), 65, "9876"));
    cutIdentity(line, record);
    EXPECT_EQ(text(record.catalogId), "12345");
    EXPECT_EQ(text(record.elementSet), "987");
}

TEST(CutIdentity, GivesEmptyTextsForBlankColumns)
{
    ElementRecord record{};
    record.catalogId = {'O', 'L', 'D', '\0'};
    LineBuffer line = lineHolding(withColumns(withColumns(kLine1, 3, "     "), 65, "    "));
    cutIdentity(line, record);
    EXPECT_EQ(text(record.catalogId), "");
    EXPECT_EQ(text(record.elementSet), "");
}

// cutEpoch works on the line as cutIdentity left it.
TEST(CutEpoch, CutsTheEpochAndDragAfterTheIdentity)
{
    struct Case {
        const char* year;
        const char* day;
        const char* drag;
        double epochYear, epochDay, drag_;
    };
    // clang-format off
    const Case cases[] = {
        {"24", "115.63428571", " .00001946", 24, 115.63428571, 0.00001946},
        {"08", "001.50000000", "-.00003141",  8, 1.5,         -0.00003141},
        {" 8", "  1.5       ", " .00000000",  8, 1.5,          0.0},
        {"  ", "            ", "          ",  0, 0.0,          0.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        std::string l1 =
            withColumns(withColumns(withColumns(kLine1, 19, c.year), 21, c.day), 34, c.drag);
        ElementRecord record{};
        LineBuffer line = lineHolding(l1);
        cutIdentity(line, record);
        cutEpoch(line, record);
        EXPECT_EQ(record.epochYear, c.epochYear);
        EXPECT_EQ(record.epochDay, c.epochDay);
        EXPECT_EQ(record.drag, c.drag_);
        EXPECT_EQ(text(record.catalogId), "90123");
    }
}

TEST(CutEpoch, ReadsNegativeZeroDrag)
{
    ElementRecord record{};
    LineBuffer line = lineHolding(withColumns(kLine1, 34, "-.00000000"));
    cutIdentity(line, record);
    cutEpoch(line, record);
    EXPECT_EQ(record.drag, 0.0);
    EXPECT_TRUE(std::signbit(record.drag));
}

TEST(CutElements, CutsEveryFieldOfLineTwo)
{
    ElementRecord record{};
    LineBuffer line = lineHolding(kLine2);
    cutElements(line, record);
    EXPECT_EQ(record.inclination, 63.4172);
    EXPECT_EQ(record.raOfNode, 118.0935);
    EXPECT_EQ(record.eccentricity, 123456 * kEccentricityScale);
    EXPECT_EQ(record.argumentPerigee, 271.884);
    EXPECT_EQ(record.meanAnomaly, 86.9321);
    EXPECT_EQ(record.meanMotion, 13.87654321);
    EXPECT_EQ(text(record.epochRevolution), " 4217");
}

// The revolution number abuts the mean motion; a line 2 that ends inside
// columns 53-68 brings its line end into the revolution number or cuts it off.
TEST(CutElements, SplitsMeanMotionAndRevolutionNumber)
{
    struct Case {
        std::string line;
        double meanMotion;
        const char* revolution;
    };
    const std::string full = kLine2;
    const Case cases[] = {
        {withColumns(full, 53, "12.3456789098765"), 12.3456789, "98765"},
        {withColumns(full, 64, "  123"), 13.87654321, "  123"},
        {full.substr(0, 66) + "\n", 13.87654321, " 42\n"},  // ends after column 66
        {full.substr(0, 63) + "\n", 13.87654321, "\n"},     // after column 63
        {full.substr(0, 62) + "\n", 13.8765432, ""},        // after column 62
        {full.substr(0, 66), 13.87654321, " 42"},           // last line, no line end
        {full.substr(0, 40) + "\n", 0.0, ""},               // fields past the end are blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ElementRecord record{};
        LineBuffer line = lineHolding(c.line);
        cutElements(line, record);
        EXPECT_EQ(record.meanMotion, c.meanMotion);
        EXPECT_EQ(text(record.epochRevolution), c.revolution);
    }
}

TEST(CutElements, ScalesTheEccentricityDigits)
{
    struct Case {
        const char* digits;
        double expected;
    };
    // clang-format off
    const Case cases[] = {
        {"0123456", 0.0123456},
        {"0000000", 0.0},
        {"9999999", 0.9999999},
        {"0000001", 0.0000001},
        {"5.     ", 5e-7},     // a point of its own is scaled all the same
        {"1e-300 ", 1e-307},   // small, but still a normal double
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        ElementRecord record{};
        LineBuffer line = lineHolding(withColumns(kLine2, 27, c.digits));
        cutElements(line, record);
        EXPECT_DOUBLE_EQ(record.eccentricity, c.expected);
    }
}

TEST(CutElementsDeathTest, StopsWhenTheEccentricityUnderflows)
{
    ElementRecord record{};
    LineBuffer line = lineHolding(withColumns(kLine2, 27, "1e-305 "));
    EXPECT_EXIT(cutElements(line, record), testing::ExitedWithCode(3),
                "^Floating point error: Underflow\\.$");
}

struct SizesCase {
    double meanMotion, eccentricity, semimajorAxis, apogeeHeight, perigeeHeight;
};

// Published as rounded to four decimals.
// clang-format off
const SizesCase kWorkedSizes[] = {
    {15.49876543, 0.0004321,  6795.1811,   419.9573,   414.0849},
    { 2.00561234, 0.0098765, 26560.3899, 20444.5536, 19919.9062},
    { 2.00612,    0.7,       26555.9088, 38766.8850,  1588.6127},
    { 1.0027,     0.0002,    42164.9669, 35795.2399, 35778.3740},
    {14.2,        0.0,        7203.4444,   825.2844,   825.2844},
    {16.5,        0.9999999,  6517.4315,  6656.7024, -6378.1593},
    {13.87654321, 0.0123456,  7314.95366056, 1027.10115248, 846.48616865},
};
// clang-format on

TEST(DeriveSizes, MatchesTheWorkedValues)
{
    for (const SizesCase& c : kWorkedSizes) {
        SCOPED_TRACE(c.meanMotion);
        ElementRecord record{};
        record.meanMotion = c.meanMotion;
        record.eccentricity = c.eccentricity;
        deriveSizes(record);
        EXPECT_NEAR(record.semimajorAxis, c.semimajorAxis, 0.00005);
        EXPECT_NEAR(record.apogeeHeight, c.apogeeHeight, 0.00005);
        EXPECT_NEAR(record.perigeeHeight, c.perigeeHeight, 0.00005);
    }
}

TEST(DeriveSizes, TakesANegativeMeanMotionAsItsMagnitude)
{
    ElementRecord positive{};
    positive.meanMotion = 13.87654321;
    positive.eccentricity = 0.0123456;
    ElementRecord negative = positive;
    negative.meanMotion = -13.87654321;
    deriveSizes(positive);
    deriveSizes(negative);
    EXPECT_EQ(negative.semimajorAxis, positive.semimajorAxis);
    EXPECT_EQ(negative.apogeeHeight, positive.apogeeHeight);
    EXPECT_EQ(negative.perigeeHeight, positive.perigeeHeight);
}

TEST(DeriveSizes, TakesAnyEccentricityWithoutATest)
{
    ElementRecord record{};
    record.meanMotion = 14.2;
    record.eccentricity = -0.5;
    deriveSizes(record);
    EXPECT_LT(record.apogeeHeight, record.perigeeHeight);
    record.eccentricity = 1.5;
    deriveSizes(record);
    EXPECT_LT(record.perigeeHeight, -kEarthRadiusKm);
}

TEST(DeriveSizes, HasAnAxisForTinyMeanMotions)
{
    ElementRecord record{};
    record.meanMotion = 1e-140;
    deriveSizes(record);
    EXPECT_NEAR(record.semimajorAxis / 9.1005e97, 1.0, 1e-4);
}

struct FailureCase {
    double meanMotion;
    double eccentricity;
    const char* message;
};

TEST(DeriveSizesDeathTest, StopsTheRunOnAFloatingPointCondition)
{
    // clang-format off
    const FailureCase cases[] = {
        { 0.0,      0.0, "^Floating point error: Singularity \\(or div by zero\\)\\.$"},
        {-0.0,      0.0, "^Floating point error: Singularity \\(or div by zero\\)\\.$"},
        { 1e-150,   0.0, "^Floating point error: Overflow\\.$"},
        { 6.47e-148, 0.0, "^Floating point error: Overflow\\.$"},
        { 1e161,    0.0, "^Floating point error: Underflow\\.$"},
        { 5.83e160, 0.0, "^Floating point error: Underflow\\.$"},
        // an eccentricity scaled from 1e307 overflows the apogee product
        { 1e-100,   DBL_MAX * kEccentricityScale, "^Floating point error: Overflow\\.$"},
    };
    // clang-format on
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.meanMotion);
        ElementRecord record{};
        record.meanMotion = c.meanMotion;
        record.eccentricity = c.eccentricity;
        EXPECT_EXIT(deriveSizes(record), testing::ExitedWithCode(3), c.message);
    }
}

// Just inside the limits nothing fails.
TEST(DeriveSizes, PassesJustInsideTheLimits)
{
    for (double meanMotion : {6.48e-148, 5.81e160}) {
        SCOPED_TRACE(meanMotion);
        ElementRecord record{};
        record.meanMotion = meanMotion;
        deriveSizes(record);
        EXPECT_TRUE(std::isfinite(record.semimajorAxis));
    }
}

}  // namespace
