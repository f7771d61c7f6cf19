// SPDX-License-Identifier: MIT
#include "fixed_text.hpp"

#include "numbers.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// clang-format off
constexpr std::uint64_t kPowersOfFive[] = {
    1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL,
    1953125ULL, 9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL,
    30517578125ULL, 152587890625ULL, 762939453125ULL, 3814697265625ULL};
// clang-format on
// 10^exponent as an exact double, for comparing with |x|.
double powerOfTen(int exponent) { return kExactPowersOfTen[exponent]; }
constexpr int kMaxDigits = 18;              // significant digits in any text
constexpr double kExponentFormFrom = 1e18;  // exact as a double

// A finite positive double as significand x 2^exponent.
struct Binary {
    std::uint64_t significand;  // below 2^53
    int exponent;
};

Binary decompose(double magnitude)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (biased == 0)
        return {fraction, -1074};  // subnormal
    return {fraction | (1ULL << 52), biased - 1075};
}

// A 53-bit significand times 5^18 needs 95 bits: a Wide holds it.
int bitLength(const Wide& n)
{
    if (n.high != 0)
        return 128 - __builtin_clzll(n.high);
    return n.low != 0 ? 64 - __builtin_clzll(n.low) : 0;
}

// n / 2^shift rounded to nearest, an exact half to the even neighbour.
std::uint64_t roundShiftRight(std::uint64_t n, int shift)
{
    if (shift <= 0)
        return n;
    if (shift > 64)
        return 0;  // below one half
    if (shift == 64)
        return n > (1ULL << 63) ? 1 : 0;  // a half itself goes to the even 0
    const std::uint64_t quotient = n >> shift;
    const std::uint64_t rest = n & ((1ULL << shift) - 1);
    const std::uint64_t half = 1ULL << (shift - 1);
    return (rest > half || (rest == half && (quotient & 1) != 0)) ? quotient + 1 : quotient;
}

// The same for a wide n and a shift from 1 to 63, where the quotient is
// below 2^64; `carried` says it rounded up to 2^64 itself.
std::uint64_t roundShiftRight(const Wide& n, int shift, bool& carried)
{
    const std::uint64_t quotient = (n.low >> shift) | (n.high << (64 - shift));
    const std::uint64_t rest = n.low & ((1ULL << shift) - 1);
    const std::uint64_t half = 1ULL << (shift - 1);
    const bool up = rest > half || (rest == half && (quotient & 1) != 0);
    carried = up && quotient == UINT64_MAX;
    return up ? quotient + 1 : quotient;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kEightDigits = 100000000;

// The eight digits of n < 10^8, zeros in front, at `to`. n / 10^6 as a
// fraction with 48 bits behind the point holds the first pair in front of
// it; each multiplication of the fraction by 100 brings the next pair there.
// 2^48 / 10^6 rounded up never reaches the next pair (checked once for every
// n below 10^8).
__attribute__((always_inline)) inline void putEightDigits(char* to, std::uint32_t n)
{
    constexpr std::uint64_t kFraction = (1ULL << 48) - 1;
    std::uint64_t f = n * 281474977ULL;  // ceil(2^48 / 10^6)
    std::memcpy(to, kDigitPairs + 2 * (f >> 48), 2);
    f = (f & kFraction) * 100;
    std::memcpy(to + 2, kDigitPairs + 2 * (f >> 48), 2);
    f = (f & kFraction) * 100;
    std::memcpy(to + 4, kDigitPairs + 2 * (f >> 48), 2);
    f = (f & kFraction) * 100;
    std::memcpy(to + 6, kDigitPairs + 2 * (f >> 48), 2);
}

// The four digits of n < 10^4 the same way: n / 100 with 32 bits behind
// the point (checked once for every n below 10^4).
__attribute__((always_inline)) inline void putFourDigits(char* to, std::uint32_t n)
{
    std::uint64_t f = n * 42949673ULL;  // ceil(2^32 / 100)
    std::memcpy(to, kDigitPairs + 2 * (f >> 32), 2);
    f = (f & 0xFFFFFFFFULL) * 100;
    std::memcpy(to + 2, kDigitPairs + 2 * (f >> 32), 2);
}

// The 24 places of n < 10^18 at `to`, zeros in front; the last 24 are
// what the fixed-size copies read.
__attribute__((always_inline)) inline void putPlaces(char* to, std::uint64_t n)
{
    if (n < kEightDigits) {
        putEightDigits(to + 16, static_cast<std::uint32_t>(n));
        std::memset(to, '0', 16);
        return;
    }
    const std::uint64_t high = n / kEightDigits;
    putEightDigits(to + 16, static_cast<std::uint32_t>(n - high * kEightDigits));
    if (high < 10000) {  // most values of nine to twelve digits
        putFourDigits(to + 12, static_cast<std::uint32_t>(high));
        std::memset(to, '0', 12);
        return;
    }
    if (high < kEightDigits) {
        putEightDigits(to + 8, static_cast<std::uint32_t>(high));
        std::memset(to, '0', 8);
        return;
    }
    putEightDigits(to + 8, static_cast<std::uint32_t>(high % kEightDigits));
    putEightDigits(to, static_cast<std::uint32_t>(high / kEightDigits));
}

// How many decimal digits n has; none for 0.
int digitCount(std::uint64_t n)
{
    const int bits = 64 - __builtin_clzll(n | 1);
    const int guess = (bits * 1233) >> 12;  // floor(bits x log10(2)): the count or one less
    return guess + (n >= kPowersOfTen[guess] ? 1 : 0);
}

// |x| x 10^decimals rounded first to a 64-bit significand, then to an integer,
// both to nearest with halves to even; decimals is at most 18 - E, so the
// result is below 10^18.
std::uint64_t scaleAndRound(double magnitude, int decimals)
{
    const Binary b = decompose(magnitude);
    const Wide exact = multiplyWide(b.significand, kPowersOfFive[decimals]);  // times 2^shift
    int shift = b.exponent + decimals;
    std::uint64_t product = exact.low;
    const int excess = bitLength(exact) - 64;
    if (excess > 0) {
        bool carried = false;
        product = roundShiftRight(exact, excess, carried);
        shift += excess;
        if (carried) {  // rounded up into a 65th bit: 2^64
            product = 1ULL << 63;
            ++shift;
        }
    }
    if (shift >= 0)
        return product << shift;
    return roundShiftRight(product, -shift);
}

// The number of decimals the fixed form shows: Q = min(P, 18 - E). Below
// 10^(18 - P) every decimal fits; above, only 18 - E of them.
int decimalsShown(double magnitude, int decimals)
{
    if (decimals == 0 || magnitude < powerOfTen(kMaxDigits - decimals))
        return decimals;
    int digitsBeforePoint = kMaxDigits - decimals + 1;  // E
    while (digitsBeforePoint < kMaxDigits && magnitude >= powerOfTen(digitsBeforePoint))
        ++digitsBeforePoint;
    return kMaxDigits - digitsBeforePoint;
}

// The common case in double arithmetic: s = |x| x 10^P, rounded once to a
// double, gives the same whole number as the exact product p whenever s is
// below 2^52 and not itself a half. Below 2^52 every half is a double, so no
// half can lie strictly between p and its nearest double s; and rounding p to
// 64 bits first cannot reach a half that s, 11 bits coarser, did not. Such a
// product has at most 16 digits, so all P decimals show. Adding and taking
// away 2^52 rounds s to a whole number, a half to the even one.
bool roundsInDoubles(double scaled, std::uint64_t& n)
{
    constexpr double kWholeFrom = 4503599627370496.0;  // 2^52
    if (!kDoubleEvaluation || !(scaled < kWholeFrom))
        return false;
    const double whole = (scaled + kWholeFrom) - kWholeFrom;
    if (std::fabs(whole - scaled) == 0.5)  // exact: the two are close
        return false;
    n = static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));  // signed: one instruction
    return true;
}

// How many digits the fixed form of n x 10^-shown has: those of n, but at
// least one in front of the point.
int placesShown(std::uint64_t n, int shown) { return std::max(digitCount(n), shown + 1); }

// The fixed form of n x 10^-shown in its `count` digits and the point. The
// text goes out in copies of kCopy characters, at least as many as the text
// has digits: there is room behind it.
template <std::size_t kCopy>
__attribute__((always_inline)) inline char* writePlaces(std::uint64_t n, int shown, int count,
                                                        char* out)
{
    char places[48];
    putPlaces(places, n);
    const char* const first = places + 24 - count;
    const int whole = count - shown;
    std::memcpy(out, first, kCopy);
    out += whole;
    if (shown > 0) {
        *out = '.';
        std::memcpy(out + 1, first + whole, kCopy);
        out += 1 + shown;
    }
    return out;
}

// An integer of up to 1024 bits, least significant 32-bit limb first.
struct BigInteger {
    std::uint32_t limbs[34];
    int count;
};

// Divides in place; returns the remainder.
std::uint32_t divideBy(BigInteger& n, std::uint32_t divisor)
{
    std::uint64_t rest = 0;
    for (int i = n.count - 1; i >= 0; --i) {
        const std::uint64_t part = (rest << 32) | n.limbs[i];
        n.limbs[i] = static_cast<std::uint32_t>(part / divisor);
        rest = part % divisor;
    }
    while (n.count > 0 && n.limbs[n.count - 1] == 0)
        --n.count;
    return static_cast<std::uint32_t>(rest);
}

// floor(|x| / 10^power) when it fits in 64 bits (else UINT64_MAX), and
// whether anything was left over.
std::uint64_t divideByPowerOfTen(const Binary& b, int power, bool& inexact)
{
    BigInteger n{};
    // |x| = significand x 2^exponent, exponent >= 0 from 10^18 up.
    const int limb = b.exponent / 32;
    const int bit = b.exponent % 32;
    const Wide shifted = {bit == 0 ? 0 : b.significand >> (64 - bit), b.significand << bit};
    n.limbs[limb] = static_cast<std::uint32_t>(shifted.low);
    n.limbs[limb + 1] = static_cast<std::uint32_t>(shifted.low >> 32);
    n.limbs[limb + 2] = static_cast<std::uint32_t>(shifted.high);
    n.limbs[limb + 3] = static_cast<std::uint32_t>(shifted.high >> 32);
    n.count = limb + 4;
    inexact = false;
    for (; power > 0; power -= 9) {
        const int step = power < 9 ? power : 9;
        inexact |= divideBy(n, static_cast<std::uint32_t>(kPowersOfTen[step])) != 0;
    }
    while (n.count > 0 && n.limbs[n.count - 1] == 0)
        --n.count;
    if (n.count > 2)
        return UINT64_MAX;
    return (static_cast<std::uint64_t>(n.count > 1 ? n.limbs[1] : 0) << 32) |
           (n.count > 0 ? n.limbs[0] : 0);
}

// Exponent form, for |x| >= 10^18: the 18 leading digits of the exact value,
// rounded to nearest with halves to even, "d.ddddddddddddddddde+XXX". This
// skips the 64-bit rounding of the fixed form, which may differ only in the
// last digit and only within 2^-64 of a half.
char* writeExponent(double magnitude, char* out)
{
    const Binary b = decompose(magnitude);
    // E from the binary exponent, then corrected: 19 digits must come out.
    int digitsBeforePoint = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    std::uint64_t nineteen = 0;
    bool inexact = false;
    for (;;) {
        nineteen = divideByPowerOfTen(b, digitsBeforePoint - 19, inexact);
        if (nineteen >= kPowersOfTen[19] || nineteen == UINT64_MAX)
            ++digitsBeforePoint;
        else if (nineteen < kPowersOfTen[18])
            --digitsBeforePoint;
        else
            break;
    }
    const std::uint64_t last = nineteen % 10;
    std::uint64_t leading = nineteen / 10;
    if (last > 5 || (last == 5 && (inexact || (leading & 1) != 0)))
        ++leading;
    if (leading == kPowersOfTen[18]) {  // 999...95 and up carried into a new digit
        leading = kPowersOfTen[17];
        ++digitsBeforePoint;
    }
    char places[24];
    putPlaces(places, leading);
    const char* const first = places + 24 - kMaxDigits;
    *out++ = first[0];
    *out++ = '.';
    std::memcpy(out, first + 1, kMaxDigits - 1);
    out += kMaxDigits - 1;
    const int exponent = digitsBeforePoint - 1;  // 18 to 308
    *out++ = 'e';
    *out++ = '+';
    *out++ = static_cast<char>('0' + exponent / 100);
    *out++ = static_cast<char>('0' + exponent / 10 % 10);
    *out++ = static_cast<char>('0' + exponent % 10);
    return out;
}

// Whatever double arithmetic cannot round exactly: products of 2^52 and up,
// products on a half, the exponent form, and zero where doubles may be
// evaluated wider. Kept out of line: real reports rarely come here.
__attribute__((noinline)) char* writeRare(double magnitude, int decimals, char* out)
{
    if (magnitude >= kExponentFormFrom)
        return writeExponent(magnitude, out);
    if (magnitude == 0.0)
        return writePlaces<24>(0, decimals, placesShown(0, decimals), out);
    const int shown = decimalsShown(magnitude, decimals);
    const std::uint64_t n = scaleAndRound(magnitude, shown);
    return writePlaces<24>(n, shown, placesShown(n, shown), out);
}

// `value` with `decimals` decimals (see formatFixed), right-aligned in at
// least `width` characters; never cut. The fast way, where double
// arithmetic rounds exactly, knows the length before the digits and puts
// them straight in their place; the plain way, writeRare, takes the rest,
// and every value when kFast is false.
template <bool kFast>
__attribute__((always_inline)) inline char* placeFixed(char* at, double value, std::size_t width,
                                                       int decimals)
{
    assert(decimals >= 0 && decimals <= kMaxDigits);
    assert(std::isfinite(value));
    // The sign follows the sign bit: negative zero and values rounding to
    // zero keep it.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    std::uint64_t n = 0;
    if (kFast && roundsInDoubles(magnitude * powerOfTen(decimals), n)) {
        const int sign = negative ? 1 : 0;
        const int count = placesShown(n, decimals);
        const std::size_t length = static_cast<std::size_t>(sign) +
                                   static_cast<std::size_t>(count) + (decimals > 0 ? 1 : 0);
        at = padTo(at, width, length);
        *at = '-';  // kept only when negative
        // Below 2^52 n has at most 16 digits; more decimals bring more zeros.
        if (decimals < 16)
            return writePlaces<16>(n, decimals, count, at + sign);
        return writePlaces<24>(n, decimals, count, at + sign);
    }
    char rare[64];
    char* end = rare;
    if (negative)
        *end++ = '-';
    end = writeRare(magnitude, decimals, end);
    const auto length = static_cast<std::size_t>(end - rare);
    at = padTo(at, width, length);
    std::memcpy(at, rare, 32);  // the text and what follows
    return at + length;
}

}  // namespace

// Blanks in front of a text of `length` to fill `width`; widths are at most 12.
char* padTo(char* at, std::size_t width, std::size_t length)
{
    if (length >= width)
        return at;
    std::memset(at, ' ', 16);
    return at + (width - length);
}

char* putFixed(char* at, double value, std::size_t width, int decimals)
{
    return placeFixed<true>(at, value, width, decimals);
}

FixedText formatFixed(double value, int decimals)
{
    FixedText text;  // only the first `length` characters are set
    const char* const end = placeFixed<true>(text.chars.data(), value, 0, decimals);
    text.length = static_cast<std::size_t>(end - text.chars.data());
    return text;
}

FixedText formatFixedPlain(double value, int decimals)
{
    FixedText text;
    const char* const end = placeFixed<false>(text.chars.data(), value, 0, decimals);
    text.length = static_cast<std::size_t>(end - text.chars.data());
    return text;
}
