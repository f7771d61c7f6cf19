// SPDX-License-Identifier: MIT
// The plain way, parseNumber: a loop over the characters into the digits'
// whole number and exponent, then the nearest double. The fast way for the
// fields of the usual shape stands in the header.
#include "field_number.hpp"

#include "numbers.hpp"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A whole number below 2^53 and a power of ten up to 22 make the classic
// exact case: both operands are exact doubles, so one multiplication or
// division rounds once, to the nearest (where kDoubleEvaluation holds).
constexpr std::uint64_t kExactWholeLimit = 1ULL << 53;

constexpr int kWholeDigits = 19;  // as many as always fit in 64 bits

// The nearest double to the text of digits and an exponent ("123e-5"). The
// text holds nothing else, so no reading of it can differ from ours: no
// point (whose character a locale may change), no sign, no hexadecimal, no
// inf or nan. Where the standard library has std::from_chars for doubles it
// reads the text; elsewhere (libc++ before version 20) the C library's
// strtod does, which the hosts we build for round correctly, and which this
// program only ever runs in the "C" locale, as it never calls setlocale.
// The caller keeps the value between 1e-306 and 1e307: no overflow, no
// underflow, errno untouched.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
double readDigitsAndExponent(const char* text, const char* end)
{
    double value = 0.0;
    std::from_chars(text, end, value);
    return value;
}
#else
double readDigitsAndExponent(const char* text, const char* /* end */)
{
    return std::strtod(text, nullptr);  // stops at the terminator behind the exponent
}
#endif

// The nearest double to digits x 10^power, for the `count` digits standing
// from `first` on, with at most one point among them; the caller has kept
// the value between 1e-306 and 1e307.
double readWithLibrary(const char* first, int count, int power)
{
    char text[kLineBufferSize + 8];
    char* end = text;
    for (const char* c = first; end - text < count; ++c)
        if (*c != '.')
            *end++ = *c;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, power).ptr;
    *end = '\0';
    return readDigitsAndExponent(text, end);
}

// The nearest double to `whole` x 10^power, where `whole` holds the `count`
// digits from `first` on when there are at most 19 of them.
double nearestDouble(const char* first, int count, std::uint64_t whole, int power)
{
    if (kDoubleEvaluation && count <= kWholeDigits && whole < kExactWholeLimit &&
        power >= -kMaxExactPower && power <= kMaxExactPower) {
        const double w = static_cast<double>(static_cast<std::int64_t>(whole));  // exact
        return power >= 0 ? w * kExactPowersOfTen[power] : w / kExactPowersOfTen[-power];
    }
    return readWithLibrary(first, count, power);
}

// Takes the digits from `c` on into `whole`; returns where they end.
const unsigned char* takeDigits(const unsigned char* c, std::uint64_t& whole)
{
    for (;; ++c) {
        const unsigned digit = *c - unsigned{'0'};  // wraps below '0': no digit either
        if (digit > 9)
            return c;
        whole = whole * 10 + digit;  // wraps past 19 digits: then unused
    }
}

// The number from `c` on, white space and sign already taken: any count of
// digits, an exponent, magnitudes out of range.
double readNumber(const unsigned char* c)
{
    // The significant digits: value = 0.d1d2d3... x 10^magnitude, the digits
    // standing from `first` on, with at most one point among them.
    while (*c == '0')
        ++c;  // leading zeros say nothing
    const auto* first = reinterpret_cast<const char*>(c);
    std::uint64_t whole = 0;
    const unsigned char* const integerDigits = c;
    c = takeDigits(c, whole);
    int count = static_cast<int>(c - integerDigits);
    int magnitude = count;
    if (*c == '.') {
        ++c;
        if (count == 0) {
            const unsigned char* const zeros = c;
            while (*c == '0')
                ++c;  // leading zeros behind the point lower the magnitude
            magnitude = -static_cast<int>(c - zeros);
            first = reinterpret_cast<const char*>(c);
        }
        const unsigned char* const fractionDigits = c;
        c = takeDigits(c, whole);
        count += static_cast<int>(c - fractionDigits);
    }
    // An exponent only scales significant digits: without any, the value is
    // zero whatever follows.
    if (*c == 'e' || *c == 'E') {
        ++c;
        bool negativeExponent = false;
        if (*c == '+' || *c == '-') {
            negativeExponent = *c == '-';
            ++c;
        }
        int exponent = 0;  // a letter with no digit behind it is exponent 0
        for (; isDigit(*c); ++c) {
            exponent = exponent * 10 + (*c - '0');
            if (exponent > 9999)
                exponent = 9999;  // its magnitude stops growing there
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    // Whatever follows (a blank, a second point or sign, a letter) is ignored.

    double value = 0.0;  // no digit, or zeros only
    if (count > 0) {
        if (magnitude >= 308)
            value = DBL_MAX;  // 1e307 or more: 0.d1... x 10^308 and up
        else if (magnitude > -306)
            value = nearestDouble(first, count, whole, magnitude - count);
        // below 1e-306 (magnitude -306 and down) the value is zero
    }
    return value;
}

}  // namespace

double parseNumber(const LineBuffer& line, std::size_t start)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    while (isWhite(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }
    const double value = readNumber(c);
    return negative ? -value : value;  // last: a minus in front of zero gives -0
}

double nearestDecimal(const char* first, int count, std::uint64_t whole, int power)
{
    if (count < static_cast<int>(kLineBufferSize))
        return nearestDouble(first, count, whole, power);  // as many as a field can hold
    // More: the same reading from a text of its own. A double's rounding
    // needs at most 767 significant digits (the longest halfway point
    // between two doubles), so the digits behind the 800th say no more than
    // whether they are all zeros: a last 1 stands for any that are not.
    constexpr int kMostKept = 800;
    char text[kMostKept + 16];
    char* end = text;
    int taken = 0;
    bool restNonzero = false;
    for (const char* c = first; taken < count; ++c) {
        if (*c == '.')
            continue;
        if (taken++ < kMostKept)
            *end++ = *c;
        else
            restNonzero = restNonzero || *c != '0';
    }
    int dropped = count > kMostKept ? count - kMostKept : 0;
    if (restNonzero) {
        *end++ = '1';
        --dropped;
    }
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, power + dropped).ptr;
    *end = '\0';
    return readDigitsAndExponent(text, end);
}
