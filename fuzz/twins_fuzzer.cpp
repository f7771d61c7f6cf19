// SPDX-License-Identifier: MIT
// libFuzzer targets that hold each fast path to its plain twin: the same
// input through both must give the same bytes. Built once per twin, chosen
// by ORBSUM_TWIN_RECORD, _FIXED or _POWER:
// - record: the whole input as a file through reportRecords, where the
//   usual records go the fast way, and through reportRecordsPlain: the same
//   report, the same floating-point failure or none, and the input read to
//   the same place;
// - fixed: putFixed against putFixedPlain, for the first eight bytes as a
//   finite double, the ninth as the count of decimals (0 to 18) and the
//   tenth as the width (0 to 12);
// - power: powerOneThird against powerOneThirdPlain, for the first eight
//   bytes as a double, taken as its magnitude when that is a normal double.
#include "element_record.hpp"
#include "fixed_text.hpp"
#include "loop_in_memory.hpp"
#include "power.hpp"
#include "run.hpp"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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

#if defined(ORBSUM_TWIN_RECORD)
void compareRecords(const std::uint8_t* data, std::size_t size)
{
    const Outcome fast = runLoop(data, size, reportRecords);
    const Outcome plain = runLoop(data, size, reportRecordsPlain);
    if (fast.report != plain.report)
        differ("the report");
    if ((fast.failure == nullptr) != (plain.failure == nullptr) ||
        (fast.failure != nullptr && std::strcmp(fast.failure, plain.failure) != 0))
        differ("the floating-point failure");
    if (fast.atEnd != plain.atEnd)
        differ("where the input ends");
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#if defined(ORBSUM_TWIN_RECORD)
    compareRecords(data, size);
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
#error "define ORBSUM_TWIN_RECORD, ORBSUM_TWIN_FIXED or ORBSUM_TWIN_POWER"
#endif
    return 0;
}
