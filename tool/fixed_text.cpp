// SPDX-License-Identifier: MIT
// The plain way first, formatFixed in exact integer arithmetic on the
// double's significand and exponent; then the fast way, putFixed, in
// double arithmetic where it rounds exactly and texts built eight
// characters to a word.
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

// ------------------------------------------------------------ the plain way
// Exact integer arithmetic on the double's significand and exponent.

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

// The 24 places of n at `to`, zeros in front, one digit at a time: the
// plain way, for the rare texts.
void putPlaces(char* to, std::uint64_t n)
{
    for (int place = 23; place >= 0; --place) {
        to[place] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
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

// How many digits the fixed form of n x 10^-shown has: those of n, but at
// least one in front of the point.
int placesShown(std::uint64_t n, int shown) { return std::max(digitCount(n), shown + 1); }

// The fixed form of n x 10^-shown in its `count` digits and the point.
char* writePlaces(std::uint64_t n, int shown, int count, char* out)
{
    char places[24];
    putPlaces(places, n);
    const char* const first = places + 24 - count;
    const int whole = count - shown;
    std::memcpy(out, first, static_cast<std::size_t>(whole));
    out += whole;
    if (shown > 0) {
        *out++ = '.';
        std::memcpy(out, first + whole, static_cast<std::size_t>(shown));
        out += shown;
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
    // E from the decimal logarithm, which may be one off either way near a
    // power of ten, then corrected: 19 digits must come out.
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

}  // namespace

FixedText formatFixed(double value, int decimals)
{
    assert(decimals >= 0 && decimals <= kMaxDigits);
    assert(std::isfinite(value));
    FixedText text;  // only the first `length` characters are set
    char* out = text.chars.data();
    // The sign follows the sign bit: negative zero and values rounding to
    // zero keep it.
    if (std::signbit(value))
        *out++ = '-';
    const double magnitude = std::fabs(value);
    if (magnitude >= kExponentFormFrom) {
        out = writeExponent(magnitude, out);
    } else if (magnitude == 0.0) {
        out = writePlaces(0, decimals, placesShown(0, decimals), out);
    } else {
        const int shown = decimalsShown(magnitude, decimals);
        const std::uint64_t n = scaleAndRound(magnitude, shown);
        out = writePlaces(n, shown, placesShown(n, shown), out);
    }
    text.length = static_cast<std::size_t>(out - text.chars.data());
    return text;
}

__attribute__((noinline)) char* putFixedPlain(char* at, double value, std::size_t width,
                                              int decimals)
{
    const FixedText text = formatFixed(value, decimals);
    at = padTo(at, width, text.length);
    std::memcpy(at, text.chars.data(), 32);  // the text and what follows
    return at + text.length;
}

namespace {

// ------------------------------------------------------------ the fast way
// Double arithmetic where it rounds exactly, and texts built eight
// characters at a time in a 64-bit word, the first character in the lowest
// byte (storeLittle writes them in that order on every host).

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

constexpr std::uint64_t kZeros = kOnes * '0';

// The fast way's digits come four at a time from a table of the four digits
// of every number below 10^4 (40 KB), each a word with its first digit in
// the lowest byte.
struct FourDigitTable {
    std::uint32_t digits[10000];
};

constexpr FourDigitTable makeFourDigitTable()
{
    FourDigitTable table{};
    for (std::uint32_t n = 0; n < 10000; ++n) {
        table.digits[n] = ('0' + n / 1000) | ('0' + n / 100 % 10) << 8 | ('0' + n / 10 % 10) << 16 |
                          ('0' + n % 10) << 24;
    }
    return table;
}

constexpr FourDigitTable kFourDigits = makeFourDigitTable();

// The four digits of n < 10^4 in the first four bytes of a word.
std::uint64_t fourDigits(std::uint32_t n) { return kFourDigits.digits[n]; }

// The eight digits of n < 10^8, zeros in front, in one word.
std::uint64_t eightDigits(std::uint32_t n)
{
    const std::uint32_t front = n / 10000;
    return fourDigits(front) | (fourDigits(n - front * 10000) << 32);
}

// The last `count` (1 to 8) digits of n, zeros in front, in the first
// `count` bytes of a word: four from the table where they are enough.
std::uint64_t lastDigits(std::uint32_t n, int count)
{
    return count <= 4 ? fourDigits(n) >> (8 * (4 - count)) : eightDigits(n) >> (8 * (8 - count));
}

// The `places` digits of a whole part as its text: the zeros in front of
// its ones digit (byte `places` - 1) become blanks, the last of them the
// minus sign. A negative value has a zero in front to spare.
std::uint64_t blankZeros(std::uint64_t digits, int places, bool negative)
{
    const int zeros = __builtin_ctzll((digits ^ kZeros) | (1ULL << (8 * (places - 1)))) / 8;
    const std::uint64_t front = (1ULL << (8 * zeros)) - 1;  // the zeros' bytes
    const std::uint64_t minus = negative ? (std::uint64_t{' ' ^ '-'} << (8 * zeros)) >> 8 : 0;
    return digits ^ (front & (kOnes * ('0' ^ ' '))) ^ minus;
}

// Whether n x 10^-decimals fits the fast way's text of `places` characters
// in front of the point: at most eight of them, and one to spare for the
// minus sign.
bool fitsWidth(std::uint64_t n, bool negative, int places, int decimals)
{
    if (places < 1 || places > 8)
        return false;
    if (negative)
        return places >= 2 && n < kPowersOfTen[places + decimals - 1];
    return n < kPowersOfTen[places + decimals];
}

// That text: the whole part, then the point and the decimals' digits.
__attribute__((always_inline)) inline char* writeInWidth(char* at, std::uint64_t n, bool negative,
                                                         int places, int decimals)
{
    const auto whole = static_cast<std::uint32_t>(n / kPowersOfTen[decimals]);  // below 10^8
    const auto fraction = static_cast<std::uint32_t>(n - whole * kPowersOfTen[decimals]);
    storeLittle(at, blankZeros(lastDigits(whole, places), places, negative));  // `places` count
    if (decimals == 0)
        return at + places;
    at[places] = '.';
    storeLittle(at + places + 1, lastDigits(fraction, decimals));  // only `decimals` count
    return at + places + 1 + decimals;
}

}  // namespace

// The fast way takes the values whose scaled product double arithmetic
// rounds exactly and whose text has at most eight places in front of the
// point and eight decimals, and fits the width; the plain way the rest.
char* putFixed(char* at, double value, std::size_t width, int decimals)
{
    const bool negative = std::signbit(value);
    const int places = static_cast<int>(width) - (decimals > 0 ? decimals + 1 : 0);
    std::uint64_t n = 0;
    if (decimals <= 8 && roundsInDoubles(std::fabs(value) * powerOfTen(decimals), n) &&
        fitsWidth(n, negative, places, decimals))
        return writeInWidth(at, n, negative, places, decimals);
    return putFixedPlain(at, value, width, decimals);
}
