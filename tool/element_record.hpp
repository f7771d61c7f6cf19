// SPDX-License-Identifier: MIT
// The element record: one satellite's values as they are cut from the fixed
// columns of its two element lines, and the sizes derived from them.
//
// Positions count from 0: column c of an element line is position c - 1 of
// the LineBuffer. Nothing here validates a line: fields are cut by position,
// whatever the columns hold.
#pragma once

#include <array>
#include <cstddef>

// One line of the input: at most 80 characters (its line feed included when
// it fits) and a terminator. The cuts write terminators into it.
inline constexpr std::size_t kLineBufferSize = 81;
using LineBuffer = std::array<char, kLineBufferSize>;

// A short text of at most 5 characters and its terminator.
using Word = std::array<char, 6>;

// A numeric field's characters, kept beside its value where the field is
// canonical: of the usual shape (see parseNumberInColumns), with a digit in
// front of its point and no zero in front of its first digit but that one.
// Such a field is, as it stands, the text the report shows for its value in
// the field's own width and decimals: the report copies it instead of
// converting the value back. For any other field `canonical` is false.
struct FieldText {
    std::array<char, 16> chars;  // from the field's first column; the field's own count
    bool canonical;
};

// The characters of the fields the report shows in their own width.
struct CutTexts {
    FieldText epochYear;
    FieldText epochDay;
    FieldText inclination;
    FieldText raOfNode;
    FieldText argumentPerigee;
    FieldText meanAnomaly;
    FieldText meanMotion;
};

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
    CutTexts texts;          // the fields' characters, where the report can copy them
};

// Turns the seven eccentricity digits into the eccentricity: 0123456 is 0.0123456.
inline constexpr double kEccentricityScale = 1.0e-7;
// The Earth's gravitational parameter, 398592.91 km^3/s^2, times (86400 s / 2 pi)^2:
// a / km = (kSemimajorConstant / n^2)^(1/3) for a mean motion n in revolutions per day.
inline constexpr double kSemimajorConstant = 7.5369793e13;
// The double nearest one third, 0x3FD5555555555555.
inline constexpr double kOneThird = 1.0 / 3.0;
// Equatorial radius of the Earth; both heights are measured above it.
inline constexpr double kEarthRadiusKm = 6378.16;

// What a floating-point failure does with its condition text ("Overflow.").
// The default writes "Floating point error: " and the text to standard error
// and ends the run with status 3. A harness that runs the record loop in
// process puts its own here; it must not return.
using FloatingPointFailure = void (*)(const char* condition);
void setFloatingPointFailure(FloatingPointFailure failure);

// Cuts the catalog number and the element set number from element line 1.
// Leaves terminators on columns 8 and 69.
void cutIdentity(LineBuffer& line, ElementRecord& record);

// Cuts the epoch and the drag from element line 1 as cutIdentity left it:
// overwrites positions 0 to 2, so it must come after cutIdentity.
void cutEpoch(LineBuffer& line, ElementRecord& record);

// Cuts the remaining elements from element line 2. Ends the run with the
// floating-point failure when the eccentricity product underflows.
void cutElements(LineBuffer& line, ElementRecord& record);

// Derives the semimajor axis and the two heights from meanMotion and
// eccentricity. Ends the run with the floating-point failure (status 3) on a
// zero mean motion, an overflow or an underflow of any stored result.
void deriveSizes(ElementRecord& record);

// The first blank-delimited word from position `start`, cut to `maxCount`
// characters (at most 5); an empty text when a terminator or a byte outside
// 7-bit ASCII comes before any other character. The buffer holds a
// terminator after `start`, as every line read does.
Word parseWord(const LineBuffer& line, std::size_t start, std::size_t maxCount);
