// SPDX-License-Identifier: MIT
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "lines.hpp"
#include "numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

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
    // Around the lengths of a field: seven digits and a point,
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

TEST(ParseNumberPlain, ReadsWhatTheFieldBeginsWith)
{
    for (const NumberCase& c : kLenientFields) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(parseNumberPlain(lineHolding(c.field), 0), c.expected);
    }
}

// Magnitudes from 1e307 up become the largest double, nonzero ones below
// 1e-306 become zero; the limits themselves fall on either side as shown.
TEST(ParseNumberPlain, ReplacesMagnitudesOutOfRange)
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
        EXPECT_EQ(parseNumberPlain(lineHolding(c.field), 0), c.expected);
    }
}

// The sign comes last: a minus in front of any zero gives negative zero.
TEST(ParseNumberPlain, KeepsTheSignOfZero)
{
    for (const char* field : {"-", "-.", "-0", "-.00000000", "-inf", "-1e-400", "--5"}) {
        SCOPED_TRACE(field);
        const double value = parseNumberPlain(lineHolding(field), 0);
        EXPECT_EQ(value, 0.0);
        EXPECT_TRUE(std::signbit(value));
    }
    EXPECT_FALSE(std::signbit(parseNumberPlain(lineHolding("+0"), 0)));
}

// Digit strings whose nearest double only a correct reader finds.
TEST(ParseNumberPlain, GivesTheNearestDouble)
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
        EXPECT_EQ(parseNumberPlain(lineHolding(c.field), 0), c.expected);
    }
}

// Random fields of the shapes element lines hold, and a little beyond:
// blanks, a sign, up to ten digits, a point, up to ten more, sometimes an
// exponent or trailing text. The library's correctly rounded reader agrees
// on every one of them.
TEST(ParseNumberPlain, AgreesWithTheLibraryOnRandomFields)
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
        ASSERT_EQ(parseNumberPlain(lineHolding(field), 0), expected);
    }
}

TEST(ParseNumberPlain, StopsAtTheFirstTerminatorAfterTheStart)
{
    LineBuffer line = lineHolding("  12345678");
    line[5] = '\0';
    EXPECT_EQ(parseNumberPlain(line, 0), 123.0);
    EXPECT_EQ(parseNumberPlain(line, 6), 5678.0);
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
    int decimals;
    double expected;
    bool canonical;  // on the hosts where the usual shape goes the fast way
};

// Where the usual shape goes the fast way, and so fields can be canonical.
constexpr bool kUsualShapeFast = kDoubleEvaluation;

// The text putFixed writes for `value` in the field's own width and decimals.
std::string textInWidthOf(double value, std::size_t width, int decimals)
{
    char text[128];
    const char* const end = putFixedPlain(text, value, width, decimals);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// The usual shapes of the element lines' fields and the ones that only look
// like them: a blank or a second sign inside the digits, the point
// elsewhere, a tab, a comma, an exponent. Each gives what the plain way
// reads in the field; a canonical one is, as it stands, the text of
// its value in its own width.
TEST(ParseNumber, ReadsEveryShapeAsThePlainWay)
{
    // clang-format off
    const ColumnsCase cases[] = {
        {" 51.6416",     8, 4, 51.6416, true},
        {"351.6416",     8, 4, 351.6416, true},
        {"-51.6416",     8, 4, -51.6416, true},
        {"+51.6416",     8, 4, 51.6416, false},
        {"  1.6416",     8, 4, 1.6416, true},
        {" -1.6416",     8, 4, -1.6416, true},
        {"   .6416",     8, 4, 0.6416, false},
        {"  -.6416",     8, 4, -0.6416, false},
        {"5 1.6416",     8, 4, 5.0, false},       // a blank ends the number
        {"- 1.6416",     8, 4, -0.0, false},      // a sign with no digit behind it
        {"-+1.6416",     8, 4, -0.0, false},
        {" 1-1.6416",    8, 4, 1.0, false},
        {"  1.64 6",     8, 4, 1.64, false},
        {"\t 1.6416",    8, 4, 1.6416, false},    // a tab is white space too
        {" 51,6416",     8, 4, 51.0, false},
        {" 516.416",     8, 4, 516.416, false},   // the point elsewhere
        {" 51.64e2",     8, 4, 5164.0, false},
        {"51.6.416",     8, 4, 51.6, false},
        {"        ",     8, 4, 0.0, false},
        {"   .    ",     8, 4, 0.0, false},
        {"0012345",      7, 0, 12345.0, false},
        {" 123456",      7, 0, 123456.0, true},
        {"-012345",      7, 0, -12345.0, false},
        {"12345 6",      7, 0, 12345.0, false},
        {"26",           2, 0, 26.0, true},
        {" 7",           2, 0, 7.0, true},
        {"7 ",           2, 0, 7.0, false},
        {"05",           2, 0, 5.0, false},
        {" 0",           2, 0, 0.0, true},
        {"-5",           2, 0, -5.0, true},
        {"5-",           2, 0, 5.0, false},
        {"-.12345678",  10, 8, -0.12345678, false},
        {" .12345678",  10, 8, 0.12345678, false},
        {"-123456789",  10, 8, -123456789.0, false},  // no point where it stands
        {"354.12345678", 12, 8, 354.12345678, true},
        {"  1.00000000", 12, 8, 1.0, true},
        {"15.72125391", 11, 8, 15.72125391, true},
        {"-0.00000000", 11, 8, -0.0, true},
        {"051.6416",     8, 4, 51.6416, false},  // a zero in front: " 51.6416" is the text
        {" 00.6416",     8, 4, 0.6416, false},
        {"  0.6416",     8, 4, 0.6416, true},
        {"100.0000",     8, 4, 100.0, true},     // zeros behind the first digit count
        {" -0.0000",     8, 4, -0.0, true},
        {"-05",          3, 0, -5.0, false},
        {"1:",           2, 0, 1.0, false},       // ':' follows '9' but is no digit
        {":5",           2, 0, 0.0, false},
        // Wider than the usual shape, one more digit in front of the point:
        // the plain way takes them, and no text is copied.
        {"-115.6342857", 12, 8, -115.6342857, false},
        {"1234.567",     8, 4, 1234.567, false},
        {"123.4567890", 11, 8, 123.456789, false},
    };
    // clang-format on
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.field);
        for (const std::size_t start : {std::size_t{0}, std::size_t{17}, std::size_t{52}}) {
            const LineBuffer line = fieldAt(c.field, start, c.width);
            FieldText text{};
            const double value = parseNumber(line, {start, c.width, c.decimals}, text);
            EXPECT_EQ(value, c.expected);
            EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
            EXPECT_EQ(value, parseNumberPlain(line, start));
            EXPECT_EQ(text.canonical, kUsualShapeFast && c.canonical);
            if (text.canonical) {
                EXPECT_EQ(std::string(text.chars.data(), c.width),
                          textInWidthOf(value, c.width, c.decimals));
            }
        }
    }
}

// Random fields in random layouts, mostly of the usual shape and now and
// then one character off it, against the plain way, bit for bit; a
// canonical one against the text of its value.
TEST(ParseNumber, AgreesWithThePlainWayOnRandomFields)
{
    std::mt19937 random(1957);
    const char kOdd[] = " \t-+.e0x\x80";
    for (int i = 0; i < 200000; ++i) {
        const std::size_t width = 1 + random() % 16;
        const int decimals = static_cast<int>(random() % width);
        const std::size_t point =
            decimals > 0 ? width - static_cast<std::size_t>(decimals) - 1 : width;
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
        const double fast = parseNumber(line, {start, width, decimals}, text);
        const double plain = parseNumberPlain(line, start);
        ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << fast << " against " << plain;
        if (text.canonical) {
            ASSERT_EQ(std::string(text.chars.data(), width), textInWidthOf(plain, width, decimals));
        }
    }
}

}  // namespace
