// SPDX-License-Identifier: MIT
#include "element_record.hpp"

#include "field_number.hpp"
#include "power.hpp"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kExitFloatingPoint = 3;

// Ends the run on a floating-point condition. std::exit writes out and closes
// every open stream, so the report keeps each line written before this point.
[[noreturn]] void endRunOnFailure(const char* condition)
{
    (void)std::fputs("Floating point error: ", stderr);
    (void)std::fputs(condition, stderr);  // no line end: scripts compare the exact bytes
    std::exit(kExitFloatingPoint);
}

FloatingPointFailure floatingPointFailure = endRunOnFailure;

[[noreturn]] void failFloatingPoint(const char* condition)
{
    floatingPointFailure(condition);
    std::abort();  // a failure handler that returns is a programming error
}

// Every double the record stores passes here. `exactIsNonzero` says the exact
// result was nonzero, so a stored zero means it underflowed all the way.
double checkStored(double stored, bool exactIsNonzero)
{
    const double magnitude = std::fabs(stored);
    if (magnitude >= DBL_MIN && magnitude <= DBL_MAX)
        return stored;  // the common case in one test: a normal double
    if (std::isnan(stored))
        failFloatingPoint("Domain.");
    if (std::isinf(stored))
        failFloatingPoint("Overflow.");
    if (stored == 0.0 ? exactIsNonzero : std::fabs(stored) < DBL_MIN)
        failFloatingPoint("Underflow.");  // no subnormal is ever stored
    return stored;
}

}  // namespace

void setFloatingPointFailure(FloatingPointFailure failure) { floatingPointFailure = failure; }

Word parseWord(const LineBuffer& line, std::size_t start, std::size_t maxCount)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    assert(maxCount < Word{}.size());
    Word word{};
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    while (isWhite(*c))
        ++c;  // stops at the terminator at the latest
    for (std::size_t length = 0; length < maxCount && !endsText(*c) && !isWhite(*c); ++length)
        word[length] = static_cast<char>(*c++);
    return word;
}

void cutIdentity(LineBuffer& line, ElementRecord& record)
{
    line[7] = '\0';   // column 8, classification: the catalog number cannot run on into it
    line[68] = '\0';  // column 69, checksum: nor the element set number into it
    record.catalogId = parseWord(line, 2, 5);    // columns 3-7
    record.elementSet = parseWord(line, 64, 3);  // columns 65-68, a fourth digit is dropped
}

__attribute__((flatten)) void cutEpoch(LineBuffer& line, ElementRecord& record)
{
    // The two year digits are read as one number: copy them to the front,
    // over the line number and the start of the catalog number (already cut).
    line[0] = line[18];
    line[1] = line[19];
    line[2] = '\0';
    record.epochYear = parseNumber(line, 0);  // columns 19-20
    line[32] = '\0';                          // column 33, blank
    record.epochDay = parseNumber(line, 20);  // columns 21-32, days
    line[43] = '\0';                          // column 44, blank
    record.drag = parseNumber(line, 33);      // columns 34-43, revolutions per day per day
}

__attribute__((flatten)) void cutElements(LineBuffer& line, ElementRecord& record)
{
    line[16] = '\0';                              // column 17, blank
    record.inclination = parseNumber(line, 8);    // columns 9-16, degrees
    line[25] = '\0';                              // column 26, blank
    record.raOfNode = parseNumber(line, 17);      // columns 18-25, degrees
    line[33] = '\0';                              // column 34, blank
    const double digits = parseNumber(line, 26);  // columns 27-33
    record.eccentricity = checkStored(digits * kEccentricityScale, digits != 0.0);
    line[42] = '\0';                                 // column 43, blank
    record.argumentPerigee = parseNumber(line, 34);  // columns 35-42, degrees
    line[51] = '\0';                                 // column 52, blank
    record.meanAnomaly = parseNumber(line, 43);      // columns 44-51, degrees
    // The revolution number abuts the mean motion: copy it out, as it stands,
    // before the mean motion's terminator lands on its first character. Its
    // text ends at the first terminator among them, or after the fifth.
    std::memcpy(record.epochRevolution.data(), line.data() + 63, 5);  // columns 64-68
    record.epochRevolution[5] = '\0';
    line[63] = '\0';
    record.meanMotion = parseNumber(line, 52);  // columns 53-63, revolutions per day
}

void deriveSizes(ElementRecord& record)
{
    const double n = record.meanMotion;
    if (n == 0.0)
        failFloatingPoint("Singularity (or div by zero).");
    // Two divisions, not one by n * n: n * n alone would overflow or
    // underflow for mean motions whose quotient is an ordinary double.
    double quotient = checkStored(kSemimajorConstant / n, true);
    quotient = checkStored(quotient / n, true);
    // The same bits on every host: the C library's pow is one unit off now
    // and then, and not the same unit everywhere.
    const double axis = checkStored(powerOneThird(quotient), true);
    record.semimajorAxis = axis;
    const double e = record.eccentricity;
    record.apogeeHeight = checkStored(((1.0 + e) * axis) - kEarthRadiusKm, false);
    record.perigeeHeight = checkStored(((1.0 - e) * axis) - kEarthRadiusKm, false);
}
