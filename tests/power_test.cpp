// SPDX-License-Identifier: MIT
#include "element_record.hpp"
#include "power.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#if ORBSUM_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

struct PowerCase {
    double q;
    double expected;  // q^kOneThird correctly rounded, from MPFR
};

// clang-format off
// Arguments at which glibc's pow(q, 1.0 / 3.0) is one unit off (the unit it
// gives in the comment): quotients of mean motions of real orbits.
const PowerCase kWhereTheLibraryMisses[] = {
    {0x1.e34d9ce2cea37p+41, 0x1.f63ff947b4f85p+13},  // pow ...86p+13
    {0x1.858a11d8581f8p+37, 0x1.72fb974b68718p+12},  // pow ...17p+12
    {0x1.0b8cc5cb990cp+43,  0x1.4751bb741fc96p+14},  // pow ...95p+14
    {0x1.42644e3088238p+47, 0x1.b6d77f8ba74e9p+15},  // pow ...e8p+15
    {0x1.b837bc27d7ab1p+48, 0x1.32b3919432d05p+16},  // pow ...04p+16
    {0x1.f4af6b566f12fp+53, 0x1.fc3345a34b984p+17},  // pow ...85p+17
    {0x1.ef29e8c247656p+42, 0x1.3ef7048c516ep+14},   // pow ...dfp+14
    {0x1.4520aa556a68ap+54, 0x1.153b97db74cdp+18},   // pow ...cfp+18
};
// Arguments whose power lies so close to a half-way point between two
// doubles that the fast evaluation leaves the rounding to the precise one.
const PowerCase kNearHalfWayPoints[] = {
    {0x1.ca91bd5bf6131p-958, 0x1.ed8816eaeedecp-320},
    {0x1.aa234637165eep-292, 0x1.e19c7d5a4fc2fp-98},
    {0x1.f3acf7043e628p+1010, 0x1.fbdbc4c4ea62dp+336},
    {0x1.e1e16412bfc27p+736, 0x1.8e3e94b7a43fbp+245},
    {0x1.41286baaec654p+673, 0x1.5bdd30452c07ap+224},
    {0x1.7e044f2aaa2c1p+565, 0x1.709445a71c7bp+188},
    {0x1.7264416a9f88bp+310, 0x1.6ccd45c974573p+103},
    {0x1.681e2abd579b9p+94,  0x1.6965b2c12c55fp+31},
};
// Arguments where the fast evaluation's s + w lies on the wrong side of the
// half-way point, so that the precise decision must take the neighbour of
// s, above it or below it; and ones where it must keep s. Quotients of mean
// motions of the usual shape (n in the comment) and of the family m^3 2^3e,
// found by tests/reference/check_power.cpp: the four below s are all that
// the 10^10 mean motions hold.
const PowerCase kWhereTheDecisionTakesTheNeighbour[] = {
    {0x1.10223567d8a5fp+46, 0x1.492d8cf0bd174p+15},  // above s; n = 1.00377792
    {0x1.11d9b4d4a7547p+44, 0x1.9f9bc7f7b6043p+14},  // above s; n = 2.00125319
    {0x1.62a040cf91fa1p+38, 0x1.c50169c09eb75p+12},  // above s; n = 14.06900702
    {0x1.23cde66b1a63bp+38, 0x1.a87fe06d0946ap+12},  // above s; n = 15.50968169
    {0x1.0a6a3c9c94p+608,   0x1.9bcffffffffc8p+202},  // above s; 6589^3 2^570
    {0x1.f8516c0b9d767p-119, 0x1.945500000000bp-40},  // above s; below 103509^3 2^-168
    {0x1.73014f13cd076p+36, 0x1.21b4042962e91p+12},  // below s; n = 27.50988498
    {0x1.e327603af3d4ep+35, 0x1.f632ba21ce5dfp+11},  // below s; n = 34.09188498
    {0x1.3b0f93ba87e49p+35, 0x1.b37d6c3af0d93p+11},  // below s; n = 42.21788777
    {0x1.f90b38edccc24p+33, 0x1.41128a284de3p+11},   // below s; n = 66.68976351
};
const PowerCase kWhereTheDecisionKeepsS[] = {
    {0x1.109e7ed2c69c7p+46, 0x1.495fa24cdd7ep+15},   // n = 1.00288373
    {0x1.123062c7bf8f4p+44, 0x1.9fc79cdad455fp+14},  // n = 2.00001715
    {0x1.6620862c0dd4bp+38, 0x1.c67dcd2e511a6p+12},  // n = 14.00006865
    {0x1.2429bb13fb1bcp+38, 0x1.a8ac636c9044fp+12},  // n = 15.50015748
    {0x1.f4p+1017,          0x1.3ffffffffffb6p+339},  // 5^3 2^1011
    {0x1.c6c9ccad5b7d9p-389, 0x1.86a3000000023p-130},  // above 100003^3 2^-438
};
// Arguments where the cube root's series to z^3 decides the result: a
// third term one unit off gives one unit too much at each. Quotients of the
// mean motions in the comment, and an exact cube.
const PowerCase kWhereTheSeriesThirdTermDecides[] = {
    {0x1.11f4e0082635bp+46, 0x1.49e94b78c069p+15},   // n = 1.00043276
    {0x1.1df08879f9494p+34, 0x1.4ea72ba246186p+11},  // n = 62.67171486
    {0x1.02031d28f74e2p+66, 0x1.00ab41b893964p+22},  // n = 0.00100672
    {0x1.09ed662c6dp+61,    0x1.46a7ffffffffbp+20},  // 1337984^3
};
// The ends of the range, and arguments at and around powers of eight, where
// the cube root is a power of two and the result crosses a binade.
const PowerCase kEdges[] = {
    {1.0,                    1.0},
    {0x1.0000000000001p+0,   1.0},
    {0x1.fffffffffffffp-1,   1.0},
    {8.0,                    2.0},                    // 2 (1 - 0.35 2^-52), nearer 2
    {0x1.0000000000001p+3,   2.0},
    {0x1.fffffffffffffp+2,   0x1.fffffffffffffp+0},
    {0.125,                  0.5},
    {27.0,                   3.0},
    {DBL_MIN,                0x1.428a2f98d72d5p-341},
    {0x1p1023,               0x1.fffffffffff8ap+340},  // 2^341 less 118 units: not the cube root
    {DBL_MAX,                0x1.428a2f98d724p+341},
};
// clang-format on

void expectPowers(const PowerCase* first, const PowerCase* last)
{
    for (const PowerCase* c = first; c != last; ++c) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c->q);
        EXPECT_EQ(powerOneThird(c->q), c->expected);
        EXPECT_EQ(powerOneThirdPlain(c->q), c->expected);
    }
}

TEST(PowerOneThird, RoundsCorrectlyWhereTheLibraryPowDoesNot)
{
    expectPowers(std::begin(kWhereTheLibraryMisses), std::end(kWhereTheLibraryMisses));
}

TEST(PowerOneThird, DecidesNearHalfWayPoints)
{
    expectPowers(std::begin(kNearHalfWayPoints), std::end(kNearHalfWayPoints));
}

TEST(PowerOneThird, TakesTheNeighbourWhereTheFastValueLiesAcrossTheHalf)
{
    expectPowers(std::begin(kWhereTheDecisionTakesTheNeighbour),
                 std::end(kWhereTheDecisionTakesTheNeighbour));
    expectPowers(std::begin(kWhereTheDecisionKeepsS), std::end(kWhereTheDecisionKeepsS));
}

TEST(PowerOneThird, RoundsCorrectlyWhereTheSeriesThirdTermDecides)
{
    expectPowers(std::begin(kWhereTheSeriesThirdTermDecides),
                 std::end(kWhereTheSeriesThirdTermDecides));
}

TEST(PowerOneThird, RoundsCorrectlyAtTheEdges)
{
    expectPowers(std::begin(kEdges), std::end(kEdges));
}

long propertyCases(long byDefault)
{
    const char* count = std::getenv("ORBSUM_PROPERTY_CASES");
    return count != nullptr ? std::atol(count) : byDefault;
}

// A positive normal double with random bits: every binade alike.
double randomNormal(std::mt19937_64& random)
{
    std::uint64_t bits = 0;
    do
        bits = random() & 0x7FFFFFFFFFFFFFFFULL;
    while ((bits >> 52) == 0 || (bits >> 52) == 0x7FF);
    double q = 0.0;
    std::memcpy(&q, &bits, sizeof q);
    return q;
}

// The quotient of a mean motion from 0.05 to 20 revolutions per day, as
// deriveSizes forms it.
double randomQuotient(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> logOfMotion(std::log(0.05), std::log(20.0));
    const double n = std::exp(logOfMotion(random));
    return kSemimajorConstant / n / n;
}

// The fast evaluation and the precise decision agree on every argument: on
// every host, also where MPFR is not there to say which is right.
TEST(PowerOneThird, AgreesWithItsPreciseDecision)
{
    std::mt19937_64 random(1957);
    const long cases = propertyCases(100000);
    for (long i = 0; i < cases; ++i) {
        const double q = i % 2 == 0 ? randomNormal(random) : randomQuotient(random);
        ASSERT_EQ(powerOneThird(q), powerOneThirdPlain(q)) << std::hexfloat << q;
    }
}

#if ORBSUM_HAVE_MPFR
// MPFR's pow rounds correctly at any precision: at 53 bits it gives the
// double nearest q^kOneThird.
class CorrectPower {
public:
    CorrectPower()
    {
        mpfr_inits2(53, base_, exponent_, result_, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_d(exponent_, kOneThird, MPFR_RNDN);  // exact
    }
    ~CorrectPower() { mpfr_clears(base_, exponent_, result_, static_cast<mpfr_ptr>(nullptr)); }
    CorrectPower(const CorrectPower&) = delete;
    CorrectPower& operator=(const CorrectPower&) = delete;

    double of(double q)
    {
        mpfr_set_d(base_, q, MPFR_RNDN);  // exact
        mpfr_pow(result_, base_, exponent_, MPFR_RNDN);
        return mpfr_get_d(result_, MPFR_RNDN);  // exact: result_ has 53 bits
    }

private:
    mpfr_t base_;
    mpfr_t exponent_;
    mpfr_t result_;
};

// `cases` arguments drawn by `draw` from a seeded generator.
void expectMpfrResults(std::uint64_t seed, double (*draw)(std::mt19937_64&), long cases)
{
    CorrectPower correct;
    std::mt19937_64 random(seed);
    for (long i = 0; i < cases; ++i) {
        const double q = draw(random);
        ASSERT_EQ(powerOneThird(q), correct.of(q)) << std::hexfloat << q;
    }
}

TEST(PowerOneThird, MatchesMpfrOnEveryBinade)
{
    expectMpfrResults(20261220, randomNormal, propertyCases(200000));
}

TEST(PowerOneThird, MatchesMpfrForRealOrbits)
{
    expectMpfrResults(1961, randomQuotient, propertyCases(200000));
}

// The tables above hold what MPFR says.
TEST(PowerOneThird, HasTablesThatMpfrConfirms)
{
    CorrectPower correct;
    const auto confirm = [&correct](const PowerCase* first, const PowerCase* last) {
        for (const PowerCase* c = first; c != last; ++c)
            EXPECT_EQ(correct.of(c->q), c->expected) << std::hexfloat << c->q;
    };
    confirm(std::begin(kWhereTheLibraryMisses), std::end(kWhereTheLibraryMisses));
    confirm(std::begin(kNearHalfWayPoints), std::end(kNearHalfWayPoints));
    confirm(std::begin(kWhereTheDecisionTakesTheNeighbour),
            std::end(kWhereTheDecisionTakesTheNeighbour));
    confirm(std::begin(kWhereTheDecisionKeepsS), std::end(kWhereTheDecisionKeepsS));
    confirm(std::begin(kEdges), std::end(kEdges));
}
#endif

}  // namespace
