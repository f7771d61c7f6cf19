// SPDX-License-Identifier: MIT
// The element record: one satellite's values as they are cut from the fixed
// columns of its two element lines, and the sizes derived from them.
//
// Positions count from 0: column c of an element line is position c - 1 of
// the LineBuffer. Nothing here validates a line: fields are cut by position,
// whatever the columns hold.
#pragma once

#include "text.hpp"

#include <cstddef>

// The numeric fields' layouts, which the cuts read and the report prints
// by: the position of each field's first column, its width and its
// decimals.
// clang-format off
inline constexpr FieldLayout kEpochYearField       = {18,  2, 0};  // line 1, columns 19-20
inline constexpr FieldLayout kEpochDayField        = {20, 12, 8};  // line 1, columns 21-32: ddd.dddddddd
inline constexpr FieldLayout kDragField            = {33, 10, 8};  // line 1, columns 34-43: -.dddddddd
inline constexpr FieldLayout kInclinationField     = { 8,  8, 4};  // line 2, columns 9-16: ddd.dddd
inline constexpr FieldLayout kRaOfNodeField        = {17,  8, 4};  // line 2, columns 18-25
inline constexpr FieldLayout kEccentricityField    = {26,  7, 0};  // line 2, columns 27-33: ddddddd
inline constexpr FieldLayout kArgumentPerigeeField = {34,  8, 4};  // line 2, columns 35-42
inline constexpr FieldLayout kMeanAnomalyField     = {43,  8, 4};  // line 2, columns 44-51
inline constexpr FieldLayout kMeanMotionField      = {52, 11, 8};  // line 2, columns 53-63: dd.dddddddd
// The numbers the report prints otherwise than their fields: the
// eccentricity as a fraction (its field holds seven digits), and the sizes.
inline constexpr NumberFormat kEccentricityFormat  = { 9, 7};      // 0.ddddddd
inline constexpr NumberFormat kSizeFormat          = {10, 4};      // km
// clang-format on
// The fields' digits, read as one whole number, stay below 2^53, where a
// double holds every whole number exactly: at most 15 digits. The usual
// record's way reads a field's value from that number and one division.
constexpr int digitsOf(const FieldLayout& field)
{
    return static_cast<int>(field.width) - (field.decimals > 0 ? 1 : 0);
}
static_assert(digitsOf(kEpochYearField) <= 15 && digitsOf(kEpochDayField) <= 15 &&
              digitsOf(kDragField) <= 15 && digitsOf(kInclinationField) <= 15 &&
              digitsOf(kRaOfNodeField) <= 15 && digitsOf(kEccentricityField) <= 15 &&
              digitsOf(kArgumentPerigeeField) <= 15 && digitsOf(kMeanAnomalyField) <= 15 &&
              digitsOf(kMeanMotionField) <= 15);

// Where a word stands on its line: `width` columns from position `start`,
// of which the record keeps at most `kept` characters.
struct WordLayout {
    std::size_t start;
    std::size_t width;
    std::size_t kept;
};
// clang-format off
inline constexpr WordLayout kCatalogIdWord       = { 2, 5, 5};  // line 1, columns 3-7
inline constexpr WordLayout kElementSetWord      = {64, 4, 3};  // line 1, columns 65-68: 1234 keeps 123
inline constexpr WordLayout kEpochRevolutionWord = {63, 5, 5};  // line 2, columns 64-68, as they stand
// clang-format on

struct ElementRecord {
    Word catalogId;          // line 1, columns 3-7: first word, leading zeros kept
    Word elementSet;         // line 1, columns 65-68: first word, at most 3 characters
    double epochYear;        // line 1, columns 19-20: last two digits of the year
    double epochDay;         // line 1, columns 21-32: day of the year and its fraction
    double drag;             // line 1, columns 34-43: revolutions per day per day, unscaled
    double inclination;      // line 2, columns 9-16: degrees
    double raOfNode;         // line 2, columns 18-25: degrees
    double eccentricity;     // line 2, columns 27-33: seven digits, implied leading point
    double argumentPerigee;  // line 2, columns 35-42: degrees
    double meanAnomaly;      // line 2, columns 44-51: degrees
    double meanMotion;       // line 2, columns 53-63: revolutions per day
    Word epochRevolution;    // line 2, columns 64-68, as they stand, blanks kept
    double semimajorAxis;    // km
    double apogeeHeight;     // km above kEarthRadiusKm
    double perigeeHeight;    // km above kEarthRadiusKm; negative when perigee is below it
};

// Turns the seven eccentricity digits into the eccentricity: 0123456 is 0.0123456.
inline constexpr double kEccentricityScale = 1.0e-7;
// a / km = (kSemimajorConstant / n^2)^(1/3) for a mean motion n in revolutions per
// day, in km^3 (rev/day)^2. It stands for the Earth's gravitational parameter,
// 398592.91 km^3/s^2, times (86400 s / 2 pi)^2, which is 7.53697922e13; the report
// takes 7.5369793e13, a whole number and exact as a double, and every size follows it.
inline constexpr double kSemimajorConstant = 7.5369793e13;
// Equatorial radius of the Earth; both heights are measured above it.
inline constexpr double kEarthRadiusKm = 6378.16;

// What a floating-point failure does with its condition's text
// ("Overflow."): the run driver installs the end of the run, and a harness
// that runs the cuts in process its own. It must not return; with none
// installed the process aborts.
using FloatingPointFailure = void (*)(const char* condition);
void setFloatingPointFailure(FloatingPointFailure failure);

// Cuts the catalog number and the element set number from element line 1.
// Leaves terminators on columns 8 and 69.
void cutIdentity(LineBuffer& line, ElementRecord& record);

// Cuts the epoch and the drag from element line 1 as cutIdentity left it:
// overwrites positions 0 to 2, so it must come after cutIdentity.
void cutEpoch(LineBuffer& line, ElementRecord& record);

// Cuts the remaining elements from element line 2. Reports the
// floating-point failure when the eccentricity product underflows.
void cutElements(LineBuffer& line, ElementRecord& record);

// Derives the semimajor axis and the two heights from meanMotion and
// eccentricity, with `power` for q^kOneThird: powerOneThird, or its plain
// twin (the two give the same bits). Reports the floating-point failure on
// a zero mean motion, an overflow or an underflow of any stored result.
void deriveSizes(ElementRecord& record, double (*power)(double));

// The steps of the derivation, which deriveSizes tests around. The
// quotient kSemimajorConstant / n^2 of a mean motion n, in two divisions,
// not one by n * n: n * n alone would overflow or underflow for mean
// motions whose quotient is an ordinary double.
inline double semimajorQuotient(double n) { return (kSemimajorConstant / n) / n; }

// The semimajor axis, the quotient's power, and the heights above
// kEarthRadiusKm at either end of the major axis: the sum first, then the
// product, then the difference.
inline void setSizes(ElementRecord& record, double axis)
{
    const double e = record.eccentricity;
    record.semimajorAxis = axis;
    record.apogeeHeight = ((1.0 + e) * axis) - kEarthRadiusKm;
    record.perigeeHeight = ((1.0 - e) * axis) - kEarthRadiusKm;
}

// The first blank-delimited word from position `start`, cut to `maxCount`
// characters (at most 5); an empty word when a terminator or a byte outside
// 7-bit ASCII comes before any other character. The buffer holds a
// terminator after `start`, as every line read does.
Word parseWord(const LineBuffer& line, std::size_t start, std::size_t maxCount);
