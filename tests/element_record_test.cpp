// SPDX-License-Identifier: MIT
#include "element_record.hpp"
#include "lines.hpp"
#include "power.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string text(const Word& word) { return std::string(word.chars.data(), word.length); }

// The record hands a floating-point condition to the handler installed;
// this one ends the test's process with the condition's text, as the run
// driver's ends the run.
constexpr int kConditionReported = 3;
[[noreturn, maybe_unused]] void exitWithCondition(const char* condition)
{
    (void)std::fputs(condition, stderr);
    std::exit(kConditionReported);
}

// A death test starts a process, which a WASI module cannot; there the
// golden cases check the same conditions end to end.
[[maybe_unused]] const char kNoDeathTests[] =
    "no processes under WASI: the golden cases check the floating-point failures end to end";

const char kLine1[] = "1 90123U 23987C   24115.63428571  .00001946  00000-0  10231-3 0   422\n";
const char kLine2[] = "2 90123  63.4172 118.0935 0123456 271.8840  86.9321 13.87654321 42171\n";

// The line with `field` written over it from column `column` on.
std::string withColumns(std::string line, std::size_t column, const std::string& field)
{
    return line.replace(column - 1, field.size(), field);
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
    record.catalogId = {{'O', 'L', 'D'}, 3};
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
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << kNoDeathTests;
#else
    ElementRecord record{};
    LineBuffer line = lineHolding(withColumns(kLine2, 27, "1e-305 "));
    setFloatingPointFailure(exitWithCondition);
    EXPECT_EXIT(cutElements(line, record), testing::ExitedWithCode(kConditionReported),
                "^Underflow\\.$");
#endif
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
        deriveSizes(record, powerOneThirdPlain);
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
    deriveSizes(positive, powerOneThirdPlain);
    deriveSizes(negative, powerOneThirdPlain);
    EXPECT_EQ(negative.semimajorAxis, positive.semimajorAxis);
    EXPECT_EQ(negative.apogeeHeight, positive.apogeeHeight);
    EXPECT_EQ(negative.perigeeHeight, positive.perigeeHeight);
}

TEST(DeriveSizes, TakesAnyEccentricityWithoutATest)
{
    ElementRecord record{};
    record.meanMotion = 14.2;
    record.eccentricity = -0.5;
    deriveSizes(record, powerOneThirdPlain);
    EXPECT_LT(record.apogeeHeight, record.perigeeHeight);
    record.eccentricity = 1.5;
    deriveSizes(record, powerOneThirdPlain);
    EXPECT_LT(record.perigeeHeight, -kEarthRadiusKm);
}

TEST(DeriveSizes, HasAnAxisForTinyMeanMotions)
{
    ElementRecord record{};
    record.meanMotion = 1e-140;
    deriveSizes(record, powerOneThirdPlain);
    EXPECT_NEAR(record.semimajorAxis / 9.1005e97, 1.0, 1e-4);
}

struct FailureCase {
    double meanMotion;
    double eccentricity;
    const char* message;
};

TEST(DeriveSizesDeathTest, StopsTheRunOnAFloatingPointCondition)
{
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << kNoDeathTests;
#else
    // clang-format off
    const FailureCase cases[] = {
        { 0.0,      0.0, "^Singularity \\(or div by zero\\)\\.$"},
        {-0.0,      0.0, "^Singularity \\(or div by zero\\)\\.$"},
        { 1e-150,   0.0, "^Overflow\\.$"},
        { 6.47e-148, 0.0, "^Overflow\\.$"},
        { 1e161,    0.0, "^Underflow\\.$"},
        { 5.83e160, 0.0, "^Underflow\\.$"},
        // an eccentricity scaled from 1e307 overflows the apogee product
        { 1e-100,   DBL_MAX * kEccentricityScale, "^Overflow\\.$"},
    };
    // clang-format on
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.meanMotion);
        ElementRecord record{};
        record.meanMotion = c.meanMotion;
        record.eccentricity = c.eccentricity;
        setFloatingPointFailure(exitWithCondition);
        EXPECT_EXIT(deriveSizes(record, powerOneThirdPlain),
                    testing::ExitedWithCode(kConditionReported), c.message);
    }
#endif
}

// Just inside the limits nothing fails.
TEST(DeriveSizes, PassesJustInsideTheLimits)
{
    for (double meanMotion : {6.48e-148, 5.81e160}) {
        SCOPED_TRACE(meanMotion);
        ElementRecord record{};
        record.meanMotion = meanMotion;
        deriveSizes(record, powerOneThirdPlain);
        EXPECT_TRUE(std::isfinite(record.semimajorAxis));
    }
}

}  // namespace
