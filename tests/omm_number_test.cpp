// SPDX-License-Identifier: MIT
#include "omm_number.hpp"

#include "field_number.hpp"
#include "lines.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

OmmNumber scan(const std::string& text) { return scanOmmNumber(text.data(), text.size()); }

double valueOfText(const std::string& text) { return valueOf(scan(text)); }

std::string wholeOf(const std::string& text)
{
    std::string room = text + std::string(32, '7');  // digits behind, to catch a read too far
    const Word word = wholeNumberOf(room.data(), text.size());
    return std::string(word.chars.data(), word.length);
}

struct NumberCase {
    const char* text;
    double expected;
};

// The spellings publishers write, and what OMM's syntax allows besides.
TEST(ScanOmmNumber, ReadsEverySpellingOfOmmNumbers)
{
    // clang-format off
    const NumberCase cases[] = {
        {".1845686",     0.1845686},
        {"-.22483E-4",  -0.22483e-4},
        {"1.6E-7",       1.6e-7},
        {"0",            0.0},
        {"+0.5",         0.5},
        {"5.",           5.0},
        {"15.49876543",  15.49876543},
        {"0.00016717",   0.00016717},
        {"2.5e+3",       2500.0},
        {"1E2",          100.0},
        {"007",          7.0},
        {" 12.5\t",      12.5},    // blank space around: the XML, KVN and padded CSV spellings
        {"\r\n63.4172\n", 63.4172},
        {"1e400",        DBL_MAX},  // parseNumber's rule for 1e307 and more
        {"1e-400",       0.0},      // and for below 1e-306
        {"0e99999",      0.0},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const OmmNumber number = scan(c.text);
        EXPECT_TRUE(number.isNumber);
        EXPECT_EQ(valueOf(number), c.expected);
    }
}

TEST(ScanOmmNumber, KeepsTheSignOfZero)
{
    EXPECT_TRUE(std::signbit(valueOfText("-0")));
    EXPECT_TRUE(std::signbit(valueOfText("-.00000000")));
    EXPECT_TRUE(std::signbit(valueOfText("-1e-400")));
    EXPECT_FALSE(std::signbit(valueOfText("+0")));
    EXPECT_FALSE(std::signbit(valueOfText("0.0")));
}

// Anything but one number of the syntax, whole: parseNumber would read a
// field's first number and ignore the rest; an OMM value is refused.
TEST(ScanOmmNumber, RefusesWhatIsNotOneNumber)
{
    const char* const cases[] = {
        "",      " ",       "-",        "+",     ".",   "-.",   "e5",    "1e",
        "1e+",   "1E-",     "1.2.3",    "12 34", "1,5", "0x1A", "inf",   "-inf",
        "nan",   "NaN",     "1_000",    "++1",   "+-1", "--1",  "1e5.5", "1e5 x",
        "13.8x", "1.5e1e1", "\xd9\xa3", "1\x80", "5-",  "1 e5", "\"5\"", "5;",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(scan(text).isNumber);
    }
    // A zero byte is one of the text's bytes, not its end.
    EXPECT_FALSE(scan(std::string("12\0", 3)).isNumber);
}

// The same double as parseNumber makes of the same digits, on every host:
// random texts of element-line fields' shapes and beyond them.
TEST(ScanOmmNumber, GivesTheDoubleParseNumberGives)
{
    std::mt19937 random(31);
    const std::string digits = "0123456789";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 4 == 0)
            text += random() % 2 == 0 ? "-" : "+";
        const std::size_t front = random() % 12;
        const std::size_t behind = random() % 20;
        for (std::size_t d = 0; d < front; ++d)
            text += digits[random() % 10];
        if (behind > 0 || front == 0) {
            text += '.';
            for (std::size_t d = 0; d < behind + (front == 0 ? 1 : 0); ++d)
                text += digits[random() % 10];
        }
        if (random() % 3 == 0)
            text += (random() % 2 == 0 ? "e" : "E-") + std::to_string(random() % 330);
        SCOPED_TRACE(text);
        const OmmNumber number = scan(text);
        ASSERT_TRUE(number.isNumber);
        const double expected = parseNumber(lineHolding(text), 0);
        const double value = valueOf(number);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    }
}

// Longer than any field: still the nearest double, the C library's strtod
// (correctly rounded on the hosts built for) saying which it is, with the
// digits beyond the 800th deciding a halfway case.
TEST(ScanOmmNumber, GivesTheNearestDoubleForLongTexts)
{
    const std::string halfway = "9007199254740993";  // 2^53 + 1: halfway between two doubles
    const std::string cases[] = {
        "0." + std::string(300, '0') + "123456789" + std::string(200, '7'),
        std::string(300, '1') + ".5",
        halfway + "." + std::string(900, '0'),        // a tie: to even
        halfway + "." + std::string(900, '0') + "1",  // just above it
        "0.1000000000000000055511151231257827021181583404541015625" + std::string(850, '0') + "1",
        std::string(100, '0') + "25544",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const double expected = std::strtod(text.c_str(), nullptr);
        const double value = valueOfText(text);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    }
    EXPECT_EQ(valueOfText(halfway + "." + std::string(900, '0')), 9007199254740992.0);
    EXPECT_EQ(valueOfText(halfway + "." + std::string(900, '0') + "1"), 9007199254740994.0);
}

// ".1845686" and "0.18456860" are the 1845686 that columns 27-33 hold.
TEST(TenMillionthsOf, FindsTheSevenDigitsOfAnEccentricity)
{
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {".1845686",   1845686},
        {"0.18456860", 1845686},
        {"0.1845686000000000000000000", 1845686},  // more zeros than 19 digits
        {"1E-7",       1},
        {"1845686e-7", 1845686},
        {"9.999999E-1", 9999999},
        {"0.5",        5000000},
        {"-0.0123456", 123456},     // the sign is the number's
        {"0",          0},
        {"-0",         0},
        {"0.0000000",  0},
        {"1.6E-7",     -1},         // 1.6 ten-millionths: not whole
        {"0.00000001", -1},
        {"0.12345678", -1},
        {"1",          -1},         // 10^7 ten-millionths: more than seven columns
        {"1.5",        -1},
        {"12e-8",      -1},
        {"120e-8",     12},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tenMillionthsOf(scan(c.text)), c.expected);
    }
}

TEST(WholeNumberOf, TakesDigitsAloneWithoutTheirZerosInFront)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"5",                "5"},
        {"00005",            "5"},
        {"0",                "0"},
        {"000",              "0"},
        {" 42\r\n",          "42"},
        {"799501299",        "799501299"},
        {"999999999999999",  "999999999999999"},   // fifteen digits
        {"0001234567890",    "1234567890"},
        {"1234567890123456", ""},                  // sixteen
        {"",                 ""},
        {"  ",               ""},
        {"-5",               ""},
        {"+5",               ""},
        {"5.0",              ""},
        {"5e0",              ""},
        {"1 2",              ""},
        {"A0056",            ""},                  // alpha-5 is a three-line text, not a number
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wholeOf(c.text), c.expected);
    }
}

}  // namespace

namespace {

// The text the report makes of a number the plain way: formatFixed's, of
// the double parseNumber gives.
std::string plainText(const std::string& text, std::size_t width, int decimals)
{
    const NumberText made =
        numberText(scan(text), width, decimals, [](char* at, double value, std::size_t w, int d) {
            return putFixedPlain(at, value, w, d);
        });
    return std::string(made.chars.data(), made.length);
}

// The text the report makes of the number's double: formatFixed's.
std::string doubleText(const std::string& text, std::size_t width, int decimals)
{
    char made[64];
    const char* const end = putFixedPlain(made, valueOf(scan(text)), width, decimals);
    return std::string(made, static_cast<std::size_t>(end - made));
}

// A `put` that says it was asked: numberText made no text of its own.
char* putAsked(char* at, double, std::size_t, int)
{
    std::memcpy(at, "put", 3);
    return at + 3;
}

// A number with an exponent is written from its own digits where its value
// has no more decimals than the report prints (`digits`), by `put` of its
// double where it has more; either text is the one its double gives.
TEST(NumberText, WritesAnExponentsDigitsAsItsDoubleGivesThem)
{
    const struct {
        const char* text;
        std::size_t width;
        int decimals;
        const char* made;
        bool digits;
    } cases[] = {
        {"-1.6E-7", 10, 8, "-0.00000016", true},
        {"1.6e-9", 10, 8, "0.00000000", false},
        {"5E-1", 8, 4, "  0.5000", true},
        {"2.052356E2", 8, 4, "205.2356", true},
        {"2.0523565E2", 8, 4, "205.2356", false},
        {"-0E0", 8, 4, " -0.0000", true},
        {"0.00000E-0", 10, 8, "0.00000000", true},
        {"1e-4", 9, 7, "0.0001000", true},
        {"12.34500E+1", 8, 4, "123.4500", true},
        {"1.23450E0", 8, 4, "  1.2345", true},  // as many zeros at the end as it needs
        {"1.2345000000E+1", 8, 4, " 12.3450", true},
        {"-12345678.9E-3", 11, 8, "-12345.67890000", true},
        {"1E7", 11, 8, "10000000.00000000", false},  // 16 digits with the decimals
        {"1E6", 11, 8, "1000000.00000000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberText made = numberText(scan(c.text), c.width, c.decimals, putFixed);
        EXPECT_EQ(std::string(made.chars.data(), made.length), c.made);
        EXPECT_EQ(doubleText(c.text, c.width, c.decimals), c.made);
        const NumberText asked = numberText(scan(c.text), c.width, c.decimals, putAsked);
        EXPECT_EQ(std::string(asked.chars.data(), asked.length), c.digits ? c.made : "put");
    }
    const struct {
        std::size_t width;
        int decimals;
    } layouts[] = {{8, 4}, {9, 7}, {10, 8}, {11, 8}};
    std::mt19937 random(1957);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const std::size_t digits = 1 + random() % 17;
        const std::size_t point = random() % (digits + 1);
        for (std::size_t j = 0; j < digits; ++j) {
            if (j == point)
                text += '.';
            text += static_cast<char>('0' + (random() % 4 == 0 ? 0 : random() % 10));
        }
        text += random() % 2 == 0 ? "E" : "e-";
        text += std::to_string(random() % 24);
        const auto& layout = layouts[random() % 4];
        SCOPED_TRACE(text);
        const NumberText made = numberText(scan(text), layout.width, layout.decimals, putFixed);
        ASSERT_EQ(std::string(made.chars.data(), made.length),
                  doubleText(text, layout.width, layout.decimals));
    }
}

// A text in a value's room: sixteen bytes and more may be read behind it.
struct ValueText {
    char bytes[64];
    explicit ValueText(const std::string& text)
    {
        std::memset(bytes, '7', sizeof bytes);  // digits behind, to catch a read too far
        std::memcpy(bytes, text.data(), text.size());
    }
};

// The fast way's texts, from a number's own digits, are the plain way's,
// and its doubles too: random texts of the shapes publishers write and of
// the shapes beside them, in each of the report's widths and decimals.
TEST(UsualNumber, GivesThePlainWaysTextAndValue)
{
    struct Layout {
        std::size_t width;
        int decimals;
    };
    const Layout layouts[] = {{8, 4}, {9, 7}, {10, 8}, {11, 8}};
    std::mt19937 random(1958);
    const char pieces[] = "0123456789.-+e ";
    std::size_t usual = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        const std::size_t length = 1 + random() % 17;
        for (std::size_t j = 0; j < length; ++j)
            text += random() % 6 == 0 ? pieces[random() % 15] : pieces[random() % 10];
        if (random() % 3 == 0)
            text[random() % text.size()] = '.';
        if (random() % 5 == 0)
            text[0] = '-';
        const Layout& layout = layouts[random() % 4];
        SCOPED_TRACE(text);
        const ValueText value(text);
        const UsualNumber number =
            usualNumber(value.bytes, text.size(), layout.width, layout.decimals);
        if (number.text.length == 0)
            continue;
        ++usual;
        ASSERT_TRUE(scan(text).isNumber);
        ASSERT_EQ(std::string(number.text.chars.data(), number.text.length),
                  plainText(text, layout.width, layout.decimals));
        const double expected = parseNumber(lineHolding(text), 0);
        const double made = valueOf(number);
        ASSERT_EQ(std::memcmp(&made, &expected, sizeof made), 0);
    }
    EXPECT_GT(usual, 30000u);  // the usual shape is met often enough to be tested
}

// The shapes publishers write are usual; every other goes the plain way.
TEST(UsualNumber, TakesTheShapesPublishersWrite)
{
    const char* const usual[] = {"15.49876543", "0.0004434",   ".1845686", "-0.00000052",
                                 "51.6393",     "0",           "5.",       "-.5",
                                 "007.5",       "1234567.1234"};
    const char* const others[] = {"",
                                  "-",
                                  ".",
                                  "1.6E-7",
                                  "+0.5",
                                  " 1.5",
                                  "1.5 ",
                                  "1..5",
                                  "1.5.",
                                  "0x1",
                                  "12345678901234567",
                                  "1.123456789"};
    for (const char* text : usual) {
        SCOPED_TRACE(text);
        EXPECT_GT(usualNumber(ValueText(text).bytes, std::strlen(text), 10, 8).text.length, 0u);
    }
    for (const char* text : others) {
        SCOPED_TRACE(text);
        EXPECT_EQ(usualNumber(ValueText(text).bytes, std::strlen(text), 10, 8).text.length, 0u);
    }
}

}  // namespace
