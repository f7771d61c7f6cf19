// SPDX-License-Identifier: MIT
// Writes a seeded, realistic catalog of element sets in the form public
// catalogs publish: 24-character blank-padded name lines, element lines of
// 69 columns with correct checksums, CR LF line ends.
//   generate_catalog RECORDS OUTPUT [SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Column 69: the sum of the digits of columns 1-68, a minus sign counting 1.
char checksum(const char* line)
{
    int sum = 0;
    for (int i = 0; i < 68; ++i) {
        if (line[i] >= '0' && line[i] <= '9')
            sum += line[i] - '0';
        else if (line[i] == '-')
            sum += 1;
    }
    return static_cast<char>('0' + sum % 10);
}

// An exponent field such as " 12345-3" (columns as line 1 writes the B* term).
void packedExponent(char* out, double value)  // out: 16 characters
{
    if (value == 0.0) {
        std::strcpy(out, " 00000-0");
        return;
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const long mantissa = std::lround(std::fabs(value) / std::pow(10.0, exponent) * 1e5);
    std::snprintf(out, 16, "%c%05ld%c%d", value < 0 ? '-' : ' ', mantissa % 100000,
                  exponent < 0 ? '-' : '+', std::abs(exponent) % 10);
}

struct Orbit {
    double meanMotion, eccentricity, inclination;
};

Orbit drawOrbit(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double kind = unit(random);
    if (kind < 0.70)  // low Earth orbit
        return {11.25 + 5.2 * unit(random), 0.02 * unit(random) * unit(random),
                10 + 100 * unit(random)};
    if (kind < 0.80)  // navigation constellations, medium orbit
        return {1.7 + 0.6 * unit(random), 0.02 * unit(random), 50 + 15 * unit(random)};
    if (kind < 0.92)  // geostationary
        return {0.99 + 0.02 * unit(random), 0.001 * unit(random), 15 * unit(random) * unit(random)};
    // highly eccentric: Molniya and transfer orbits
    return {2.0 + 1.0 * unit(random), 0.55 + 0.2 * unit(random), 7 + 60 * unit(random)};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: generate_catalog RECORDS OUTPUT [SEED]\n", stderr);
        return 1;
    }
    const long records = std::atol(argv[1]);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1957);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static const char* const kNames[] = {"STARLINK-", "ONEWEB-",   "COSMOS ",   "IRIDIUM ",
                                         "GPS BIIF-", "INTELSAT ", "SL-16 R/B", "DEB "};
    char name[32], line1[96], line2[96], bstar[16], secondDerivative[16];
    for (long i = 0; i < records; ++i) {
        const int catalog = static_cast<int>(i % 99999) + 1;
        const Orbit orbit = drawOrbit(random);
        const int year = 57 + static_cast<int>(unit(random) * 67);  // 1957 to 2023
        const char* prefix = kNames[static_cast<std::size_t>(unit(random) * 8)];
        std::snprintf(name, sizeof name, "%-24.24s", (prefix + std::to_string(i % 10000)).c_str());

        packedExponent(bstar, (unit(random) - 0.3) * 1e-3);
        packedExponent(secondDerivative, 0.0);
        const double drag = (unit(random) - 0.2) * 2e-4;
        char dragText[16], dragColumns[16];
        std::snprintf(dragText, sizeof dragText, "%.8f", std::fabs(drag));  // "0.00001946"
        // columns 34-43 drop the leading zero: " .00001946", "-.00000052"
        std::snprintf(dragColumns, sizeof dragColumns, "%c%s", drag < 0 ? '-' : ' ', dragText + 1);
        std::snprintf(line1, sizeof line1, "1 %05dU %02d%03d%-3s %02d%012.8f %s %s %s 0 %4d0",
                      catalog, year % 100, 1 + static_cast<int>(unit(random) * 300), "A", 24,
                      1.0 + 365.0 * unit(random), dragColumns, secondDerivative, bstar,
                      static_cast<int>(unit(random) * 999) + 1);
        line1[68] = checksum(line1);
        std::snprintf(line2, sizeof line2, "2 %05d %8.4f %8.4f %07ld %8.4f %8.4f %11.8f%5d0",
                      catalog, orbit.inclination, 360 * unit(random),
                      std::lround(orbit.eccentricity * 1e7), 360 * unit(random), 360 * unit(random),
                      orbit.meanMotion, static_cast<int>(unit(random) * 99999));
        line2[68] = checksum(line2);
        std::fprintf(out, "%s\r\n%s\r\n%s\r\n", name, line1, line2);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
