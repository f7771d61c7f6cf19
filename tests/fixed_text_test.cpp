// SPDX-License-Identifier: MIT
#include "fixed_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// putFixed's text in `width`, the fast way and the plain way.
std::string fixedIn(double value, std::size_t width, int decimals, bool plain)
{
    char text[128];
    std::memset(text, '#', sizeof text);
    const char* const end = plain ? putFixedPlain(text, value, width, decimals)
                                  : putFixed(text, value, width, decimals);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// formatFixed's text; every case also holds putFixed, both ways, to that
// text with blanks in front in the widths the report uses (the fast way
// writes texts that fill their width exactly, and those one longer).
std::string fixed(double value, int decimals)
{
    const FixedText text = formatFixed(value, decimals);
    const std::string result(text.chars.data(), text.length);
    for (const std::size_t width :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{9},
          std::size_t{10}, std::size_t{11}, std::size_t{12}}) {
        const std::string padded =
            std::string(width > result.size() ? width - result.size() : 0, ' ') + result;
        EXPECT_EQ(fixedIn(value, width, decimals, false), padded)
            << std::hexfloat << value << " with " << decimals << " in " << width;
        EXPECT_EQ(fixedIn(value, width, decimals, true), padded)
            << "plain twin, " << std::hexfloat << value << " with " << decimals << " in " << width;
    }
    return result;
}

struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

// Every case of a table gives its expected text.
template <std::size_t N>
void expectTexts(const FixedCase (&cases)[N])
{
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixed(c.value, c.decimals), c.expected);
    }
}

// The worked example's values, as the report's directives print them.
// clang-format off
const FixedCase kWorkedExample[] = {
    {24.0,           0, "24"},
    {115.63428571,   8, "115.63428571"},
    {63.4172,        4, "63.4172"},
    {118.0935,       4, "118.0935"},
    {0.0123456,      7, "0.0123456"},
    {271.884,        4, "271.8840"},
    {86.9321,        4, "86.9321"},
    {13.87654321,    8, "13.87654321"},
    {0.00001946,     8, "0.00001946"},
    {7314.95366056,  4, "7314.9537"},
    {1027.10115248,  4, "1027.1012"},
    {846.48616865,   4, "846.4862"},
};
// clang-format on

TEST(FormatFixed, WritesTheWorkedExample) { expectTexts(kWorkedExample); }

// Sign, zero, leading zeros, widening and the limits of the fixed form.
// clang-format off
const FixedCase kFurtherCases[] = {
    {7.0,           0, "7"},
    {0.0,           0, "0"},
    {1.5,           8, "1.50000000"},
    {-0.00003141,   8, "-0.00003141"},
    {-0.0,          8, "-0.00000000"},       // negative zero keeps its sign
    {-0.00001,      4, "-0.0000"},           // and so does a value rounding to zero
    {1234.567,      4, "1234.5670"},
    {0.0000001,     7, "0.0000001"},
    {0.9999999,     7, "0.9999999"},
    {-6378.1593,    4, "-6378.1593"},
    {42164.1234,    4, "42164.1234"},          // five places in front of the point
    {-99999.0,      4, "-99999.0000"},         // and the minus sign in front of them
    {9.99996,       4, "10.0000"},           // a carry makes one more digit
    {1e8,           7, "100000000.0000000"},  // sixteen digits, every decimal shown
    {-115.6342857,  8, "-115.63428570"},      // longer than any width: never cut
    {1e153,         8, "1.00000000000000000e+153"},  // 9.99999999999999999733e152 carries
    {99999999999.0, 8, "99999999999.0000000"},  // 18 significant digits at most
    {1e17,          8, "100000000000000000"},   // no decimals and no point
    {1.5e15,        8, "1500000000000000.00"},
    {999999999999999872.0, 4, "999999999999999872"},  // the largest double below 1e18
    {1e18,          4, "1.00000000000000000e+018"},
    {1e20,          4, "1.00000000000000000e+020"},
    {DBL_MAX,       8, "1.79769313486231571e+308"},
    {-DBL_MAX,      8, "-1.79769313486231571e+308"},
    {1e23,          0, "9.99999999999999916e+022"},  // the nearest double lies below 1e23
    {123456789012345678901234.0, 2, "1.23456789012345686e+023"},  // 123456789012345685803008
    {DBL_MIN,      18, "0.000000000000000000"},
    {-std::numeric_limits<double>::denorm_min(), 4, "-0.0000"},
};
// clang-format on

TEST(FormatFixed, WritesTheFurtherCases) { expectTexts(kFurtherCases); }

// Exact binary halves go to the even digit.
TEST(FormatFixed, RoundsExactHalvesToEven)
{
    // clang-format off
    const FixedCase cases[] = {
        {0.5,     0, "0"},
        {1.5,     0, "2"},
        {2.5,     0, "2"},
        {-2.5,    0, "-2"},
        {0.03125, 4, "0.0312"},
        {0.09375, 4, "0.0938"},
        {0.125,   2, "0.12"},
        {0.375,   2, "0.38"},
    };
    // clang-format on
    expectTexts(cases);
}

// Values near a half whose product with the power of ten, rounded to a
// double, is exactly a half although the value is not one: the exact value
// decides. 0.05 lies above 1/20, 0.15 and 0.35 below their decimals.
TEST(FormatFixed, RoundsTheExactValueWhereItsScaledDoubleIsAHalf)
{
    // clang-format off
    const FixedCase cases[] = {
        {0.05,            1, "0.1"},
        {0.15,            1, "0.1"},
        {0.35,            1, "0.3"},
        {-0.05,           1, "-0.1"},
        {1.00005,         4, "1.0001"},
        {2.00000000005,  10, "2.0000000001"},
        {0.000000005,     8, "0.00000001"},
        {0.00174515,      7, "0.0017451"},  // an eccentricity field of 17451.5
    };
    // clang-format on
    expectTexts(cases);
    for (const FixedCase& c : cases) {  // and the expected texts are the exact ones
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.*f", c.decimals, c.value);
        EXPECT_STREQ(c.expected, exact);
    }
}

// The product rounded to a 64-bit significand first lands on a half that the
// exact product missed; the half then goes to the even digit. (Values found
// and checked with exact rational arithmetic; exact rounding gives the last
// digit one lower or higher.)
TEST(FormatFixed, RoundsTheProductToSixtyFourBitsFirst)
{
    // clang-format off
    const FixedCase cases[] = {
        {0x1.47469a569acd4p-1, 18, "0.639210532256948572"},  // exact: ...571
        {0x1.f3fe39c40406cp-1, 18, "0.976548962762547656"},  // exact: ...657
        {0x1.b8e78d06cc1aap+32, 8, "7397149958.79728126"},   // exact: ...127
        {0x1.0a760ae60f54ap+32, 8, "4470475494.05988502"},   // exact: ...503
        {18.895640985,          8, "18.89564098"},           // exact: ...099, 2^-34 above the half
    };
    // clang-format on
    expectTexts(cases);
}

// The exact decimal digits of |x| after the point, from the C library,
// which writes them exactly.
std::string exactDigits(double magnitude)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.60f", magnitude);
    return text;
}

// The expected text from glibc's exact conversions: %.*f with the decimals
// the 18-digit rule leaves, %.17e with a three-digit exponent from 1e18 up.
// Returns false where the value lies too close to a half-way point for the
// 64-bit rounding to agree with exact rounding.
bool expectedText(double value, int decimals, std::string& expected)
{
    char text[400];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e18) {
        std::snprintf(text, sizeof text, "%.17e", value);
        std::string s = text;
        const std::size_t e = s.find('e');
        const int exponent = std::atoi(s.c_str() + e + 1);
        std::snprintf(text, sizeof text, "e+%03d", exponent);
        expected = s.substr(0, e) + text;
        return true;
    }
    const std::string digits = exactDigits(magnitude);
    const std::size_t point = digits.find('.');
    const int before = digits.compare(0, point, "0") == 0 ? 0 : static_cast<int>(point);
    const int shown = std::min(decimals, 18 - before);
    // The 19 digits behind the last one shown, as a fraction of its unit:
    // the 64-bit rounding moves the product by at most 2^-64 of itself.
    const std::uint64_t tail = std::strtoull(
        digits.substr(point + 1 + static_cast<std::size_t>(shown), 19).c_str(), nullptr, 10);
    const double fromHalf = std::fabs(static_cast<double>(tail) - 5e18);
    const double window = magnitude * std::pow(10.0, shown) * 1e19 / 0x1p63 + 100.0;
    if (fromHalf <= window)
        return false;
    std::snprintf(text, sizeof text, "%.*f", shown, value);
    expected = text;
    return true;
}

// Random doubles of every magnitude and every decimal count agree with the
// exact decimal rounding, except within a hair of a half.
TEST(FormatFixed, AgreesWithExactRoundingAwayFromHalves)
{
    const char* count = std::getenv("ORBSUM_PROPERTY_CASES");
    const long cases = count != nullptr ? std::atol(count) : 100000;
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<std::uint64_t> fraction(0, (1ULL << 52) - 1);
    std::uniform_int_distribution<std::uint64_t> exponent(0, 2046);  // every finite binade
    std::uniform_int_distribution<int> decimals(0, 18);
    long compared = 0;
    for (long i = 0; i < cases; ++i) {
        const std::uint64_t bits =
            (random() & (1ULL << 63)) | (exponent(random) << 52) | fraction(random);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        const int p = decimals(random);
        std::string expected;
        if (!expectedText(value, p, expected))
            continue;
        ++compared;
        ASSERT_EQ(fixed(value, p), expected) << std::hexfloat << value << " with " << p;
    }
    EXPECT_GT(compared, cases * 9 / 10);
}

// Doubles a few steps away from a decimal half (k + 1/2) / 10^P, where a
// shortcut through double arithmetic would go wrong first.
TEST(FormatFixed, AgreesWithExactRoundingNextToHalves)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> decimals(0, 8);
    std::uniform_int_distribution<int> steps(-3, 3);
    for (int i = 0; i < 100000; ++i) {
        const int p = decimals(random);
        const double units = static_cast<double>(random() % (1ULL << (20 + i % 30)));
        double value = (units + 0.5) / std::pow(10.0, p);
        for (int step = steps(random); step != 0; step += step > 0 ? -1 : 1)
            value = std::nextafter(value, step > 0 ? INFINITY : 0.0);
        std::string expected;
        if (!expectedText(value, p, expected))
            continue;
        ASSERT_EQ(fixed(value, p), expected) << std::hexfloat << value << " with " << p;
    }
}

// Whole numbers of every length, whose digits the fast way writes four at a
// time in groups of four and eight: every number below 200,000 and random
// ones below 2^46, where four decimals still fit in 18 digits, against printf.
TEST(FormatFixed, WritesEveryDigitOfWholeNumbers)
{
    std::mt19937_64 random(1024);
    char expected[64];
    for (std::uint64_t i = 0; i < 300000; ++i) {
        const std::uint64_t n = i < 200000 ? i : random() % (1ULL << (1 + i % 46));
        const auto value = static_cast<double>(n);
        for (int decimals : {0, 4}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            ASSERT_EQ(fixed(value, decimals), expected) << n;
        }
    }
}

// The same over values like those of real reports: few decimals, small
// magnitudes, where every text must be the exact rounding.
TEST(FormatFixed, AgreesWithExactRoundingOnReportValues)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> angle(-1000.0, 1000.0);
    for (int i = 0; i < 100000; ++i) {
        const double value = angle(random);
        for (int p : {0, 4, 7, 8}) {
            std::string expected;
            if (!expectedText(value, p, expected))
                continue;
            ASSERT_EQ(fixed(value, p), expected) << std::hexfloat << value << " with " << p;
        }
    }
}

}  // namespace
