// SPDX-License-Identifier: MIT
// libFuzzer targets, one an OMM form (ORBSUM_OMM_CSV, _JSON, _XML or
// _KVN): arbitrary bytes as a document of that form, through the OMM way
// as the program takes it (reportOmmRecords, the fast ways) and through
// its plain way (reportOmmRecordsPlain), which defines it. Besides crashes
// and sanitizer reports it checks what must hold for every input:
// - both ways give the same report, the same OMM message or floating-point
//   condition, or none;
// - the same input gives the same report;
// - a report holds whole blocks of sixteen lines and an empty line, but
//   where a floating-point failure ends it after a record's first three
//   lines: an OMM error leaves nothing of the failing record;
// - every line feed of the report stands behind a CR;
// - an OMM error's message is one line that names the record and its line.
#include "loop_in_memory.hpp"
#include "omm_form.hpp"
#include "omm_record.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if defined(ORBSUM_OMM_CSV)
constexpr InputForm kForm = InputForm::kCsv;
#elif defined(ORBSUM_OMM_JSON)
constexpr InputForm kForm = InputForm::kJson;
#elif defined(ORBSUM_OMM_XML)
constexpr InputForm kForm = InputForm::kXml;
#elif defined(ORBSUM_OMM_KVN)
constexpr InputForm kForm = InputForm::kKvn;
#else
#error "define ORBSUM_OMM_CSV, ORBSUM_OMM_JSON, ORBSUM_OMM_XML or ORBSUM_OMM_KVN"
#endif

void fastWay(InputFile& input, OutputFile& output) { reportOmmRecords(input, output, kForm); }

void plainWay(InputFile& input, OutputFile& output) { reportOmmRecordsPlain(input, output, kForm); }

[[noreturn]] void fail(const char* what, const std::string& failure)
{
    std::fprintf(stderr, "%s (%s)\n", what, failure.c_str());
    std::abort();
}

bool isFloatingPointCondition(const std::string& text)
{
    for (const char* known :
         {"Domain.", "Singularity (or div by zero).", "Overflow.", "Underflow."})
        if (text == known)
            return true;
    return false;
}

// Whole blocks: every block ends with the empty line, seventeen line ends
// in all; where a floating-point failure stopped the run, three more.
void checkBlocks(const std::string& report, const std::string& failure)
{
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] != '\n')
            continue;
        if (i == 0 || report[i - 1] != '\r')
            fail("a line feed without its CR", failure);
        ++lineEnds;
    }
    const bool floatingPoint = isFloatingPointCondition(failure);
    if (lineEnds % 17 != (floatingPoint ? 3U : 0U))
        fail("a block cut short", failure);
    if (!floatingPoint && !report.empty() && report.compare(report.size() - 4, 4, "\r\n\r\n") != 0)
        fail("a report that does not end with the empty line", failure);
}

// A run's failure as a text of its own: the message's buffer is the next
// run's.
std::string failureOf(const Outcome& outcome)
{
    return outcome.failure != nullptr ? outcome.failure : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Outcome fast = runLoop(data, size, fastWay);
    const std::string failure = failureOf(fast);
    const Outcome again = runLoop(data, size, fastWay);
    if (fast.report != again.report || failure != failureOf(again))
        fail("the same input gave another report", failure);
    const Outcome plain = runLoop(data, size, plainWay);
    if (fast.report != plain.report)
        fail("the fast way and the plain way gave other reports", failure);
    if (failure != failureOf(plain))
        fail("the fast way and the plain way ended otherwise", failureOf(plain));
    checkBlocks(fast.report, failure);
    if (!failure.empty() && !isFloatingPointCondition(failure)) {
        if (failure.rfind("OMM error: record ", 0) != 0 ||
            failure.find(" (line ") == std::string::npos ||
            failure.find_first_of("\r\n") != std::string::npos)
            fail("an OMM error's message of another form", failure);
    }
    return 0;
}
