// SPDX-License-Identifier: MIT
// Holds powerOneThird and powerOneThirdPlain to the correctly rounded
// q^kOneThird on every argument of two families:
// - motions: every mean motion a field NN.NNNNNNNN can hold, n = k / 10^8
//   for k = 1 to 10^10 - 1 (the division rounds once: k < 2^53 and 1e8 is
//   exact), q = (kSemimajorConstant / n) / n as deriveSizes forms it;
// - cubes: q = m^3 2^(3e) for every odd m with m^3 < 2^53 and every e that
//   keeps q a positive normal double, and the doubles on either side of
//   each, where the cube root has few bits and half-way points come close.
// For each q it counts the mismatches of either function, the arguments the
// fast bounds leave to the precise decision and what that decision does
// with them (keeps s, or takes the neighbour above or below), what the
// precise decision does in the plain twin, and how close q^t comes to a
// half-way point between two doubles. It also prints arguments for the
// power test's table, each confirmed by MPFR.
//
// The correct rounding comes from a long double evaluation whose error is
// bounded (see evaluateLongDouble) wherever that decides, and from MPFR's
// pow at 256 bits or more wherever it does not. The program includes
// power.cpp itself so that it can see what the fast path did.
//
// Build, from the project root, with the flags that decide the bits (no
// fused multiply-adds, no fast-math, no host-specific code), on one line:
// clang-format off
//     g++ -O2 -ffp-contract=off -std=c++17 -o build/check_power tests/reference/check_power.cpp -lmpfr -lgmp -pthread
// clang-format on
// Run; --threads defaults to every core, --first and --last bound k for a
// short trial (k up to 10^8 takes seconds; both families in full about ten
// minutes on 15 cores), the report goes to stdout and a progress line each
// minute to stderr:
//     build/check_power [--threads N] [--family motions|cubes|both] [--first K] [--last K]
#include "../../tool/power.cpp"

#include "../../tool/element_record.hpp"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>
#include <vector>

namespace {

// ------------------------------------------------------------ long double evaluation

// With q = x 2^(3k), x in [1, 8), q^t = 2^k y, y = cbrt(x) e^-delta and
// delta = ln(q) 2^-54 / 3, |delta| < 2^-46.1 (|ln q| < 709.8). Everything
// here is on the scale of y, which lies within 2^-45 of [1, 2].
struct LongDoubleEvaluation {
    int k;
    double nearest;      // the double nearest the evaluation of y
    long double halfUp;  // the half-way points between nearest and its neighbours
    long double halfDown;
    long double aboveUp;    // y - halfUp, within 2^-80 y
    long double aboveDown;  // y - halfDown, likewise
};

// The error of aboveUp and aboveDown, worked out in evaluateLongDouble, is
// below 2^-80 y. The margin the decision trusts is 2^8 above it, and it is
// checked: wherever MPFR is called, and on a sample of the rest, the
// largest error seen is reported beside it.
constexpr long double kLongDoubleMargin = 0x1p-72L;

// x87 long doubles: a 64-bit significand, so one operation rounds to
// within 2^-64 of its result.
static_assert(std::numeric_limits<long double>::digits == 64, "needs x86 extended doubles");

LongDoubleEvaluation evaluateLongDouble(double q)
{
    const int exponent = std::ilogb(q);
    const int k = (exponent >= 0 ? exponent : exponent - 2) / 3;            // floor(exponent / 3)
    const long double x = std::ldexp(static_cast<long double>(q), -3 * k);  // exact, [1, 8)

    // A first cube root with 21 bits, c0 = j 2^-20: cbrtl only has to come
    // within 2^-22 of cbrt(x) (any C library does far better), so c0 is
    // within 2^-20.4 of it. c0^2 (42 bits) and c0^3 (63 bits) are exact,
    // and so is x - c0^3: a multiple of 2^-60 below 3 c0^2 2^-20.4 < 2^-16.
    const long double c0 = std::nearbyint(std::cbrt(x) * 0x1p20L) * 0x1p-20L;
    const long double residual = x - c0 * c0 * c0;

    // c0^3 = x (1 - 3u) with u = residual / (3x), |u| < 2^-20, so
    //     cbrt(x) = c0 (1 - 3u)^(-1/3) = c0 (1 + v),
    //     v = u + 2u^2 + 14/3 u^3 + 35/3 u^4 + 91/3 u^5 ...
    // The terms left out are below 2^-95. u rounds once (3x is exact), 2^-84;
    // the Horner steps add below 2^-83 each: v is within 2^-82.4.
    const long double u = residual / (3.0L * x);
    const long double v = u * (1.0L + u * (2.0L + u * (14.0L / 3.0L + u * (35.0L / 3.0L))));

    // y = c0 (1 + g), g = (1 + v) e^-delta - 1 = v - delta (1 + v) + delta^2 / 2,
    // leaving out v delta^2 / 2 and delta^3 / 6, below 2^-112. logl need only
    // be within 2^-40 of ln q for delta to be within 2^-86; the sums and
    // products add below 2^-83 each: g is within 2^-81.5.
    const long double delta = std::log(static_cast<long double>(q)) * (0x1p-54L / 3.0L);
    const long double g = (v - delta * (1.0L + v)) + delta * delta / 2.0L;

    // c0 g is within 2^-80.5 + 2^-83 of c0 (1 + g) - c0, c0 <= 2. A half-way
    // point mu between doubles near y is a multiple of 2^-54 (y is above
    // 1/2), so c0 - mu, below 2^-19, is exact, and the last sum keeps its
    // sign and rounds within 2^-64 of itself: both gaps are within 2^-80 y.
    const long double step = c0 * g;
    const double nearest = static_cast<double>(c0 + step);
    const double up = std::nextafter(nearest, std::numeric_limits<double>::infinity());
    const double down = std::nextafter(nearest, 0.0);
    const long double halfUp = (static_cast<long double>(nearest) + up) / 2.0L;  // exact
    const long double halfDown = (static_cast<long double>(nearest) + down) / 2.0L;
    return {k, nearest, halfUp, halfDown, (c0 - halfUp) + step, (c0 - halfDown) + step};
}

// Whether the evaluation lies farther than the margin from both half-way
// points, so that it decides the rounding.
bool decides(const LongDoubleEvaluation& e)
{
    const long double margin = kLongDoubleMargin * e.nearest;
    return std::fabs(e.aboveUp) > margin && std::fabs(e.aboveDown) > margin;
}

// The correctly rounded q^t where the evaluation decides it.
double roundedOf(const LongDoubleEvaluation& e)
{
    double y = e.nearest;
    if (e.aboveUp > 0.0L)
        y = std::nextafter(y, std::numeric_limits<double>::infinity());
    else if (e.aboveDown < 0.0L)
        y = std::nextafter(y, 0.0);
    return std::ldexp(y, e.k);  // exact: 2^k y is normal
}

// |y - mu| / y for the nearer half-way point.
long double distanceOf(const LongDoubleEvaluation& e)
{
    return std::min(std::fabs(e.aboveUp), std::fabs(e.aboveDown)) / e.nearest;
}

// ------------------------------------------------------------ MPFR

struct MpfrPower {
    double rounded;         // q^t correctly rounded
    long double distance;   // |y - mu| / y for the nearest half-way point mu
    long double aboveDown;  // q^t 2^-k less a given point, for the long double check
    long double fastError;  // (s + w - q^t) / q^t for a given s + w
};

constexpr mpfr_prec_t kMpfrBits = 256;

// q^t from mpfr_pow at `bits` bits, within 2^-bits of itself; then rounded
// to a double, which is correct when q^t lies farther than that from every
// half-way point. Closer than 2^-(bits - 8), it goes again with four times
// the bits (q^t is irrational for every q but 1, so this ends). `point` is
// on the scale of y = q^t 2^-k, s and w on that of q^t.
MpfrPower powerByMpfr(double q, int k, long double point, double s, double w)
{
    for (mpfr_prec_t bits = kMpfrBits;; bits *= 4) {
        mpfr_t base;
        mpfr_t exponent;
        mpfr_t power;
        mpfr_t half;
        mpfr_t gap;
        mpfr_inits2(bits, base, exponent, power, half, gap, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_d(base, q, MPFR_RNDN);              // exact
        mpfr_set_d(exponent, kOneThird, MPFR_RNDN);  // exact
        mpfr_pow(power, base, exponent, MPFR_RNDN);
        MpfrPower out{mpfr_get_d(power, MPFR_RNDN), 1.0L, 0.0L, 0.0L};
        const double sides[] = {
            std::nextafter(out.rounded, std::numeric_limits<double>::infinity()),
            std::nextafter(out.rounded, 0.0)};
        for (const double neighbour : sides) {
            mpfr_set_d(half, out.rounded, MPFR_RNDN);
            mpfr_add_d(half, half, neighbour, MPFR_RNDN);  // exact: at most 55 bits
            mpfr_div_2ui(half, half, 1, MPFR_RNDN);
            mpfr_sub(gap, power, half, MPFR_RNDN);
            mpfr_div(gap, gap, power, MPFR_RNDN);
            out.distance = std::min(out.distance, std::fabs(mpfr_get_ld(gap, MPFR_RNDN)));
        }
        mpfr_mul_2si(half, power, -k, MPFR_RNDN);
        mpfr_set_ld(gap, point, MPFR_RNDN);  // exact
        mpfr_sub(gap, half, gap, MPFR_RNDN);
        out.aboveDown = mpfr_get_ld(gap, MPFR_RNDN);
        mpfr_set_d(gap, s, MPFR_RNDN);
        mpfr_add_d(gap, gap, w, MPFR_RNDN);
        mpfr_sub(gap, gap, power, MPFR_RNDN);
        mpfr_div(gap, gap, power, MPFR_RNDN);
        out.fastError = mpfr_get_ld(gap, MPFR_RNDN);
        mpfr_clears(base, exponent, power, half, gap, static_cast<mpfr_ptr>(nullptr));
        if (out.distance > std::ldexp(1.0L, -static_cast<int>(bits - 8)))
            return out;
    }
}

// ------------------------------------------------------------ the tally

// What the precise decision does with s, the double nearest s + w.
enum Outcome { kNeighbourAbove, kNeighbourBelow, kKeepsS, kOutcomes };

const char* const kOutcomeNames[kOutcomes] = {"neighbour above s", "neighbour below s", "keeps s"};

constexpr std::size_t kKeptMismatches = 8;  // mismatches and examples: the first few, by index
constexpr int kMaxAnchors = 4;              // examples: the first of each outcome past each

struct Found {
    std::uint64_t index;
    double q;
    double got;
    double correct;
};

struct Example {
    std::uint64_t index;  // kNoIndex while none was found
    double q;
};

constexpr std::uint64_t kNoIndex = std::numeric_limits<std::uint64_t>::max();

struct Tally {
    std::uint64_t arguments = 0;
    std::uint64_t fastMismatches = 0;
    std::uint64_t plainMismatches = 0;
    std::vector<Found> firstFast;
    std::vector<Found> firstPlain;
    std::uint64_t byMpfr = 0;
    std::uint64_t longDoubleWrong = 0;  // decided by the long double, and MPFR differs
    std::uint64_t leftToDecide = 0;
    std::uint64_t left[kOutcomes] = {};
    std::uint64_t plain[kOutcomes] = {};
    long double nearestDistance = 1.0L;
    double nearestQ = 0.0;
    std::uint64_t nearestIndex = kNoIndex;
    std::uint64_t sampled = 0;                // compared with MPFR though decided
    long double worstLongDoubleError = 0.0L;  // relative, over every MPFR comparison
    long double fastErrorLow = 0.0L;          // the fast evaluation's, likewise, signed
    long double fastErrorHigh = 0.0L;
    Example examples[kOutcomes][kMaxAnchors];
    std::vector<Found> firstOfOutcome[kOutcomes];  // for outcomes too rare to be near an anchor

    Tally()
    {
        for (auto& row : examples)
            for (Example& e : row)
                e = {kNoIndex, 0.0};
    }
};

// How a family numbers its arguments, and where its examples start.
struct Family {
    const char* name;
    std::uint64_t sampleEvery;  // one argument in this many goes to MPFR even when decided
    int anchorCount;
    std::uint64_t anchors[kMaxAnchors];  // indices: an example is the first at or past one
};

void keepFirst(std::vector<Found>& found, const Found& f)
{
    found.push_back(f);
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.index < b.index; });
    if (found.size() > kKeptMismatches)
        found.pop_back();
}

Outcome outcomeOf(double result, double s)
{
    return result > s ? kNeighbourAbove : result < s ? kNeighbourBelow : kKeepsS;
}

// One argument, through both functions and the reference.
void checkArgument(double q, std::uint64_t index, const Family& family, Tally& tally)
{
    const double fast = powerOneThird(q);
    const double plain = powerOneThirdPlain(q);

    // What powerOneThird did, step for step: the same approximation and the
    // same test of its bounds. decide() only ever returns s or a neighbour,
    // so comparing the result with s (scaled, exactly) tells which.
    const Parts parts = partsOf(q);
    const Approximation y = approximate(parts.m, parts.r, parts.exponent);
    const double bound = kFastError * y.s;
    const bool leftToDecide = y.s + (y.w - bound) != y.s + (y.w + bound);
    const double s = std::ldexp(y.s, parts.k);
    ++tally.plain[outcomeOf(plain, s)];

    const LongDoubleEvaluation e = evaluateLongDouble(q);
    double correct = 0.0;
    long double distance = 0.0L;
    const bool decided = decides(e);
    if (decided && index % family.sampleEvery != 0) {
        correct = roundedOf(e);
        distance = distanceOf(e);
    } else {
        const MpfrPower exact = powerByMpfr(q, e.k, e.halfDown, s, std::ldexp(y.w, parts.k));
        tally.fastErrorLow = std::min(tally.fastErrorLow, exact.fastError);
        tally.fastErrorHigh = std::max(tally.fastErrorHigh, exact.fastError);
        correct = exact.rounded;
        distance = exact.distance;
        const long double error = std::fabs(e.aboveDown - exact.aboveDown) / e.nearest;
        tally.worstLongDoubleError = std::max(tally.worstLongDoubleError, error);
        if (decided) {
            ++tally.sampled;
            if (roundedOf(e) != exact.rounded)
                ++tally.longDoubleWrong;
        } else {
            ++tally.byMpfr;
        }
    }

    ++tally.arguments;
    if (fast != correct) {
        ++tally.fastMismatches;
        keepFirst(tally.firstFast, {index, q, fast, correct});
    }
    if (plain != correct) {
        ++tally.plainMismatches;
        keepFirst(tally.firstPlain, {index, q, plain, correct});
    }
    if (distance < tally.nearestDistance ||
        (distance == tally.nearestDistance && index < tally.nearestIndex)) {
        tally.nearestDistance = distance;
        tally.nearestQ = q;
        tally.nearestIndex = index;
    }
    if (leftToDecide) {
        ++tally.leftToDecide;
        const Outcome outcome = outcomeOf(fast, s);
        ++tally.left[outcome];
        if (tally.firstOfOutcome[outcome].size() < kKeptMismatches ||
            index < tally.firstOfOutcome[outcome].back().index)
            keepFirst(tally.firstOfOutcome[outcome], {index, q, fast, s});
        for (int a = 0; a < family.anchorCount; ++a) {
            Example& example = tally.examples[outcome][a];
            if (index >= family.anchors[a] && index < example.index)
                example = {index, q};
        }
    }
}

void merge(Tally& into, const Tally& from)
{
    into.arguments += from.arguments;
    into.fastMismatches += from.fastMismatches;
    into.plainMismatches += from.plainMismatches;
    for (const Found& f : from.firstFast)
        keepFirst(into.firstFast, f);
    for (const Found& f : from.firstPlain)
        keepFirst(into.firstPlain, f);
    into.byMpfr += from.byMpfr;
    into.longDoubleWrong += from.longDoubleWrong;
    into.leftToDecide += from.leftToDecide;
    for (int o = 0; o < kOutcomes; ++o) {
        into.left[o] += from.left[o];
        into.plain[o] += from.plain[o];
        for (int a = 0; a < kMaxAnchors; ++a)
            if (from.examples[o][a].index < into.examples[o][a].index)
                into.examples[o][a] = from.examples[o][a];
        for (const Found& f : from.firstOfOutcome[o])
            keepFirst(into.firstOfOutcome[o], f);
    }
    if (from.nearestDistance < into.nearestDistance ||
        (from.nearestDistance == into.nearestDistance && from.nearestIndex < into.nearestIndex)) {
        into.nearestDistance = from.nearestDistance;
        into.nearestQ = from.nearestQ;
        into.nearestIndex = from.nearestIndex;
    }
    into.sampled += from.sampled;
    into.worstLongDoubleError = std::max(into.worstLongDoubleError, from.worstLongDoubleError);
    into.fastErrorLow = std::min(into.fastErrorLow, from.fastErrorLow);
    into.fastErrorHigh = std::max(into.fastErrorHigh, from.fastErrorHigh);
}

// ------------------------------------------------------------ the families

// Work is handed out in chunks through one counter, so that threads that
// finish early take more.
struct Work {
    std::atomic<std::uint64_t> nextChunk{0};
    std::atomic<std::uint64_t> done{0};  // arguments or cube roots, for the progress line
    std::atomic<int> running{0};
};

constexpr std::uint64_t kMotionChunk = 1 << 20;    // mean motions per chunk
constexpr std::uint64_t kMotionScale = 100000000;  // k / 10^8 revolutions per day

void checkMotions(std::uint64_t first, std::uint64_t last, const Family& family, Work& work,
                  Tally& tally)
{
    for (;;) {
        const std::uint64_t start = first + work.nextChunk.fetch_add(1) * kMotionChunk;
        if (start > last)
            break;
        const std::uint64_t end = std::min(last, start + kMotionChunk - 1);
        for (std::uint64_t k = start; k <= end; ++k) {
            const double n = static_cast<double>(k) / 1e8;  // correctly rounded: k < 2^53
            const double q = (kSemimajorConstant / n) / n;
            checkArgument(q, k, family, tally);
        }
        work.done.fetch_add(end - start + 1);
    }
}

// Odd m with m^3 < 2^53: m = 2i + 1 for i up to lastCubeIndex().
constexpr std::uint64_t kCubeLimit = 1ULL << 53;
constexpr std::uint64_t kCubeChunk = 64;  // values of m per chunk

std::uint64_t lastCubeIndex()
{
    std::uint64_t i = 0;
    while ((2 * i + 3) * (2 * i + 3) * (2 * i + 3) < kCubeLimit)
        ++i;
    return i;
}

// The index of an argument of the cubes: m, then e, then below, at, above.
std::uint64_t cubeIndex(std::uint64_t m, int e, int side)
{
    return ((m / 2) * 1024 + static_cast<std::uint64_t>(e + 512)) * 3 + static_cast<unsigned>(side);
}

void checkCubes(const Family& family, Work& work, Tally& tally)
{
    const std::uint64_t lastIndex = lastCubeIndex();
    for (;;) {
        const std::uint64_t start = work.nextChunk.fetch_add(1) * kCubeChunk;
        if (start > lastIndex)
            break;
        const std::uint64_t end = std::min(lastIndex, start + kCubeChunk - 1);
        for (std::uint64_t i = start; i <= end; ++i) {
            const std::uint64_t m = 2 * i + 1;
            const double cube = static_cast<double>(m * m * m);  // exact: below 2^53
            const int top = std::ilogb(cube);
            // q = cube 2^(3e) is normal for -1022 <= top + 3e <= 1023.
            const int eLow = -((top + 1022) / 3);  // ceil((-1022 - top) / 3), top + 1022 >= 0
            const int eHigh = (1023 - top) / 3;    // floor: 1023 - top > 0
            for (int e = eLow; e <= eHigh; ++e) {
                const double q = std::ldexp(cube, 3 * e);
                const double sides[] = {std::nextafter(q, 0.0), q,
                                        std::nextafter(q, std::numeric_limits<double>::infinity())};
                for (int side = 0; side < 3; ++side)
                    if (std::isnormal(sides[side]))
                        checkArgument(sides[side], cubeIndex(m, e, side), family, tally);
            }
        }
        work.done.fetch_add(end - start + 1);
    }
}

// ------------------------------------------------------------ the run

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void printFound(const char* what, std::uint64_t count, const std::vector<Found>& found)
{
    std::printf("  %-34s %" PRIu64 "\n", what, count);
    for (const Found& f : found)
        std::printf("      q = %a: gives %a, correct %a\n", f.q, f.got, f.correct);
}

void printOutcomes(const char* what, std::uint64_t total, const std::uint64_t (&counts)[kOutcomes])
{
    std::printf("  %-34s %" PRIu64 " (", what, total);
    for (int o = 0; o < kOutcomes; ++o)
        std::printf("%s%s %" PRIu64, o == 0 ? "" : ", ", kOutcomeNames[o], counts[o]);
    std::printf(")\n");
}

void printLog2(long double value)
{
    if (value <= 0.0L)
        std::printf("0");
    else
        std::printf("2^%.2f", static_cast<double>(std::log2(value)));
}

void report(const Family& family, const char* range, const Tally& t, double wall, double cpu,
            bool motions)
{
    std::printf("\nfamily %s: %s\n", family.name, range);
    std::printf("  %-34s %" PRIu64 "\n", "arguments", t.arguments);
    printFound("powerOneThird mismatches", t.fastMismatches, t.firstFast);
    printFound("powerOneThirdPlain mismatches", t.plainMismatches, t.firstPlain);
    std::printf("  %-34s %" PRIu64 "\n", "left to MPFR by the long double", t.byMpfr);
    std::printf("  %-34s %" PRIu64 " (long double rounding wrong: %" PRIu64 ")\n",
                "decided, sampled against MPFR", t.sampled, t.longDoubleWrong);
    std::printf("  %-34s ", "largest long double error seen");
    printLog2(t.worstLongDoubleError);
    std::printf(" (margin ");
    printLog2(kLongDoubleMargin);
    std::printf(", over %" PRIu64 " comparisons)\n", t.byMpfr + t.sampled);
    std::printf("  %-34s from -", "fast evaluation's error seen");
    printLog2(-t.fastErrorLow);
    std::printf(" to +");
    printLog2(t.fastErrorHigh);
    std::printf(" (relative, bound 2^-70)\n");
    printOutcomes("fast path left to decide()", t.leftToDecide, t.left);
    printOutcomes("plain twin's decide()", t.arguments, t.plain);
    std::printf("  %-34s ", "nearest to a half-way point");
    printLog2(t.nearestDistance);
    std::printf(" at q = %a", t.nearestQ);
    if (motions)
        std::printf(" (n = %" PRIu64 ".%08" PRIu64 ")", t.nearestIndex / kMotionScale,
                    t.nearestIndex % kMotionScale);
    std::printf("\n  %-34s %.1f s wall, %.1f s CPU\n", "time", wall, cpu);
    std::fflush(stdout);
}

// Runs one family over all threads, with a progress line on stderr each minute.
template <typename Body>
Tally runFamily(const char* name, unsigned threads, std::uint64_t units, Body body, double& wall,
                double& cpu)
{
    Work work;
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    work.running = static_cast<int>(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([&work, &tallies, &body, i]() {
            body(work, tallies[i]);
            mpfr_free_cache();
            --work.running;
        });
    for (int second = 1; work.running > 0; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (second % 60 == 0)
            std::fprintf(stderr, "%s: %.2f%% after %d s\n", name,
                         100.0 * static_cast<double>(work.done) / static_cast<double>(units),
                         second);
    }
    for (std::thread& worker : workers)
        worker.join();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cpu = cpuSeconds() - cpuStart;
    Tally total;
    for (const Tally& t : tallies)
        merge(total, t);
    return total;
}

// An example row for the power test, after MPFR confirms it.
void printExample(double q, Outcome outcome, const char* where)
{
    const int k = evaluateLongDouble(q).k;
    const MpfrPower exact = powerByMpfr(q, k, 0.0L, 0.0, 0.0);
    const bool agree = powerOneThird(q) == exact.rounded && powerOneThirdPlain(q) == exact.rounded;
    std::printf("    {%a, %a},  // %s; %s; 2^%.1f from a half-way point%s\n", q, exact.rounded,
                kOutcomeNames[outcome], where, static_cast<double>(std::log2(exact.distance)),
                agree ? "" : "; powerOneThird differs");
}

// For each outcome, the first example past each anchor; where fewer differ
// (an outcome rarer than the anchors are apart), the first ones of all.
void printExamples(const Tally& t, const Family& family, bool motions)
{
    for (int o = 0; o < kOutcomes; ++o) {
        std::vector<Example> rows;
        const auto add = [&rows](const Example& e) {
            for (const Example& row : rows)
                if (row.index == e.index)
                    return;
            rows.push_back(e);
        };
        for (int a = 0; a < family.anchorCount; ++a)
            if (t.examples[o][a].index != kNoIndex)
                add(t.examples[o][a]);
        for (const Found& f : t.firstOfOutcome[o])
            if (rows.size() < static_cast<std::size_t>(family.anchorCount))
                add({f.index, f.q});
        for (const Example& e : rows) {
            char where[64];
            if (motions)
                std::snprintf(where, sizeof where, "n = %" PRIu64 ".%08" PRIu64,
                              e.index / kMotionScale, e.index % kMotionScale);
            else
                std::snprintf(where, sizeof where, "m = %" PRIu64 ", e = %d, %s",
                              (e.index / 3 / 1024) * 2 + 1,
                              static_cast<int>((e.index / 3) % 1024) - 512,
                              e.index % 3 == 0   ? "below"
                              : e.index % 3 == 1 ? "at"
                                                 : "above");
            printExample(e.q, static_cast<Outcome>(o), where);
        }
    }
}

bool readNumber(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

int usage()
{
    std::fprintf(stderr, "usage: check_power [--threads N] [--family motions|cubes|both] "
                         "[--first K] [--last K]   (1 <= K <= 9999999999)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::uint64_t first = 1;
    std::uint64_t last = 9999999999ULL;  // the largest NN.NNNNNNNN, times 10^8
    bool motions = true;
    bool cubes = true;
    for (int i = 1; i < argc; ++i) {
        std::uint64_t value = 0;
        if (i + 1 >= argc)
            return usage();
        const char* option = argv[i];
        const char* text = argv[++i];
        if (std::strcmp(option, "--family") == 0) {
            motions = std::strcmp(text, "motions") == 0 || std::strcmp(text, "both") == 0;
            cubes = std::strcmp(text, "cubes") == 0 || std::strcmp(text, "both") == 0;
            if (!motions && !cubes)
                return usage();
        } else if (!readNumber(text, value)) {
            return usage();
        } else if (std::strcmp(option, "--threads") == 0 && value >= 1 && value <= 1024) {
            threads = static_cast<unsigned>(value);
        } else if (std::strcmp(option, "--first") == 0 && value >= 1 && value <= 9999999999ULL) {
            first = value;
        } else if (std::strcmp(option, "--last") == 0 && value >= 1 && value <= 9999999999ULL) {
            last = value;
        } else {
            return usage();
        }
    }
    if (first > last)
        return usage();

    std::printf("q^kOneThird, powerOneThird and powerOneThirdPlain against MPFR %s\n",
                mpfr_get_version());
    std::printf("threads: %u; long double margin ", threads);
    printLog2(kLongDoubleMargin);
    std::printf(" (error bound 2^-80); MPFR at %d bits and up\n", static_cast<int>(kMpfrBits));
    std::fflush(stdout);

    // Examples from orbits as they are: near geostationary, twelve-hour,
    // low and station-like mean motions.
    const Family motionFamily = {
        "motions", 16411, 4, {100270000, 200000000, 1400000000, 1550000000}};
    const Family cubeFamily = {"cubes", 4099, 2, {0, cubeIndex(100001, -512, 0)}};
    Tally motionTally;
    Tally cubeTally;

    if (motions) {
        double wall = 0.0;
        double cpu = 0.0;
        const auto body = [first, last, &motionFamily](Work& work, Tally& tally) {
            checkMotions(first, last, motionFamily, work, tally);
        };
        motionTally = runFamily("motions", threads, last - first + 1, body, wall, cpu);
        char range[128];
        std::snprintf(range, sizeof range,
                      "n = k / 10^8 for k = %" PRIu64 " to %" PRIu64 ", q = (7.5369793e13 / n) / n",
                      first, last);
        report(motionFamily, range, motionTally, wall, cpu, true);
    }
    if (cubes) {
        double wall = 0.0;
        double cpu = 0.0;
        const auto body = [&cubeFamily](Work& work, Tally& tally) {
            checkCubes(cubeFamily, work, tally);
        };
        cubeTally = runFamily("cubes", threads, lastCubeIndex() + 1, body, wall, cpu);
        char range[160];
        std::snprintf(range, sizeof range,
                      "q = m^3 2^(3e), odd m from 1 to %" PRIu64
                      ", every normal q, and its two neighbours",
                      2 * lastCubeIndex() + 1);
        report(cubeFamily, range, cubeTally, wall, cpu, false);
    }

    std::printf("\nexamples for the power test, where powerOneThird leaves the rounding to "
                "decide() (results from MPFR):\n");
    if (motions)
        printExamples(motionTally, motionFamily, true);
    if (cubes)
        printExamples(cubeTally, cubeFamily, false);
    mpfr_free_cache();
    return 0;
}
