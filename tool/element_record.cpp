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
    // Every terminator goes in before any field is read: a read of characters
    // that a store has only just changed waits for that store, once.
    line[0] = line[18];
    line[1] = line[19];
    line[2] = '\0';
    line[32] = '\0';  // column 33, blank
    line[43] = '\0';  // column 44, blank
    record.epochYear =
        parseNumberInColumns(line, 0, 2, 2, record.texts.epochYear);  // columns 19-20
    record.epochDay =
        parseNumberInColumns(line, 20, 12, 3, record.texts.epochDay);  // columns 21-32, days
    record.drag =
        parseNumberInColumns(line, 33, 10, 1);  // columns 34-43, revolutions per day per day
}

__attribute__((flatten)) void cutElements(LineBuffer& line, ElementRecord& record)
{
    // The revolution number abuts the mean motion: copy it out, as it stands,
    // before the mean motion's terminator lands on its first character. Its
    // text ends at the first terminator among them, or after the fifth.
    std::memcpy(record.epochRevolution.data(), line.data() + 63, 5);  // columns 64-68
    record.epochRevolution[5] = '\0';
    // Every terminator before any field is read, as in cutEpoch.
    line[16] = '\0';  // column 17, blank
    line[25] = '\0';  // column 26, blank
    line[33] = '\0';  // column 34, blank
    line[42] = '\0';  // column 43, blank
    line[51] = '\0';  // column 52, blank
    line[63] = '\0';  // column 64, the revolution number's first, copied out above
    record.inclination =
        parseNumberInColumns(line, 8, 8, 3, record.texts.inclination);  // columns 9-16, degrees
    record.raOfNode =
        parseNumberInColumns(line, 17, 8, 3, record.texts.raOfNode);  // columns 18-25, degrees
    const double digits = parseNumberInColumns(line, 26, 7, 7);       // columns 27-33
    record.eccentricity = checkStored(digits * kEccentricityScale, digits != 0.0);
    record.argumentPerigee = parseNumberInColumns(
        line, 34, 8, 3, record.texts.argumentPerigee);  // columns 35-42, degrees
    record.meanAnomaly =
        parseNumberInColumns(line, 43, 8, 3, record.texts.meanAnomaly);  // columns 44-51, degrees
    record.meanMotion = parseNumberInColumns(
        line, 52, 11, 2, record.texts.meanMotion);  // columns 53-63, revolutions per day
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
