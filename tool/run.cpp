// SPDX-License-Identifier: MIT
#include "run.hpp"

#include "host.hpp"
#include "numbers.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kMaxLineLength = kLineBufferSize - 1;
constexpr char kCtrlZ = '\x1a';

// The report under way once both files are open: every end of the run
// writes out what is collected for it.
OutputFile* reportUnderWay = nullptr;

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

// Takes the next block of the file; false when there is none. A Ctrl-Z has
// already ended the text, or a read has failed, when no block is taken; a
// failed read leaves no block.
bool refill(InputFile& input)
{
    if (input.textEnded || input.failed)
        return false;
    input.next = 0;
    input.end = std::fread(input.block.data(), 1, input.block.size(), input.file);
    if (input.end > 0)
        return true;
    if (std::ferror(input.file) != 0)
        input.failed = true;
    else
        input.textEnded = true;
    return false;
}

// Copies the sixteen characters at `from` to `to` and returns how many
// ordinary ones lead them: 16 when none is a control byte (below 0x1B: line
// feed, CR, Ctrl-Z, the zero byte, a tab and the others); else the first
// control byte and everything behind it go to `to` as zeros. The host's
// side of the fast way: with SSE2 (every x86-64 has it) the sixteen are
// looked at at once, elsewhere eight at a time (on the clang preset 1,300
// instructions a record fewer than one by one, measured).
#if defined(__SSE2__)
std::size_t copyChunk(char* to, const char* from)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // A byte is below 0x1B where it equals its minimum with 0x1A.
    const __m128i least = _mm_min_epu8(chars, _mm_set1_epi8(kCtrlZ));
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(least, chars)));
    if (marks == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chars);
        return 16;
    }
    const int found = __builtin_ctz(marks);
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i kept =
        _mm_and_si128(chars, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(found)), places));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), kept);
    return static_cast<std::size_t>(found);
}
#else
// The top bit of each byte of the word that is below 0x1B, exactly: its low
// seven bits plus 0x65 reach 0x80 from 0x1B on, with no carry into the next
// byte, and a byte of 0x80 and up has its top bit already.
std::uint64_t controlBytes(std::uint64_t eight)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    return ~(((eight & kLow7) + kOnes * 0x65) | eight) & (kOnes * 0x80);
}

// How many bytes stand in front of the first marked one, in memory order:
// the first byte is the lowest of the word on a little-endian host, the
// highest on a big-endian one.
std::size_t bytesBefore(std::uint64_t marks)
{
    return static_cast<std::size_t>(
        (kLittleEndian ? __builtin_ctzll(marks) : __builtin_clzll(marks)) / 8);
}

std::size_t copyChunk(char* to, const char* from)
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&first, from, 8);
    std::memcpy(&second, from + 8, 8);
    std::memcpy(to, from, 16);
    const std::uint64_t firstMarks = controlBytes(first);
    const std::uint64_t secondMarks = controlBytes(second);
    if ((firstMarks | secondMarks) == 0)
        return 16;
    const std::size_t found =
        firstMarks != 0 ? bytesBefore(firstMarks) : 8 + bytesBefore(secondMarks);
    std::memset(to + found, 0, 16 - found);
    return found;
}
#endif

// The common line, read where the block holds a whole buffer's worth: up to
// 80 ordinary characters and its CR LF or LF, sixteen at a time with no
// bounds to check, and the buffer cleared behind them: a short line's
// missing fields are read as blank, not as the last line's. Returns false,
// with nothing taken, where anything else comes: an empty line, a line end
// of another kind, a Ctrl-Z, any other control character. A control byte
// first leaves the line untouched; elsewhere the plain way rewrites all
// that was stored.
bool takeCommonLine(InputFile& input, LineBuffer& line)
{
    if (input.end - input.next < kLineBufferSize ||
        static_cast<unsigned char>(input.block[input.next]) <= kCtrlZ)
        return false;
    const char* const from = input.block.data() + input.next;
    std::size_t at = 0;
    std::size_t found = 16;
    for (; at < kMaxLineLength; at += 16) {
        found = copyChunk(line.data() + at, from + at);
        if (found < 16)
            break;
    }
    line[kMaxLineLength] = '\0';
    if (at == kMaxLineLength) {
        input.next += kMaxLineLength;  // a longer line comes in pieces of 80
        return true;
    }
    const std::size_t ordinary = at + found;
    const char* const end = from + ordinary;
    // CR LF first, the line end of DOS text; a LF alone is taken too.
    const std::size_t lineEnd = (end[0] == '\r' && end[1] == '\n') ? 2 : end[0] == '\n' ? 1 : 0;
    if (lineEnd == 0)
        return false;
    for (std::size_t clear = at + 16; clear < kMaxLineLength; clear += 16)
        std::memset(line.data() + clear, 0, 16);
    line[ordinary] = '\n';
    input.next += ordinary + lineEnd;
    return true;
}

}  // namespace

// Out of line, as every plain way: the record loop keeps only the fast ways
// in itself.
__attribute__((noinline)) bool readLinePlain(InputFile& input, LineBuffer& line)
{
    if (input.failed)
        return false;
    std::size_t stored = 0;
    while (stored < kMaxLineLength) {
        if (input.next == input.end && !refill(input)) {
            if (input.failed)
                break;
            input.atEnd = true;
            if (stored == 0)
                return false;  // nothing stored, not even the terminator
            break;
        }
        const char c = input.block[input.next++];
        if (c == '\r')
            continue;  // dropped wherever it stands, not only before a line feed
        if (c == kCtrlZ) {
            input.textEnded = true;  // the text ends here, whatever follows
            input.next = input.end;
            continue;
        }
        line[stored++] = c;
        if (c == '\n')
            break;
    }
    // Behind the characters read nothing of an earlier line may show: a short
    // line's missing fields are read as blank, not as the last line's.
    std::memset(line.data() + stored, 0, line.size() - stored);
    return !input.failed;
}

// The common line the fast way saves 2,670 instructions a record against
// the plain way for every line, measured on the benchmark's catalog.
bool readLine(InputFile& input, LineBuffer& line)
{
    return takeCommonLine(input, line) || readLinePlain(input, line);
}

// Flattened: where the build optimises across files, the reads, cuts and
// writers run in the loop itself, with no calls between them but to the
// plain ways.
__attribute__((flatten)) void reportRecords(InputFile& input, OutputFile& output)
{
    LineBuffer line{};
    ElementRecord record{};
    while (!input.atEnd) {
        if (!readLine(input, line))
            break;
        writeHeader(output, line);
        // A record cut short stops at what it has: nothing is made up for
        // the element lines that never came.
        if (!readLine(input, line))
            break;
        cutIdentity(line, record);
        writeIdentity(output, record);
        cutEpoch(line, record);
        if (!readLine(input, line))
            break;
        cutElements(line, record);
        deriveSizes(record);
        writeElements(output, record);
    }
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

    static InputFile in;  // 64 KiB each: kept off the stack
    static OutputFile out;
    in.file = input;
    out.file = output;
    reportUnderWay = &out;
    setFloatingPointFailure(endRunOnFloatingPoint);
    reportRecords(in, out);
    writeOut(out);
    reportUnderWay = nullptr;

    (void)std::fclose(input);  // nothing was written to it; its outcome does not matter
    // A full disk shows here: any block that could not be written during the
    // run left the error flag set, and so does a last write-out that fails.
    const bool lost = std::ferror(output) != 0;
    const bool closed = std::fclose(output) == 0;
    if (in.failed)
        endRun(stdout, "error reading input file", kExitNoInput);  // the report so far is kept
    return closed && !lost ? kExitNormal : kExitCloseFailed;
}
