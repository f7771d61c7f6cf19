// SPDX-License-Identifier: MIT
#include "element_record.hpp"

#include "field_number.hpp"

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

// The eccentricity's product and each derived size pass here: the only
// stored doubles that arithmetic makes (a field's number is never out of
// range). `exactIsNonzero` says the exact result was nonzero, so a stored
// zero means it underflowed all the way.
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
void closeField(LineBuffer& line, const FieldLayout& field) { line[field.start + field.width] = 0; }

}  // namespace

void setFloatingPointFailure(FloatingPointFailure failure) { floatingPointFailure = failure; }

Word parseWord(const LineBuffer& line, std::size_t start, std::size_t maxCount)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    assert(maxCount <= 5);
    Word word{};
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    while (isWhite(*c))
        ++c;  // stops at the terminator at the latest
    for (; word.length < maxCount && !endsText(*c) && !isWhite(*c); ++word.length)
        word.chars[word.length] = static_cast<char>(*c++);
    return word;
}

void cutIdentity(LineBuffer& line, ElementRecord& record)
{
    line[7] = '\0';   // column 8, classification: the catalog number cannot run on into it
    line[68] = '\0';  // column 69, checksum: nor the element set number into it
    record.catalogId = parseWord(line, kCatalogIdWord.start, kCatalogIdWord.kept);
    record.elementSet = parseWord(line, kElementSetWord.start, kElementSetWord.kept);
}

void cutEpoch(LineBuffer& line, ElementRecord& record)
{
    // The two year digits are read as one number: copy them to the front,
    // over the line number and the start of the catalog number (already
    // cut), where the terminator behind them cannot cut another field.
    line[0] = line[kEpochYearField.start];
    line[1] = line[kEpochYearField.start + 1];
    line[2] = '\0';                    // column 3, in the catalog number: cut already
    closeField(line, kEpochDayField);  // column 33, blank
    closeField(line, kDragField);      // column 44, blank
    record.epochYear = parseNumber(line, 0);
    record.epochDay = parseNumber(line, kEpochDayField.start);
    record.drag = parseNumber(line, kDragField.start);
}

void cutElements(LineBuffer& line, ElementRecord& record)
{
    // The revolution number abuts the mean motion: copy it out, as it stands,
    // before the mean motion's terminator lands on its first character. Its
    // text ends at the first terminator among them, or after the fifth.
    Word& revolution = record.epochRevolution;
    std::memcpy(revolution.chars.data(), line.data() + kEpochRevolutionWord.start,
                kEpochRevolutionWord.width);
    revolution.length = 0;
    while (revolution.length < kEpochRevolutionWord.width &&
           revolution.chars[revolution.length] != '\0')
        ++revolution.length;
    closeField(line, kInclinationField);      // column 17, blank
    closeField(line, kRaOfNodeField);         // column 26, blank
    closeField(line, kEccentricityField);     // column 34, blank
    closeField(line, kArgumentPerigeeField);  // column 43, blank
    closeField(line, kMeanAnomalyField);      // column 52, blank
    closeField(line, kMeanMotionField);       // column 64, the revolution number's first: copied
    record.inclination = parseNumber(line, kInclinationField.start);
    record.raOfNode = parseNumber(line, kRaOfNodeField.start);
    const double digits = parseNumber(line, kEccentricityField.start);
    record.eccentricity = checkStored(digits * kEccentricityScale, digits != 0.0);
    record.argumentPerigee = parseNumber(line, kArgumentPerigeeField.start);
    record.meanAnomaly = parseNumber(line, kMeanAnomalyField.start);
    record.meanMotion = parseNumber(line, kMeanMotionField.start);
}

void deriveSizes(ElementRecord& record, double (*power)(double))
{
    const double n = record.meanMotion;
    if (n == 0.0)
        failFloatingPoint("Singularity (or div by zero).");
    // The quotient is the value stored; the first division's result needs
    // no test of its own: where it overflows the second does too, and it
    // cannot underflow (n would have to exceed the largest double). The
    // power of a positive normal double is one too, so the axis needs none.
    const double quotient = checkStored(semimajorQuotient(n), true);
    setSizes(record, power(quotient));
    checkStored(record.apogeeHeight, false);
    checkStored(record.perigeeHeight, false);
}
