// SPDX-License-Identifier: MIT
// Each conversion's fast and plain way on realistic fields and values (a
// usual field's value and text and parseNumber, putFixed and formatFixed),
// beside the C library's strtod and snprintf as yardsticks.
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

// The usual fields' values and texts, with their layouts as constants, as
// the usual record reads them.
void UsualFields(benchmark::State& state)
{
    LineBuffer lines[kFieldCount] = {};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        std::strcpy(lines[i].data(), kFields[i]);
    NumberText text;
    const auto at = [](const FieldLayout& field) {
        return FieldLayout{0, field.width, field.decimals};
    };
    const FieldLayout angles[] = {at(kInclinationField), at(kRaOfNodeField),
                                  at(kArgumentPerigeeField)};
    for (auto _ : state) {
        text = usualFieldText(lines[0].data(), at(kEpochDayField));
        benchmark::DoNotOptimize(text);
        for (std::size_t i = 0; i < 3; ++i) {
            text = usualFieldText(lines[3 + i].data(), angles[i]);
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(usualFieldValue(lines[5].data(), at(kEccentricityField)));
        benchmark::DoNotOptimize(usualFieldValue(lines[7].data(), at(kMeanMotionField)));
        text = usualFieldText(lines[8].data(), at(kMeanMotionField));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(UsualFields);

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

// The three sizes of a record, the fast way and the plain way.
const double kSizes[] = {6794.5077, 419.3603, 413.335, 26560.3899, 38766.885, -6378.1593};

// Each size, the way `put` writes it.
void writeSizes(benchmark::State& state, char* (*put)(char*, double, std::size_t, int))
{
    char text[256];
    for (auto _ : state) {
        char* at = text;
        for (double size : kSizes)
            at = put(at, size, kSizeFormat.width, kSizeFormat.decimals);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kSizes)));
}
void PutFixedSizes(benchmark::State& state) { writeSizes(state, putFixed); }
BENCHMARK(PutFixedSizes);
void PutFixedPlainSizes(benchmark::State& state) { writeSizes(state, putFixedPlain); }
BENCHMARK(PutFixedPlainSizes);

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
