// SPDX-License-Identifier: MIT
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "lines.hpp"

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
    }
}

TEST(ParseNumber, StopsAtTheFirstTerminatorAfterTheStart)
{
    LineBuffer line = lineHolding("  12345678");
    line[5] = '\0';
    EXPECT_EQ(parseNumber(line, 0), 123.0);
    EXPECT_EQ(parseNumber(line, 6), 5678.0);
}

// An element line with `field` in `width` columns from `start`, and
// characters of another line on both sides.
std::string lineWith(const std::string& field, std::size_t start)
{
    std::string line(kLineBufferSize + 15, '7');  // room for the reads behind a field
    return line.replace(start, field.size(), field);
}

// The text the report makes of `value` in the field's own width and decimals.
std::string textInWidthOf(double value, std::size_t width, int decimals)
{
    char text[128];
    const char* const end = putFixedPlain(text, value, width, decimals);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// A field of the usual shape, read the fast way, against parseNumber
// reading the same field ended by its terminator, bit for bit; its text
// against the one the report makes of that value.
void expectUsualFieldAsPlain(const std::string& field, int decimals, std::size_t start)
{
    const FieldLayout layout{start, field.size(), decimals};
    const std::string line = lineWith(field, start);
    LineBuffer buffer = lineHolding(line);
    buffer[start + field.size()] = '\0';
    const double plain = parseNumber(buffer, start);
    const double fast = usualFieldValue(line.data(), layout);
    ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << fast << " against " << plain;
    const NumberText text = usualFieldText(line.data(), layout);
    ASSERT_EQ(std::string(text.chars.data(), text.length),
              textInWidthOf(plain, field.size(), decimals));
}

// The usual shapes of the element lines' numbers: blanks, then digits, the
// point where the layout has it and a ones digit in front of it. Zeros in
// front of the ones digit become blanks in the text; those behind the
// first digit stay.
TEST(UsualField, ReadsAsTheTextAndValueOfThePlainWay)
{
    struct UsualCase {
        const char* field;
        int decimals;
        double expected;
    };
    // clang-format off
    const UsualCase cases[] = {
        {" 51.6416",      4, 51.6416},
        {"351.6416",      4, 351.6416},
        {"  1.6416",      4, 1.6416},
        {"051.6416",      4, 51.6416},
        {" 00.6416",      4, 0.6416},
        {"000.0000",      4, 0.0},
        {"100.0000",      4, 100.0},
        {"354.12345678",  8, 354.12345678},
        {"001.50000000",  8, 1.5},
        {"  1.00000000",  8, 1.0},
        {"15.72125391",   8, 15.72125391},
        {" 1.00273000",   8, 1.00273},
        {"00.00000001",   8, 1e-8},
        {"99.99999999",   8, 99.99999999},
        {"0123456",       0, 123456.0},   // the eccentricity's digits
        {"0000000",       0, 0.0},
        {"9999999",       0, 9999999.0},
        {"24",            0, 24.0},       // the epoch year
        {"07",            0, 7.0},
        {" 7",            0, 7.0},
        {"00",            0, 0.0},
    };
    // clang-format on
    for (const UsualCase& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string line = lineWith(c.field, 17);
        EXPECT_EQ(usualFieldValue(line.data(), {17, std::strlen(c.field), c.decimals}), c.expected);
        for (const std::size_t start : {std::size_t{0}, std::size_t{17}, std::size_t{52}})
            expectUsualFieldAsPlain(c.field, c.decimals, start);
    }
}

// Random fields of the usual shape in random layouts, up to eight digits
// on either side of the point.
TEST(UsualField, AgreesWithThePlainWayOnRandomFields)
{
    std::mt19937 random(1957);
    for (int i = 0; i < 200000; ++i) {
        const std::size_t width = 1 + random() % 16;
        const int decimals = static_cast<int>(random() % width);
        const std::size_t point =
            decimals > 0 ? width - static_cast<std::size_t>(decimals) - 1 : width;
        if (point == 0 || point > 8 || decimals > 8)
            continue;  // no ones digit, or more digits than a usual field holds
        std::string field(width, '0');
        const std::size_t blanks = random() % point;  // the ones digit stays
        for (std::size_t k = 0; k < width; ++k)
            field[k] = k < blanks ? ' ' : static_cast<char>('0' + random() % 10);
        if (point < width)
            field[point] = '.';
        SCOPED_TRACE(field);
        expectUsualFieldAsPlain(field, decimals, random() % (kLineBufferSize - 16));
    }
}

}  // namespace
