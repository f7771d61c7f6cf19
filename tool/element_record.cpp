// SPDX-License-Identifier: MIT
#include "element_record.hpp"

#include "numbers.hpp"
#include "power.hpp"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The six white-space characters of a field: blank, \t, \n, \v, \f, \r.
// Most characters lie above the blank, and one comparison settles those.
bool isWhite(unsigned char c) { return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r')); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// The terminator, and any byte outside 7-bit ASCII, ends a field's text.
bool endsText(unsigned char c) { return c == 0 || c >= 0x80; }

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
double readDigitsAndExponent(const char* text, const char* end)
{
    double value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    std::from_chars(text, end, value);
#else
    (void)end;  // strtod stops at the terminator behind the exponent
    value = std::strtod(text, nullptr);
#endif
    return value;
}

// The nearest double to digits x 10^power, for the `count` digits standing
// from `first` on, with at most one point among them; the caller has kept
// the value between 1e-306 and 1e307. Kept out of line: it is the rare case.
__attribute__((noinline)) double readWithLibrary(const char* first, int count, int power)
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

// How many of the eight characters, from the first on, are digits. A byte is
// a digit when its high half is 3 both as it is and with 6 added; a carry
// out of the addition starts only at a byte that is no digit, and only the
// bytes behind that one can come out wrong.
int leadingDigits(std::uint64_t eight)
{
    constexpr std::uint64_t kHighHalves = kOnes * 0xF0;
    const std::uint64_t notDigits = ((eight & kHighHalves) ^ (kOnes * 0x30)) |
                                    (((eight + kOnes * 0x06) & kHighHalves) ^ (kOnes * 0x30));
    return notDigits == 0 ? 8 : __builtin_ctzll(notDigits) / 8;
}

// The value of the first `count` (0 to 8) digits of the word: moved to its
// top behind zeros, then pairs, fours and the two halves combined. A borrow
// from a byte behind the digits only runs on into later bytes, which the
// shift drops.
std::uint64_t valueOfDigits(std::uint64_t eight, int count)
{
    if (count == 0)
        return 0;
    std::uint64_t digits = (eight - kOnes * 0x30) << (8 * (8 - count));
    digits = ((digits * (1 + (10 << 8))) >> 8) & 0x00FF00FF00FF00FFULL;
    digits = ((digits * (1 + (100 << 16))) >> 16) & 0x0000FFFF0000FFFFULL;
    return (digits * (1 + (10000ULL << 32))) >> 32;
}

// The common field, with 17 characters readable from `c`: at most seven
// digits, then perhaps a point and at most eight digits, and no exponent.
// Such a number is below 2^53 in units of its last digit, so one division by
// an exact power of ten gives the nearest double. False for anything else,
// which the general reading takes.
bool readCommonNumber(const unsigned char* c, double& value)
{
    std::uint64_t integer = 0;
    std::memcpy(&integer, c, 8);
    const int integerCount = leadingDigits(integer);
    if (integerCount == 8)
        return false;
    const unsigned char* after = c + integerCount;
    int fractionCount = 0;
    std::uint64_t whole = 0;
    if (*after == '.') {
        std::uint64_t fraction = 0;
        std::memcpy(&fraction, after + 1, 8);
        fractionCount = leadingDigits(fraction);
        after += 1 + fractionCount;
        if (integerCount + fractionCount <= 8) {
            // Both fit in one word: the fraction's digits go on behind the
            // integer's, in place of the point and what follows it.
            const std::uint64_t integerDigits = integer & ((1ULL << (8 * integerCount)) - 1);
            whole = valueOfDigits(integerDigits | (fraction << (8 * integerCount)),
                                  integerCount + fractionCount);
        } else {
            whole = valueOfDigits(integer, integerCount) * kPowersOfTen[fractionCount] +
                    valueOfDigits(fraction, fractionCount);
        }
    } else {
        whole = valueOfDigits(integer, integerCount);
    }
    if (isDigit(*after) || *after == 'e' || *after == 'E')
        return false;
    value = static_cast<double>(static_cast<std::int64_t>(whole)) /
            kExactPowersOfTen[fractionCount];  // both exact
    return true;
}

// Everything else: any count of digits, an exponent, magnitudes out of range.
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

void setFloatingPointFailure(FloatingPointFailure failure) { floatingPointFailure = failure; }

double parseNumber(const LineBuffer& line, std::size_t start)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    const auto* const end = reinterpret_cast<const unsigned char*>(line.data()) + line.size();
    while (isWhite(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }

    double value = 0.0;
    const bool common =
        kDoubleEvaluation && kLittleEndian && end - c >= 17 && readCommonNumber(c, value);
    if (!common)
        value = readNumber(c);
    return negative ? -value : value;
}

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

void cutEpoch(LineBuffer& line, ElementRecord& record)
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

void cutElements(LineBuffer& line, ElementRecord& record)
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
