// SPDX-License-Identifier: MIT
// The record loop over bytes held in memory, for the fuzz targets: the
// bytes as the input file, the report gathered in memory, a floating-point
// failure or an OMM error caught where the program would end the run.
#pragma once

#include "element_record.hpp"
#include "omm_input.hpp"
#include "run.hpp"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Where a floating-point failure goes, and its condition's text. The
// loop's frames hold only plain records and buffers, so leaving them
// through longjmp skips no destructor.
inline std::jmp_buf loopFailed;
inline const char* loopFailure = nullptr;

[[noreturn]] inline void catchLoopFailure(const char* condition)
{
    loopFailure = condition;
    std::longjmp(loopFailed, 1);
}

// An OMM error's message, kept: its text goes with the frame that made it.
inline char ommMessage[600];
[[noreturn]] inline void catchOmmError(const char* message)
{
    std::snprintf(ommMessage, sizeof ommMessage, "%s", message);
    loopFailure = ommMessage;
    std::longjmp(loopFailed, 1);
}

// What a run of the loop left: the report, the failure's condition or the
// OMM error's message, or none, and whether the input came to its end.
struct Outcome {
    std::string report;
    const char* failure;
    bool atEnd;
};

// Runs `loop` (reportRecords or reportRecordsPlain) over the bytes.
inline Outcome runLoop(const std::uint8_t* data, std::size_t size,
                       void (*loop)(InputFile&, OutputFile&))
{
    setFloatingPointFailure(catchLoopFailure);
    setOmmFailure(catchOmmError);
    // A megabyte a block: the two are made once, and only their state is
    // reset from run to run.
    static auto input = std::make_unique<InputFile>();
    static auto output = std::make_unique<OutputFile>();
    input->next = input->end = 0;
    input->atEnd = input->textEnded = input->failed = false;
    input->file = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb")
                           : std::fopen("/dev/null", "rb");
    std::setvbuf(input->file, nullptr, _IONBF, 0);
    char* report = nullptr;
    std::size_t reportSize = 0;
    output->length = 0;
    output->file = open_memstream(&report, &reportSize);
    loopFailure = nullptr;
    if (setjmp(loopFailed) == 0)
        loop(*input, *output);
    writeOut(*output);  // after a failure too, as the program's exit does
    std::fclose(output->file);
    std::fclose(input->file);
    Outcome outcome{std::string(report, reportSize), loopFailure, input->atEnd};
    std::free(report);
    return outcome;
}
