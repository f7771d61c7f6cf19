// SPDX-License-Identifier: MIT
// What a host's C library gives for the semimajor axis's power step: reads
// mean motions (one number a line), and writes for each the bits of
// pow(7.5369793e13 / n / n, 1.0 / 3.0) in hexadecimal. Built for each host
// whose pow is to be compared (see find_pow_records.cpp).
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const double n = std::strtod(line, nullptr);
        const double axis = std::pow(7.5369793e13 / n / n, 1.0 / 3.0);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &axis, sizeof bits);
        std::printf("%016" PRIx64 "\n", bits);
    }
    return 0;
}
