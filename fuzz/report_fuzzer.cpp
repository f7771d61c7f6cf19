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
#include "run.hpp"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::jmp_buf failed;
const char* failure = nullptr;

// The loop's frames hold only plain records and buffers, so leaving them
// through longjmp skips no destructor.
[[noreturn]] void catchFailure(const char* condition)
{
    failure = condition;
    std::longjmp(failed, 1);
}

struct Outcome {
    std::string report;
    const char* failure;
};

Outcome runLoop(const std::uint8_t* data, std::size_t size)
{
    // A megabyte a block: the two are made once, and only their state is
    // reset from run to run.
    static auto input = std::make_unique<InputFile>();
    input->next = input->end = 0;
    input->atEnd = input->textEnded = input->failed = false;
    input->file = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb")
                           : std::fopen("/dev/null", "rb");
    std::setvbuf(input->file, nullptr, _IONBF, 0);
    char* report = nullptr;
    std::size_t reportSize = 0;
    static auto output = std::make_unique<OutputFile>();
    output->length = 0;
    output->file = open_memstream(&report, &reportSize);
    failure = nullptr;
    if (setjmp(failed) == 0)
        reportRecords(*input, *output);
    writeOut(*output);  // after a failure too, as the program's exit does
    std::fclose(output->file);
    std::fclose(input->file);
    Outcome outcome{std::string(report, reportSize), failure};
    std::free(report);
    return outcome;
}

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
    setFloatingPointFailure(catchFailure);
    const Outcome first = runLoop(data, size);
    const Outcome second = runLoop(data, size);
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
