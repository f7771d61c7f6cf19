// SPDX-License-Identifier: MIT
// The straightforward version of the same report, as an afternoon would
// write it: fgets, strtod on each field, pow, one fprintf per line. The
// yardstick for orbsum's speed, not a second implementation to trust.
//   stdio_baseline INPUT OUTPUT
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the number in line[start] to line[end - 1]. The NUL written at end stops strtod where the
// next column follows without a blank, and it stays in the line after the call.
double field(char* line, int start, int end)
{
    line[end] = '\0';
    return std::strtod(line + start, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    std::FILE* in = std::fopen(argv[1], "r");
    std::FILE* out = std::fopen(argv[2], "w");
    if (in == nullptr || out == nullptr)
        return 1;
    char name[81], line[81];
    while (std::fgets(name, sizeof name, in) != nullptr) {
        // Cuts at the first CR or LF, so both line ends work; padding blanks stay in the name.
        name[std::strcspn(name, "\r\n")] = '\0';
        if (std::fgets(line, sizeof line, in) == nullptr)
            break;
        char catalog[6] = {}, elementSet[6] = {};
        std::sscanf(line + 2, "%5s", catalog);
        std::sscanf(line + 64, "%3s", elementSet);
        const double year = field(line, 18, 20);
        const double day = field(line, 20, 32);
        const double drag = field(line, 33, 43);
        // A record cut short prints nothing, since the output waits for its third line.
        if (std::fgets(line, sizeof line, in) == nullptr)
            break;
        char revolution[6] = {};
        // Copied before the mean motion is read, because that call puts its NUL on line[63], the
        // first column copied here. The sixth byte stays zero and ends the text.
        std::memcpy(revolution, line + 63, 5);
        const double inclination = field(line, 8, 16);
        const double node = field(line, 17, 25);
        // The columns hold only the decimals: "0004434" reads as 4434 and becomes 0.0004434.
        const double eccentricity = field(line, 26, 33) * 1e-7;
        const double perigee = field(line, 34, 42);
        const double anomaly = field(line, 43, 51);
        const double motion = field(line, 52, 63);
        // Cube root of the constant over the motion squared: 15.50106981 revs/day gives about
        // 6794.5077 km.
        const double axis = std::pow(7.5369793e13 / motion / motion, 1.0 / 3.0);
        std::fprintf(out, "Satellite: %s\r\n", name);
        std::fprintf(out, "Catalog id %s\r\n", catalog);
        std::fprintf(out, "Element set %3s\r\n", elementSet);
        std::fprintf(out, "Epoch Year: %2.0lf\r\n", year);
        std::fprintf(out, "Epoch Day: %12.8lf\r\n", day);
        std::fprintf(out, "RA of Node: %8.4lf degrees\r\n", node);
        std::fprintf(out, "Inclination: %8.4lf degrees\r\n", inclination);
        std::fprintf(out, "Eccentricity:  %9.7lf\r\n", eccentricity);
        std::fprintf(out, "Argument Perigee: %8.4lf degrees\r\n", perigee);
        std::fprintf(out, "Mean Anomaly: %8.4lf degrees\r\n", anomaly);
        std::fprintf(out, "Mean Motion: %11.8lf revs/day\r\n", motion);
        std::fprintf(out, "Drag: %10.8lf revs/day/day\r\n", drag);
        std::fprintf(out, "Epoch Revolution: %5s\r\n", revolution);
        std::fprintf(out, "Semimajor axis: %10.4lf km\r\n", axis);
        // Heights are distances from the centre less the radius 6378.16: with eccentricity
        // 0.0004434 and that axis, about 419.36 km here and 413.34 km at perigee.
        std::fprintf(out, "Apogee height: %10.4lf km\r\n", (1.0 + eccentricity) * axis - 6378.16);
        std::fprintf(out, "Perigee height: %10.4lf km\r\n\r\n",
                     (1.0 - eccentricity) * axis - 6378.16);
    }
    std::fclose(in);
    // Closing flushes buffered output, so a write that fails only now still gives exit status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
