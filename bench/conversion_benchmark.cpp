// SPDX-License-Identifier: MIT
// parseNumber and formatFixed on realistic fields and values, beside the C
// library's strtod and snprintf as yardsticks.
#include "element_record.hpp"
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "report.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fields as element lines hold them: epoch day, drag, angles, eccentricity
// digits, mean motion.
const char* const kFields[] = {"115.63428571", " .00001946",  "-.00000052",
                               " 51.6393",     "208.7916",    "0004434",
                               " 63.6417",     "15.50106981", " 2.00563541"};
constexpr std::size_t kFieldCount = sizeof kFields / sizeof kFields[0];

// Values as the report prints them, with their decimals.
const struct {
    double value;
    int decimals;
} kValues[] = {{24.0, 0},       {115.51782528, 8}, {208.7916, 4}, {51.6393, 4},
               {0.0004434, 7},  {63.6417, 4},      {47.0513, 4},  {15.50106981, 8},
               {0.00016717, 8}, {6794.5077, 4},    {419.3603, 4}, {413.335, 4}};

void ParseNumberFields(benchmark::State& state)
{
    LineBuffer lines[kFieldCount] = {};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        std::strcpy(lines[i].data(), kFields[i]);
    for (auto _ : state)
        for (const LineBuffer& line : lines)
            benchmark::DoNotOptimize(parseNumber(line, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kFieldCount));
}
BENCHMARK(ParseNumberFields);

void StrtodFields(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* field : kFields)
            benchmark::DoNotOptimize(std::strtod(field, nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kFieldCount));
}
BENCHMARK(StrtodFields);

void FormatFixedValues(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& v : kValues)
            benchmark::DoNotOptimize(formatFixed(v.value, v.decimals));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kValues)));
}
BENCHMARK(FormatFixedValues);

void SnprintfValues(benchmark::State& state)
{
    char text[64];
    for (auto _ : state)
        for (const auto& v : kValues) {
            std::snprintf(text, sizeof text, "%.*f", v.decimals, v.value);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kValues)));
}
BENCHMARK(SnprintfValues);

// The rare forms: the exponent form and values needing a 128-bit product.
void FormatFixedExtremes(benchmark::State& state)
{
    const double values[] = {1e20, 1.7976931348623157e308, 0.6392105322569486, 99999999999.0};
    for (auto _ : state)
        for (double value : values)
            benchmark::DoNotOptimize(formatFixed(value, 18));
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FormatFixedExtremes);

}  // namespace

BENCHMARK_MAIN();
