// SPDX-License-Identifier: MIT
// Finds element sets on which hosts whose pow disagree print different
// reports. Reads lines "n bits bits ..." (a mean motion and, for each host,
// the bits host_pow gave for its semimajor axis), and for each mean motion
// whose axes are not all the same, tries every eccentricity the seven
// digits can hold: where the apogee or the perigee height of two of the
// axes prints differently with four decimals, it writes
// "n digits apogee|perigee". make_pow_catalog.py keeps what it found.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double fromBits(const std::string& hex)
{
    const std::uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool printDifferently(double a, double b)
{
    char first[64];
    char second[64];
    std::snprintf(first, sizeof first, "%.4f", a);
    std::snprintf(second, sizeof second, "%.4f", b);
    return std::strcmp(first, second) != 0;
}

}  // namespace

int main()
{
    const double kEarthRadiusKm = 6378.16;
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::istringstream words(line);
        std::string n;
        words >> n;
        std::set<double> distinct;
        for (std::string hex; words >> hex;)
            distinct.insert(fromBits(hex));
        if (distinct.size() < 2)
            continue;
        const std::vector<double> axes(distinct.begin(), distinct.end());
        for (int digits = 0; digits < 10000000; ++digits) {
            const double e = digits * 1.0e-7;
            for (int side = 0; side < 2; ++side) {
                const double factor = side == 0 ? 1.0 + e : 1.0 - e;
                // The heights of neighbouring axes are about 1e-12 km apart:
                // only where a rounding half lies between them can they print
                // differently, so a cheap test comes first.
                const double low = factor * axes.front() - kEarthRadiusKm;
                const double high = factor * axes.back() - kEarthRadiusKm;
                if (static_cast<long long>(low * 1e4 + 0.5 + 1e6) ==
                        static_cast<long long>(high * 1e4 + 0.5 + 1e6) &&
                    static_cast<long long>(low * 1e4 + 0.5 + 1e6 - 1e-6) ==
                        static_cast<long long>(high * 1e4 + 0.5 + 1e6 + 1e-6))
                    continue;
                for (std::size_t i = 0; i + 1 < axes.size(); ++i)
                    if (printDifferently(factor * axes[i] - kEarthRadiusKm,
                                         factor * axes[i + 1] - kEarthRadiusKm)) {
                        std::printf("%s %07d %s\n", n.c_str(), digits,
                                    side == 0 ? "apogee" : "perigee");
                        std::fflush(stdout);
                        break;
                    }
            }
        }
    }
    return 0;
}
