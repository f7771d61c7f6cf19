// SPDX-License-Identifier: MIT
#include "run.hpp"

#include "element_record.hpp"
#include "fixed_text.hpp"
#include "host.hpp"
#include "omm_form.hpp"
#include "omm_input.hpp"
#include "omm_record.hpp"
#include "power.hpp"
#include "usual_record.hpp"

#include <cstdlib>

namespace {

// The report under way once both files are open: every end of the run
// writes out what is collected for it. And its input, whose failed read
// an OMM reader meets as a text that ends early.
OutputFile* reportUnderWay = nullptr;
InputFile* inputUnderWay = nullptr;

// Ends the run at once: the message exactly, with no line end (scripts
// compare the bytes), the report's collected text written out, then
// std::exit, which writes out and closes every open stream, so the report
// keeps each line written before this point.
[[noreturn]] void endRun(std::FILE* stream, const char* message, int status)
{
    (void)std::fputs(message, stream);
    if (reportUnderWay != nullptr)
        writeOut(*reportUnderWay);
    std::exit(status);
}

// What the record reports of a floating-point condition ends the run.
[[noreturn]] void endRunOnFloatingPoint(const char* condition)
{
    (void)std::fputs("Floating point error: ", stderr);
    endRun(stderr, condition, kExitFloatingPoint);
}

// What the OMM way reports of a document's fault ends the run; unless the
// fault is the end of a text whose read failed, which is that failure.
[[noreturn]] void endRunOnOmmError(const char* message)
{
    if (inputUnderWay != nullptr && inputUnderWay->failed)
        endRun(stdout, "error reading input file", kExitNoInput);
    endRun(stderr, message, kExitOmm);
}

// One record the plain way, its lines read into `line`: false when the
// input ends before its name line, or inside the record, which stops at
// what it has: nothing is made up for the element lines that never came.
// Its sizes and numbers go through the fast conversions, each with its
// plain twin behind it for what it does not take, or where `twinsOnly`
// through the plain twins alone, which the tests and fuzzers hold the fast
// ways to.
bool reportRecordPlain(InputFile& input, OutputFile& output, LineBuffer& line,
                       ElementRecord& record, bool twinsOnly)
{
    if (!readLine(input, line))
        return false;
    writeHeader(output, line);
    if (!readLine(input, line))
        return false;
    cutIdentity(line, record);
    writeIdentity(output, record);
    cutEpoch(line, record);
    if (!readLine(input, line))
        return false;
    cutElements(line, record);
    deriveSizes(record, twinsOnly ? powerOneThirdPlain : powerOneThird);
    writeElements(output, record, twinsOnly ? putFixedPlain : putFixed);
    return true;
}

}  // namespace

void reportRecords(InputFile& input, OutputFile& output)
{
    LineBuffer line{};
    ElementRecord record{};
    while (!input.atEnd) {
        if (reportUsualRecords(input, output) == 0 &&
            !reportRecordPlain(input, output, line, record, false))
            break;
    }
}

void reportRecordsPlain(InputFile& input, OutputFile& output)
{
    LineBuffer line{};
    ElementRecord record{};
    while (!input.atEnd && reportRecordPlain(input, output, line, record, true)) {
    }
}

void reportInput(InputFile& input, OutputFile& output)
{
    // cppcheck-suppress knownConditionTrueFalse ; true today, and it must stay so
    static_assert(kFormBytes <= kMostAhead, "bytesAhead shows the first bytes at once");
    const char* first = nullptr;
    const std::size_t count = bytesAhead(input, kFormBytes, first);
    const InputForm form = inputFormOf(first, count < kFormBytes ? count : kFormBytes);
    if (form == InputForm::kThreeLine)
        reportRecords(input, output);
    else
        reportOmmRecords(input, output, form);
}

int runOrbsum(int argc, char** argv)
{
    if (argc < 3)
        endRun(stdout, "usage: orbsum input.fil output.fil", kExitUsage);
    const char* const inputName = argv[1];
    const char* const outputName = argv[2];  // further arguments are ignored

    std::FILE* const input = openForReading(inputName);
    if (input == nullptr || isDirectory(input))
        endRun(stdout, "nonexistant file", kExitNoInput);  // keep the spelling: scripts match it
    // Opening the input again for writing would empty it before it is read.
    if (isSameRegularFile(input, outputName))
        endRun(stdout, "error opening file for write. possible full disk", kExitNoOutput);
    std::FILE* const output = openForWriting(outputName);
    if (output == nullptr)
        endRun(stdout, "error opening file for write. possible full disk", kExitNoOutput);
    // A refused buffer setting only costs speed.
    (void)std::setvbuf(input, nullptr, _IONBF, 0);   // blocks go straight into InputFile::block
    (void)std::setvbuf(output, nullptr, _IONBF, 0);  // blocks go straight from OutputFile::block
    holdInPipe(input, kInputBlockSize);

    static InputFile in;  // a block each: kept off the stack
    static OutputFile out;
    in.file = input;
    out.file = output;
    reportUnderWay = &out;
    inputUnderWay = &in;
    setFloatingPointFailure(endRunOnFloatingPoint);
    setOmmFailure(endRunOnOmmError);
    reportInput(in, out);
    writeOut(out);
    reportUnderWay = nullptr;
    inputUnderWay = nullptr;

    (void)std::fclose(input);  // nothing was written to it; its outcome does not matter
    // A full disk shows here: any block that could not be written during the
    // run left the error flag set, and so does a last write-out that fails.
    const bool lost = std::ferror(output) != 0;
    const bool closed = std::fclose(output) == 0;
    if (in.failed)
        endRun(stdout, "error reading input file", kExitNoInput);  // the report so far is kept
    return closed && !lost ? kExitNormal : kExitCloseFailed;
}
