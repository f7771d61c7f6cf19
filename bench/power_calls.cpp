// SPDX-License-Identifier: MIT
// The semimajor axis's power on the quotients of 100,000 mean motions of
// real orbits (0.05 to 20 revolutions per day): `own` through
// powerOneThird, `plain` through its plain twin powerOneThirdPlain,
// `library` through the C library's pow(q, 1.0 / 3.0), `none` only forms
// the quotients. bench/run.sh counts the instructions of
// each under callgrind; the difference to `none`, per call, is the cost of
// one power.
#include "element_record.hpp"
#include "power.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    const char* const way = argc > 1 ? argv[1] : "none";
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> logOfMotion(std::log(0.05), std::log(20.0));
    std::vector<double> quotients(100000);
    for (double& q : quotients) {
        const double n = std::exp(logOfMotion(random));
        q = kSemimajorConstant / n / n;
    }
    // Each call goes through a pointer, so neither is inlined into the loop.
    double (*volatile power)(double) = [](double q) { return q; };
    if (std::strcmp(way, "own") == 0)
        power = powerOneThird;
    else if (std::strcmp(way, "plain") == 0)
        power = powerOneThirdPlain;
    else if (std::strcmp(way, "library") == 0)
        power = [](double q) { return std::pow(q, 1.0 / 3.0); };
    double sum = 0.0;
    for (const double q : quotients)
        sum += power(q);
    std::printf("%.17g\n", sum);
    return 0;
}
