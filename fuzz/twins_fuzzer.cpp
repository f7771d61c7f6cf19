// SPDX-License-Identifier: MIT
// libFuzzer targets that hold each fast path to its plain twin: the same
// input through both must give the same bytes. Built once per twin, chosen
// by ORBSUM_TWIN_LINE, _NUMBER, _FIXED or _POWER:
// - line: readLine against readLinePlain, line after line, over the input
//   as a file, and the two buffers, results and end states after each;
// - number: parseNumber against parseNumberPlain, bit for bit, the first
//   byte giving the field's width and decimals, the second its place, the
//   rest the field; and a canonical field's characters against the plain
//   text of its value;
// - fixed: putFixed against putFixedPlain, for the first eight bytes as a
//   finite double, the ninth as the count of decimals (0 to 18) and the
//   tenth as the width (0 to 12);
// - power: powerOneThird against powerOneThirdPlain, for the first eight
//   bytes as a double, taken as its magnitude when that is a normal double.
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "power.hpp"
#include "run.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void differ(const char* what)
{
    std::fprintf(stderr, "the fast path and its plain twin differ: %s\n", what);
    std::abort();
}

[[maybe_unused]] double doubleFrom(const std::uint8_t* data)
{
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

#if defined(ORBSUM_TWIN_LINE)
std::FILE* fileOf(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb")
                               : std::fopen("/dev/null", "rb");
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

void compareLines(const std::uint8_t* data, std::size_t size)
{
    static auto fast = std::make_unique<InputFile>();
    static auto plain = std::make_unique<InputFile>();
    *fast = InputFile{};
    *plain = InputFile{};
    fast->file = fileOf(data, size);
    plain->file = fileOf(data, size);
    // Both buffers start alike and never cleared, as the record loop keeps
    // its one buffer: what a read leaves behind counts too.
    LineBuffer fastLine;
    LineBuffer plainLine;
    fastLine.fill('#');
    plainLine.fill('#');
    for (;;) {
        const bool fastDelivered = readLine(*fast, fastLine);
        const bool plainDelivered = readLinePlain(*plain, plainLine);
        if (fastDelivered != plainDelivered || fastLine != plainLine ||
            fast->atEnd != plain->atEnd || fast->textEnded != plain->textEnded)
            differ("line reading");
        if (!fastDelivered)
            break;
    }
    std::fclose(fast->file);
    std::fclose(plain->file);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#if defined(ORBSUM_TWIN_LINE)
    compareLines(data, size);
#elif defined(ORBSUM_TWIN_NUMBER)
    if (size < 2)
        return 0;
    const std::size_t width = 1 + data[0] % 16;
    const int decimals = static_cast<int>((data[0] / 16) % width);
    const std::size_t start = data[1] % (kLineBufferSize - 16);
    LineBuffer line{};
    std::memcpy(line.data() + start, data + 2, std::min(size - 2, width));
    FieldText text{};
    const double fast = parseNumber(line, {start, width, decimals}, text);
    const double plain = parseNumberPlain(line, start);
    if (std::memcmp(&fast, &plain, sizeof fast) != 0)
        differ("a field's number");
    // A canonical field, as it stands, against the text of its value.
    if (text.canonical) {
        char plainText[128];
        const char* const end = putFixedPlain(plainText, plain, width, decimals);
        if (end - plainText != static_cast<std::ptrdiff_t>(width) ||
            std::memcmp(plainText, text.chars.data(), width) != 0)
            differ("a canonical field's characters");
    }
#elif defined(ORBSUM_TWIN_FIXED)
    if (size < 10)
        return 0;
    const double value = doubleFrom(data);
    if (!std::isfinite(value))
        return 0;  // never reaches the report
    const int decimals = data[8] % 19;
    const std::size_t width = data[9] % 13;
    char fast[128];
    char plain[128];
    const char* const fastEnd = putFixed(fast, value, width, decimals);
    const char* const plainEnd = putFixedPlain(plain, value, width, decimals);
    if (fastEnd - fast != plainEnd - plain ||
        std::memcmp(fast, plain, static_cast<std::size_t>(fastEnd - fast)) != 0)
        differ("a number's fixed-point text");
#elif defined(ORBSUM_TWIN_POWER)
    if (size < 8)
        return 0;
    const double q = std::fabs(doubleFrom(data));
    if (!(q >= DBL_MIN && q <= DBL_MAX))
        return 0;  // the quotient is a normal double whenever the power is taken
    const double fast = powerOneThird(q);
    const double plain = powerOneThirdPlain(q);
    if (std::memcmp(&fast, &plain, sizeof fast) != 0)
        differ("the power");
#else
#error "define ORBSUM_TWIN_LINE, ORBSUM_TWIN_NUMBER, ORBSUM_TWIN_FIXED or ORBSUM_TWIN_POWER"
#endif
    return 0;
}
