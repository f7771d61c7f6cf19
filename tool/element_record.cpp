// SPDX-License-Identifier: MIT
#include "element_record.hpp"

#include "field_number.hpp"
#include "power.hpp"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

FloatingPointFailure floatingPointFailure = nullptr;

[[noreturn]] void failFloatingPoint(const char* condition)
{
    if (floatingPointFailure != nullptr)
        floatingPointFailure(condition);
    std::abort();  // none installed, or one that returned: a programming error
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

// The terminator on the column right behind the field: its text ends there.
void closeField(LineBuffer& line, const FieldLayout& field)
{
    line[field.start + field.width] = '\0';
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
    closeField(line, kEpochYearField);  // position 2, in the catalog number: cut already
    closeField(line, kEpochDayField);   // column 33, blank
    closeField(line, kDragField);       // column 44, blank
    record.epochYear = parseNumber(line, kEpochYearField, record.texts.epochYear);
    record.epochDay = parseNumber(line, kEpochDayField, record.texts.epochDay);
    record.drag = parseNumber(line, kDragField, record.texts.drag);
}

__attribute__((flatten)) void cutElements(LineBuffer& line, ElementRecord& record)
{
    // The revolution number abuts the mean motion: copy it out, as it stands,
    // before the mean motion's terminator lands on its first character. Its
    // text ends at the first terminator among them, or after the fifth.
    std::memcpy(record.epochRevolution.data(), line.data() + 63, 5);  // columns 64-68
    record.epochRevolution[5] = '\0';
    // Every terminator before any field is read, as in cutEpoch.
    closeField(line, kInclinationField);      // column 17, blank
    closeField(line, kRaOfNodeField);         // column 26, blank
    closeField(line, kEccentricityField);     // column 34, blank
    closeField(line, kArgumentPerigeeField);  // column 43, blank
    closeField(line, kMeanAnomalyField);      // column 52, blank
    closeField(line, kMeanMotionField);       // column 64, the revolution number's first: copied
    record.inclination = parseNumber(line, kInclinationField, record.texts.inclination);
    record.raOfNode = parseNumber(line, kRaOfNodeField, record.texts.raOfNode);
    FieldText digitsText{};  // the report prints the scaled value, never these characters
    const double digits = parseNumber(line, kEccentricityField, digitsText);
    record.eccentricity = checkStored(digits * kEccentricityScale, digits != 0.0);
    record.argumentPerigee = parseNumber(line, kArgumentPerigeeField, record.texts.argumentPerigee);
    record.meanAnomaly = parseNumber(line, kMeanAnomalyField, record.texts.meanAnomaly);
    record.meanMotion = parseNumber(line, kMeanMotionField, record.texts.meanMotion);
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
