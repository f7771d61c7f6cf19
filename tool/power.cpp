// SPDX-License-Identifier: MIT
// q^t for t = kOneThird = 1/3 - 2^-54/3, correctly rounded.
//
// With q = x 2^(3k), x in [1, 8):
//     q^t = 2^k cbrt(x) e^-delta,   delta = ln(q) 2^-54 / 3,   |delta| < 2^-46,
// and the scaling by 2^k is exact, so everything below works on
// y = cbrt(x) e^-delta, which lies within 2^-45 of [1, 2).
//
// The fast evaluation gives y as s + w (s = RN(s + w)) with a relative error
// below 2^-70 (the bound is worked out beside each step), and rounds it at
// once unless y may lie within 2^-67 of a half-way point between two
// doubles. The precise decision settles those: it tests on which side of
// that half-way point y lies, from an exact integer for x - mu^3 and a
// double-double ln q. q^t is never a half-way point itself (it is
// irrational for every double q but 1), so a side always exists; the test
// decides whenever y lies farther than about 2^-140 from the half-way point.
//
// What that rests on. For every quotient a report can hold from a mean
// motion of the usual shape, NN.NNNNNNNN (n = k / 10^8 for every k from 1
// to 10^10 - 1, q = (kSemimajorConstant / n) / n), it is checked: the
// program tests/reference/check_power.cpp held powerOneThird and
// powerOneThirdPlain to MPFR's correctly rounded q^t on all of them, and on
// the family where half-way points come closest by construction (q = m^3
// 2^(3e) for every odd m with m^3 < 2^53 and every e that keeps q normal,
// and the doubles on either side of each: 212,849,472 arguments). Neither
// gave one result wrong. The nearest any of them came to a half-way point
// was 2^-85.2 (n = 73.40793616), 55 bits clear of 2^-140; the fast bounds
// left 1 quotient in 11,700 to the precise decision, which took the
// neighbour of s for 1,563 of the 10^10 and 33 of the family. The run took
// 839 s on 15 cores (12,100 CPU seconds). For other arguments it rests on an
// expectation: over all 2^62 positive normal doubles, values as good as
// random would come about 2^-116 close at the nearest.
//
// Everything is IEEE addition, subtraction, multiplication and division of
// doubles, and integers: the same bits on every host that evaluates doubles
// as doubles and contracts nothing into fused multiply-adds. Where doubles
// are evaluated wider (the x87 unit of 32-bit x86 without SSE2) the exact
// two-sum and two-product steps are not exact, the bounds do not hold, and
// a result may be one unit off; the build computes in SSE2 there.
#include "power.hpp"

#include "numbers.hpp"

#include <array>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 2^e for a normal power of two.
double powerOfTwo(int e) { return fromBits(static_cast<std::uint64_t>(e + 1023) << 52); }

// ------------------------------------------------------------ the table
// 128 points m_i = 1 + (i + 1/2) / 128 splitting [1, 2), with 1 / m_i,
// cbrt(m_i) and ln(m_i). Worked out by the compiler in doubles: their last
// bits do not matter (a few units of error in any of them change the
// bounds below by less than 2^-50 of a term), only that they are the same
// on every host, which constant evaluation is.

constexpr int kTableBits = 7;
constexpr int kTableSize = 1 << kTableBits;

constexpr double cubeRootNear(double a)  // a in [1, 2): Newton from 1
{
    double c = 1.0;
    for (int i = 0; i < 8; ++i)
        c -= (c * c * c - a) / (3.0 * c * c);
    return c;
}

constexpr double logNear(double a)  // a in [1, 2): 2 atanh((a - 1) / (a + 1))
{
    const double s = (a - 1.0) / (a + 1.0);
    double term = s;
    double sum = 0.0;
    for (int j = 0; j < 40; ++j) {
        sum += term / (2 * j + 1);
        term *= s * s;
    }
    return 2.0 * sum;
}

struct TablePoint {
    double point;
    double inverse;
    double cubeRoot;
    double log;
};

constexpr std::array<TablePoint, kTableSize> makeTable()
{
    std::array<TablePoint, kTableSize> table{};
    for (int i = 0; i < kTableSize; ++i) {
        const double point = 1.0 + (i + 0.5) / kTableSize;
        table[static_cast<std::size_t>(i)] = {point, 1.0 / point, cubeRootNear(point),
                                              logNear(point)};
    }
    return table;
}

constexpr std::array<TablePoint, kTableSize> kTable = makeTable();

// cbrt(2^r) for r = 0, 1, 2 to 20 digits, compiled to the doubles nearest
// them (cbrt 2 = 1.25992104989487316476..., cbrt 4 = 1.58740105196819947475...).
constexpr double kCubeRootsOfTwo[] = {1.0, 1.2599210498948731648, 1.5874010519681994748};
constexpr double kLog2 = 0.69314718055994530942;  // ln 2 = 0.693147180559945309417...

// ------------------------------------------------------------ exact steps
// Error-free transformations of doubles (no overflow in this range).

struct DoubleDouble {
    double hi;
    double lo;  // |lo| <= ulp(hi) / 2, or about that
};

// a + b exactly, for |a| >= |b| or a == 0.
DoubleDouble fastTwoSum(double a, double b)
{
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// a + b exactly, for any a and b.
DoubleDouble twoSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a as two halves of at most 26 bits each, whose product terms are exact.
DoubleDouble split(double a)
{
    const double scaled = a * 134217729.0;  // 2^27 + 1
    const double high = scaled - (scaled - a);
    return {high, a - high};
}

// a x b exactly.
DoubleDouble twoProduct(double a, double b)
{
    const double product = a * b;
    const DoubleDouble x = split(a);
    const DoubleDouble y = split(b);
    return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// ------------------------------------------------------------ fast evaluation

// y = cbrt(x) e^-delta as s + w, for q = m 2^exponent with m in [1, 2).
struct Approximation {
    double s;  // the double nearest s + w
    double w;
};

Approximation approximate(double m, int r, int exponent)
{
    // The steps below wait for each other from the table's point to the
    // result; what does not (z^2, 1 / (3x), c0 delta) is worked out beside
    // them, and the series in two halves, not nested.
    //
    // A first cube root of x = m 2^r: cbrt(m_i) (1 + z)^(1/3) with
    // z = m / m_i - 1, |z| <= 2^-8, by the series to z^3 (the rest is below
    // 10/243 z^4 < 2^-36), times cbrt(2^r); then rounded to 26 bits, c0, so
    // that its square is exact and its cube splits into two exact products.
    // c0 is within 2^-25.9 of cbrt(x).
    const auto index =
        static_cast<std::size_t>((bitsOf(m) >> (52 - kTableBits)) & (kTableSize - 1));
    const TablePoint& near = kTable[index];
    const double z = (m - near.point) * near.inverse;  // m - m_i is exact
    const double series = (1.0 + z * (1.0 / 3)) + (z * z) * (-1.0 / 9 + z * (5.0 / 81));
    const double x = m * powerOfTwo(r);  // exact
    const double inverseOf3x = 1.0 / (3.0 * x);
    const double first = near.cubeRoot * kCubeRootsOfTwo[r] * series;
    const double c0 = (first + 0x1p27) - 0x1p27;  // to a multiple of 2^-25: first is in [1, 2)

    // The residual x - c0^3, exactly but for its last rounding: c0^2, a
    // multiple of 2^-50 below 4, has 52 bits; its part to a multiple of
    // 2^-24 (26 bits) and the rest (25) times c0 are exact, and x less the
    // first of them is exact (the two lie within a factor of 2). With
    // u = residual / (3x), |u| < 2^-25.9 and, through four roundings, within
    // 2^-51 of itself, c0^3 = x (1 - 3u), so
    //     cbrt(x) = c0 (1 - 3u)^(-1/3) = c0 (1 + u + 2u^2 + 14/3 u^3 ...).
    const double squareHigh = (c0 * c0 + 0x1p28) - 0x1p28;
    const double residual = (x - squareHigh * c0) - (c0 * c0 - squareHigh) * c0;
    const double u = residual * inverseOf3x;

    // delta = ln(q) 2^-54 / 3, where ln(q) = exponent ln 2 + ln(m_i) + z
    // is within z^2 / 2 + 2^-43 < 2^-16.9 of itself: delta is within 2^-72.5.
    const double logQ = exponent * kLog2 + near.log + z;
    const double delta = logQ * (0x1p-54 / 3);

    // y = c0 (1 + u + 2u^2)(1 - delta) = c0 + t, leaving out 14/3 u^3 <
    // 2^-72.8, u delta < 2^-71.9 and delta^2 / 2 < 2^-93; t, below 2^-25 c0,
    // comes within 2^-76.8 of c0 through its roundings, and u's error
    // moves it by less than 2^-76.9 c0. In all, with delta's error,
    // |s + w - y| < 2^-70 y.
    const double t = (c0 * u) * (1.0 + 2.0 * u) - c0 * delta;
    const DoubleDouble sum = fastTwoSum(c0, t);
    return {sum.hi, sum.lo};
}

// 2^-67: the bound the fast rounding trusts, 2^3 above the error's. It
// leaves about one q in 10,000 to the precise decision (1,815 of 2 x 10^7
// random ones).
constexpr double kFastError = 0x1p-67;

// The parts of q: q = m 2^exponent, m in [1, 2), and exponent = 3k + r.
struct Parts {
    double m;
    int exponent;
    int k;
    int r;
};

Parts partsOf(double q)
{
    const std::uint64_t bits = bitsOf(q);
    const int exponent = static_cast<int>(bits >> 52) - 1023;
    const double m = fromBits((bits & ((1ULL << 52) - 1)) | (1023ULL << 52));
    const int k = exponent >= 0 ? exponent / 3 : -((2 - exponent) / 3);  // floor
    return {m, exponent, k, exponent - 3 * k};
}

// ------------------------------------------------------------ precise decision

// A double-double product and sum, each within 2^-104 of the exact result
// of their operands.
DoubleDouble multiply(const DoubleDouble& a, const DoubleDouble& b)
{
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble add(const DoubleDouble& a, const DoubleDouble& b)
{
    const DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    const DoubleDouble u = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(u.hi, u.lo + t.lo);
}

// a / b within 2^-103: a first quotient, corrected by that of what it leaves.
DoubleDouble divide(const DoubleDouble& a, const DoubleDouble& b)
{
    const double first = a.hi / b.hi;
    const DoubleDouble back = multiply({first, 0.0}, b);
    const DoubleDouble rest = add(a, {-back.hi, -back.lo});
    return fastTwoSum(first, rest.hi / b.hi);
}

// a x 2^e for a factor 2^e: exact.
DoubleDouble timesPowerOfTwo(const DoubleDouble& a, double factor)
{
    return {a.hi * factor, a.lo * factor};
}

// ln 2 = 0.693147180559945309417232121458176568075500134360255254120680...
// in three parts: the first of 42 bits and the second of 40, so that their
// products with an exponent below 2^11 are exact, and the third the double
// nearest the rest. Their sum lies within 2^-140 of ln 2.
constexpr double kLog2High = 0x1.62e42fefa38p-1;
constexpr double kLog2Middle = 0x1.ef35793c76p-45;
constexpr double kLog2Low = 0x1.cc01f97b57a08p-87;

// The double nearest sqrt 2 = 1.41421356237309504880..., which lies a hair
// above it.
constexpr double kSquareRootOfTwo = 0x1.6a09e667f3bcdp+0;

// ln q within 2^-100 of itself: exponent ln 2 + ln m, m moved to
// [1/sqrt 2, sqrt 2) so that |ln m| < (ln 2) / 2 and the sum cannot cancel,
// and ln m = 2 atanh(u), u = (m - 1) / (m + 1), |u| < 0.1716, by its series
// to u^43 (the rest is below 2^-108 of the sum).
DoubleDouble logPrecise(double q)
{
    const Parts parts = partsOf(q);
    double m = parts.m;
    int exponent = parts.exponent;
    if (m > kSquareRootOfTwo) {
        m *= 0.5;
        ++exponent;
    }
    const DoubleDouble u = divide({m - 1.0, 0.0}, twoSum(m, 1.0));  // m - 1 is exact
    const DoubleDouble uu = multiply(u, u);
    DoubleDouble series = {1.0 / 43, 0.0};
    for (int j = 20; j >= 0; --j) {
        const DoubleDouble inverse = divide({1.0, 0.0}, {2.0 * j + 1.0, 0.0});
        series = add(multiply(series, uu), inverse);
    }
    const DoubleDouble logM = timesPowerOfTwo(multiply(u, series), 2.0);
    const auto e = static_cast<double>(exponent);
    DoubleDouble log2Part = fastTwoSum(e * kLog2High, e * kLog2Middle);  // both exact
    log2Part = add(log2Part, {e * kLog2Low, 0.0});
    return add(log2Part, logM);
}

// A signed integer of up to 192 bits as a sign and three limbs, least
// significant first.
struct Integer192 {
    bool negative;
    std::uint64_t limbs[3];
};

// The sign and the magnitude of a - b, for two magnitudes.
Integer192 difference(const std::uint64_t (&a)[3], const std::uint64_t (&b)[3])
{
    const bool negative =
        a[2] < b[2] || (a[2] == b[2] && (a[1] < b[1] || (a[1] == b[1] && a[0] < b[0])));
    const std::uint64_t(&big)[3] = negative ? b : a;
    const std::uint64_t(&small)[3] = negative ? a : b;
    Integer192 out{negative, {}};
    std::uint64_t borrow = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t part = big[i] - small[i];
        out.limbs[i] = part - borrow;
        borrow = (big[i] < small[i] || part < borrow) ? 1 : 0;
    }
    return out;
}

// The signed integer as a double-double, within 2^-105 of it.
DoubleDouble toDoubleDouble(const Integer192& n)
{
    std::uint64_t top = 0;
    std::uint64_t next = 0;
    int position = 128;  // the bit at which `top` starts
    if (n.limbs[2] != 0) {
        top = n.limbs[2];
        next = n.limbs[1];
    } else if (n.limbs[1] != 0) {
        top = n.limbs[1];
        next = n.limbs[0];
        position = 64;
    } else {
        top = n.limbs[0];
        position = 0;
    }
    if (top == 0)
        return {0.0, 0.0};
    const int shift = __builtin_clzll(top);
    if (shift > 0) {
        top = (top << shift) | (next >> (64 - shift));
        next <<= shift;
    }
    // The top 53 bits convert exactly; the 11 below them and the next word
    // go into the low part.
    const double high = static_cast<double>(top & ~0x7FFULL);
    const double low = static_cast<double>(top & 0x7FFULL) + static_cast<double>(next) * 0x1p-64;
    const double unit = powerOfTwo(position - shift);
    DoubleDouble out = fastTwoSum(high * unit, low * unit);
    if (n.negative)
        out = {-out.hi, -out.lo};
    return out;
}

// The three limbs of a^3 for a < 2^57.
void cubeOf(std::uint64_t a, std::uint64_t (&out)[3])
{
    const Wide square = multiplyWide(a, a);  // below 2^114
    const Wide low = multiplyWide(square.low, a);
    const Wide high = multiplyWide(square.high, a);
    out[0] = low.low;
    out[1] = low.high + high.low;
    out[2] = high.high + (out[1] < low.high ? 1 : 0);
}

// The integer s x 2^54 for s in [2^-1, 2^2).
std::uint64_t unitsOf2To54(double s)
{
    const std::uint64_t bits = bitsOf(s);
    const int exponent = static_cast<int>(bits >> 52) - 1023;  // -1 to 1
    const std::uint64_t significand = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    return significand << (exponent + 2);
}

// Whether y = cbrt(x) e^-delta lies above mu = muUnits 2^-54, for x in
// [1, 8) and mu a half-way point near y. y > mu exactly when x e^-lambda > mu^3,
// lambda = 3 delta = ln(q) 2^-54, that is when
//     x - mu^3 > x b,   b = 1 - e^-lambda = lambda (1 - lambda/2 + lambda^2/6 ...).
// With x = xUnits 2^-52 the left side is (xUnits 2^110 - muUnits^3) 2^-162,
// an exact integer; b comes within 2^-97 of itself from ln q (2^-100) and its series
// (the terms left out are below 2^-130 of it).
bool liesAbove(double x, std::uint64_t muUnits, double q)
{
    const std::uint64_t fraction = bitsOf(x) & ((1ULL << 52) - 1);
    const int xExponent = static_cast<int>(bitsOf(x) >> 52) - 1023;       // 0 to 2
    const std::uint64_t xUnits = (fraction | (1ULL << 52)) << xExponent;  // x 2^52, below 2^55
    const std::uint64_t shiftedX[3] = {0, xUnits << 46, xUnits >> 18};    // xUnits 2^110
    std::uint64_t cube[3] = {};
    cubeOf(muUnits, cube);
    const DoubleDouble left = toDoubleDouble(difference(shiftedX, cube));

    const DoubleDouble lambda = timesPowerOfTwo(logPrecise(q), 0x1p-54);
    const double factorTail = -0.5 * lambda.hi + lambda.hi * lambda.hi / 6.0;
    const DoubleDouble b = multiply(lambda, twoSum(1.0, factorTail));
    const DoubleDouble right = multiply(b, {static_cast<double>(xUnits) * 0x1p110, 0.0});

    // Both sides are within 2^-96 of themselves; their difference decides
    // unless y lies within about 2^-140 of mu, which no mean motion of the
    // usual shape comes near (see the top of this file). The sign is taken
    // as it comes then.
    const DoubleDouble gap = add(left, {-right.hi, -right.lo});
    return gap.hi > 0.0;
}

// The correctly rounded y for its approximation s + w: s, or its neighbour
// on the side of w when y lies beyond the half-way point between them.
double decide(const Approximation& y, double x, double q)
{
    const bool upward = y.w >= 0.0;
    const double neighbour = fromBits(upward ? bitsOf(y.s) + 1 : bitsOf(y.s) - 1);  // s > 0
    // The half-way point between them has one bit more than a double.
    const std::uint64_t muUnits = (unitsOf2To54(y.s) + unitsOf2To54(neighbour)) / 2;
    return liesAbove(x, muUnits, q) == upward ? neighbour : y.s;
}

}  // namespace

// The fast evaluation's rounding: 112 instructions a power against 3,610
// for the precise decision alone (bench/run.sh, instructions per power, own
// against plain).
double powerOneThird(double q)
{
    assert(q >= DBL_MIN && q <= DBL_MAX);
    const Parts parts = partsOf(q);
    const Approximation y = approximate(parts.m, parts.r, parts.exponent);
    const double bound = kFastError * y.s;
    const double low = y.s + (y.w - bound);
    if (low == y.s + (y.w + bound))
        return low * powerOfTwo(parts.k);
    return decide(y, parts.m * powerOfTwo(parts.r), q) * powerOfTwo(parts.k);
}

double powerOneThirdPlain(double q)
{
    assert(q >= DBL_MIN && q <= DBL_MAX);
    const Parts parts = partsOf(q);
    const Approximation y = approximate(parts.m, parts.r, parts.exponent);
    return decide(y, parts.m * powerOfTwo(parts.r), q) * powerOfTwo(parts.k);
}
