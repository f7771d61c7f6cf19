// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as the content of the input file, run
// through the same record loop, cuts and report as the program. Besides
// crashes and sanitizer reports it checks what must hold for every input:
// - the same input gives the same report;
// - every line feed of the report stands behind a CR;
// - a run stops early only through a floating-point failure, with one of
//   the four condition texts;
// - the report is empty only when the input held no line.
#include "element_record.hpp"
#include "loop_in_memory.hpp"
#include "run.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Whether the input holds a line: a character other than CR in front of
// the first Ctrl-Z.
bool holdsALine(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && data[i] != 0x1a; ++i)
        if (data[i] != '\r')
            return true;
    return false;
}

bool isConditionText(const char* text)
{
    for (const char* known :
         {"Domain.", "Singularity (or div by zero).", "Overflow.", "Underflow."})
        if (std::strcmp(text, known) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Outcome first = runLoop(data, size, reportRecords);
    const Outcome second = runLoop(data, size, reportRecords);
    if (first.report != second.report || (first.failure == nullptr) != (second.failure == nullptr))
        std::abort();  // the same input gave another report
    for (std::size_t i = 0; i < first.report.size(); ++i)
        if (first.report[i] == '\n' && (i == 0 || first.report[i - 1] != '\r'))
            std::abort();  // a line feed without its CR
    if (first.failure != nullptr && !isConditionText(first.failure))
        std::abort();
    if (first.report.empty() != !holdsALine(data, size))
        std::abort();  // a line read but nothing reported, or the reverse
    return 0;
}
