// SPDX-License-Identifier: MIT
#include "omm_number.hpp"

#include "field_number.hpp"

#include <cfloat>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blank space around a value: blanks, tabs, line ends.
bool isBlankSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text without the blank space around it.
void trimBlankSpace(const char*& text, const char*& end)
{
    while (text < end && isBlankSpace(*text))
        ++text;
    while (end > text && isBlankSpace(end[-1]))
        --end;
}

// Past the digits from `c` on; how many there were.
int skipDigits(const char*& c, const char* end)
{
    const char* const from = c;
    while (c < end && isDigit(*c))
        ++c;
    return static_cast<int>(c - from);
}

// The significant digits of the number whose digits stand from `integer`
// on (`integerCount` of them, then, where `fraction` is not null, a point
// and `fractionCount` more): where they start, how many, and the
// magnitude they give before the exponent.
void findSignificantDigits(OmmNumber& number, const char* integer, int integerCount,
                           const char* fraction, int fractionCount)
{
    int zeros = 0;  // in front: they say nothing
    while (zeros < integerCount && integer[zeros] == '0')
        ++zeros;
    if (zeros < integerCount) {
        number.first = integer + zeros;
        number.count = integerCount - zeros + fractionCount;
        number.magnitude = integerCount - zeros;
    } else {
        int fractionZeros = 0;  // behind the point they lower the magnitude
        while (fractionZeros < fractionCount && fraction[fractionZeros] == '0')
            ++fractionZeros;
        number.first = fraction == nullptr ? integer : fraction + fractionZeros;
        number.count = fractionCount - fractionZeros;
        number.magnitude = -fractionZeros;
    }
    // The zeros at the end, and the digits' number where it fits.
    int seen = 0;
    for (const char* c = number.first; seen < number.count; ++c) {
        if (*c == '.')
            continue;
        ++seen;
        number.trailingZeros = *c == '0' ? number.trailingZeros + 1 : 0;
        number.whole = number.whole * 10 + static_cast<std::uint64_t>(*c - '0');  // unused past 19
    }
}

}  // namespace

OmmNumber scanOmmNumber(const char* text, std::size_t length)
{
    OmmNumber number{};
    const char* end = text + length;
    const char* c = text;
    trimBlankSpace(c, end);
    if (c < end && (*c == '+' || *c == '-')) {
        number.negative = *c == '-';
        ++c;
    }
    const char* const integer = c;
    const int integerCount = skipDigits(c, end);
    const char* fraction = nullptr;
    int fractionCount = 0;
    if (c < end && *c == '.') {
        fraction = ++c;
        fractionCount = skipDigits(c, end);
    }
    if (integerCount + fractionCount == 0)
        return number;  // no digit: "", "-", ".", "e5"
    number.plain = true;
    number.decimals = fractionCount;
    int exponent = 0;
    if (c < end && (*c == 'e' || *c == 'E')) {
        ++c;
        bool negativeExponent = false;
        if (c < end && (*c == '+' || *c == '-')) {
            negativeExponent = *c == '-';
            ++c;
        }
        if (c == end || !isDigit(*c))
            return number;  // "7e", "7E+": an exponent needs a digit
        for (; c < end && isDigit(*c); ++c)
            exponent = exponent < 9999 ? exponent * 10 + (*c - '0') : 9999;  // no further growth
        exponent = negativeExponent ? -exponent : exponent;
        number.plain = false;
    }
    if (c != end)
        return number;  // anything behind the number: "12 34", "1.2.3", "0x1A"
    findSignificantDigits(number, integer, integerCount, fraction, fractionCount);
    number.magnitude += exponent;
    number.isNumber = true;
    return number;
}

double valueOf(const OmmNumber& number)
{
    double value = 0.0;  // zeros only
    if (number.count > 0) {
        if (number.magnitude >= 308)
            value = DBL_MAX;  // 1e307 or more, as parseNumber reads it
        else if (number.magnitude > -306)
            value = nearestDecimal(number.first, number.count, number.whole,
                                   number.magnitude - number.count);
        // below 1e-306 the value is zero
    }
    return number.negative ? -value : value;
}

std::int64_t tenMillionthsOf(const OmmNumber& number)
{
    const int significant = number.count - number.trailingZeros;
    if (significant == 0)
        return 0;
    // k = d x 10^(magnitude + 7 - significant) for the significant digits'
    // number d: whole where that power is not negative, and below 10^7 where
    // the number is below 1 (a magnitude of 0 or less), which also keeps d
    // to at most 7 digits and the power to at most 6.
    const int power = number.magnitude + 7 - significant;
    if (number.magnitude > 0 || power < 0)
        return -1;
    std::uint64_t digits = 0;
    int seen = 0;
    for (const char* c = number.first; seen < significant; ++c) {
        if (*c == '.')
            continue;
        digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
        ++seen;
    }
    return static_cast<std::int64_t>(digits * kPowersOfTen[power]);
}

Word wholeNumberOf(const char* text, std::size_t length)
{
    Word word{};
    const char* end = text + length;
    const char* c = text;
    trimBlankSpace(c, end);
    const char* digits = c;
    if (skipDigits(c, end) == 0 || c != end)
        return word;
    while (digits + 1 < end && *digits == '0')
        ++digits;  // "00005" is 5; "0" stays
    const auto count = static_cast<std::size_t>(end - digits);
    if (count > kMostWholeDigits)
        return word;
    std::memcpy(word.chars.data(), digits, count);
    word.length = count;
    return word;
}
