// SPDX-License-Identifier: MIT
// Each conversion's fast and plain way (parseNumber and parseNumberPlain,
// putFixed and formatFixed) on realistic fields and values, beside the C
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

// Values as the report prints them, with their widths and decimals.
const struct {
    double value;
    std::size_t width;
    int decimals;
} kValues[] = {{24.0, 2, 0},        {115.51782528, 12, 8}, {208.7916, 8, 4},  {51.6393, 8, 4},
               {0.0004434, 9, 7},   {63.6417, 8, 4},       {47.0513, 8, 4},   {15.50106981, 11, 8},
               {0.00016717, 10, 8}, {6794.5077, 10, 4},    {419.3603, 10, 4}, {413.335, 10, 4}};

void ParseNumberPlainFields(benchmark::State& state)
{
    LineBuffer lines[kFieldCount] = {};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        std::strcpy(lines[i].data(), kFields[i]);
    for (auto _ : state)
        for (const LineBuffer& line : lines)
            benchmark::DoNotOptimize(parseNumberPlain(line, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kFieldCount));
}
BENCHMARK(ParseNumberPlainFields);

// The same fields with their layouts as constants, as the cuts call it.
void ParseNumberFields(benchmark::State& state)
{
    LineBuffer lines[kFieldCount] = {};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        std::strcpy(lines[i].data(), kFields[i]);
    FieldText text{};
    const auto at = [](const FieldLayout& field) {
        return FieldLayout{0, field.width, field.decimals};
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseNumber(lines[0], at(kEpochDayField), text));
        benchmark::DoNotOptimize(parseNumber(lines[1], at(kDragField), text));
        benchmark::DoNotOptimize(parseNumber(lines[2], at(kDragField), text));
        benchmark::DoNotOptimize(parseNumber(lines[3], at(kInclinationField), text));
        benchmark::DoNotOptimize(parseNumber(lines[4], at(kRaOfNodeField), text));
        benchmark::DoNotOptimize(parseNumber(lines[5], at(kEccentricityField), text));
        benchmark::DoNotOptimize(parseNumber(lines[6], at(kArgumentPerigeeField), text));
        benchmark::DoNotOptimize(parseNumber(lines[7], at(kMeanMotionField), text));
        benchmark::DoNotOptimize(parseNumber(lines[8], at(kMeanMotionField), text));
    }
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

void PutFixedValues(benchmark::State& state)
{
    char text[256];
    for (auto _ : state) {
        char* at = text;
        for (const auto& v : kValues)
            at = putFixed(at, v.value, v.width, v.decimals);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kValues)));
}
BENCHMARK(PutFixedValues);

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
