// SPDX-License-Identifier: MIT
#include "run.hpp"

#include "host.hpp"
#include "numbers.hpp"
#include "report.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kMaxLineLength = kLineBufferSize - 1;
constexpr char kCtrlZ = '\x1a';

// Ends the run at once. std::exit writes out and closes every open stream,
// so the report keeps each line written before this point.
[[noreturn]] void endRun(const char* message, int status)
{
    (void)std::fputs(message, stdout);  // messages carry no line end
    std::exit(status);
}

// Takes the next block of the file; false when there is none. A Ctrl-Z has
// already ended the text, or a read has failed, when no block is taken.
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

#if !defined(__SSE2__)
// Marks the bytes below 0x1B of eight (line feed, CR, Ctrl-Z, the zero byte
// and the other control characters) with their top bit; the lowest mark is
// always exact, marks above it may be false.
std::uint64_t controlBytes(std::uint64_t eight)
{
    return (eight - kOnes * 0x1B) & ~eight & (kOnes * 0x80);
}
#endif

// Where the first control byte stands among the sixteen at `from`; 16 when
// there is none. With SSE2 (every x86-64 has it) the sixteen are compared at
// once: a byte is below 0x1B where it equals its minimum with 0x1A.
std::size_t firstControl(const char* from)
{
#if defined(__SSE2__)
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i least = _mm_min_epu8(chars, _mm_set1_epi8(kCtrlZ));
    const int marks = _mm_movemask_epi8(_mm_cmpeq_epi8(least, chars));
    return marks == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(marks)));
#else
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + 8, 8);
    const std::uint64_t lowControls = controlBytes(low);
    const std::uint64_t highControls = controlBytes(high);
    if (lowControls != 0)
        return static_cast<std::size_t>(__builtin_ctzll(lowControls) / 8);
    if (highControls != 0)
        return static_cast<std::size_t>(8 + __builtin_ctzll(highControls) / 8);
    return 16;
#endif
}

// Copies the ordinary characters in front of the next control byte from the
// block into the line, sixteen at a time, as far as both have room; returns
// the new count of stored characters. What is left is taken byte by byte.
// A control byte in front leaves the line untouched.
std::size_t copyOrdinary(InputFile& input, LineBuffer& line, std::size_t stored)
{
    if (!kLittleEndian)
        return stored;
    const char* from = input.block.data() + input.next;
    const char* const last = input.block.data() + input.end;
    char* to = line.data() + stored;
    char* const room = line.data() + kMaxLineLength;
    while (last - from >= 16 && room - to >= 16) {
        const std::size_t ordinary = firstControl(from);
        if (ordinary == 0)
            break;
        std::memcpy(to, from, 16);  // only the ordinary ones count
        from += ordinary;
        to += ordinary;
        if (ordinary < 16)
            break;
    }
    input.next = static_cast<std::size_t>(from - input.block.data());
    return static_cast<std::size_t>(to - line.data());
}

#if defined(__SSE2__)
// Masks that keep the first k (0 to 15) of sixteen characters.
struct KeepMasks {
    alignas(16) unsigned char keep[16][16];
};

constexpr KeepMasks makeKeepMasks()
{
    KeepMasks masks{};
    for (int k = 0; k < 16; ++k)
        for (int i = 0; i < k; ++i)
            masks.keep[k][i] = 0xFF;
    return masks;
}

constexpr KeepMasks kKeepMasks = makeKeepMasks();
#endif

// Behind the characters read nothing of an earlier line may show: a short
// line's missing fields are read as blank, not as the last line's. `chunk`,
// stored at `at`, holds the line's last `found` ordinary characters and
// what follows them: only those are kept, and the chunks behind it cleared.
void clearBehind(LineBuffer& line, const char* chunk, std::size_t at, std::size_t found)
{
#if defined(__SSE2__)
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    const __m128i kept = _mm_and_si128(
        chars, _mm_load_si128(reinterpret_cast<const __m128i*>(kKeepMasks.keep[found])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + at), kept);
    for (std::size_t clear = at + 16; clear < kMaxLineLength; clear += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + clear), _mm_setzero_si128());
#else
    (void)chunk;
    std::memset(line.data() + at + found, 0, kMaxLineLength - at - found);
#endif
}

// The common line, read where the block holds a whole buffer's worth: up to
// 80 ordinary characters and its CR LF or LF, sixteen at a time with no
// bounds to check, and the buffer cleared behind them. Returns false, with
// nothing taken, where anything else comes: an empty line, a line end of
// another kind, a Ctrl-Z, any other control character.
__attribute__((always_inline)) inline bool takeCommonLine(InputFile& input, LineBuffer& line)
{
    if (input.end - input.next < kLineBufferSize)
        return false;
    const char* const from = input.block.data() + input.next;
    std::size_t at = 0;
    std::size_t found = 16;
    for (; at < kMaxLineLength; at += 16) {
        found = firstControl(from + at);
        if (at + found == 0)
            return false;                              // the line untouched: nothing may come of it
        std::memcpy(line.data() + at, from + at, 16);  // only the ordinary ones count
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
    clearBehind(line, from + at, at, found);
    line[ordinary] = '\n';
    input.next += ordinary + lineEnd;
    return true;
}

// The report of the run under way, for a run that ends inside the record
// loop (a floating-point failure): std::exit calls writeOutPending before it
// closes the streams, so the lines collected so far reach the file.
OutputFile* pendingOutput = nullptr;

void writeOutPending()
{
    if (pendingOutput != nullptr)
        writeOut(*pendingOutput);
}

// readLine, with the common line and the runs of ordinary characters taken
// sixteen at a time where kFast allows, or every character one by one.
template <bool kFast>
bool readLineWith(InputFile& input, LineBuffer& line)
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
        if (kFast) {
            stored = copyOrdinary(input, line, stored);
            if (stored == kMaxLineLength || input.next == input.end)
                continue;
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

__attribute__((noinline)) bool readLineGeneral(InputFile& input, LineBuffer& line)
{
    return readLineWith<true>(input, line);
}

}  // namespace

// The common line inline and with no registers to save; anything else, and
// the end of a block, the general way.
bool readLine(InputFile& input, LineBuffer& line)
{
    if (kLittleEndian && !input.failed && takeCommonLine(input, line))
        return true;
    return readLineGeneral(input, line);
}

bool readLinePlain(InputFile& input, LineBuffer& line) { return readLineWith<false>(input, line); }

// Flattened: where the build optimises across files, the reads, cuts and
// writers run in the loop itself, with no calls between them but to the
// rare ways kept out of line.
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
        endRun("usage: orbsum input.fil output.fil", kExitUsage);
    const char* const inputName = argv[1];
    const char* const outputName = argv[2];  // further arguments are ignored

    std::FILE* const input = openForReading(inputName);
    if (input == nullptr || isDirectory(input))
        endRun("nonexistant file", kExitNoInput);  // keep the spelling: scripts match it
    // Opening the input again for writing would empty it before it is read.
    if (isSameRegularFile(input, outputName))
        endRun("error opening file for write. possible full disk", kExitNoOutput);
    std::FILE* const output = openForWriting(outputName);
    if (output == nullptr)
        endRun("error opening file for write. possible full disk", kExitNoOutput);
    // A refused buffer setting only costs speed.
    (void)std::setvbuf(input, nullptr, _IONBF, 0);   // blocks go straight into InputFile::block
    (void)std::setvbuf(output, nullptr, _IONBF, 0);  // blocks go straight from OutputFile::block

    static InputFile in;  // 64 KiB each: kept off the stack
    static OutputFile out;
    in.file = input;
    out.file = output;
    pendingOutput = &out;
    (void)std::atexit(writeOutPending);  // cannot be refused: room for 32 is guaranteed
    reportRecords(in, out);
    writeOut(out);
    pendingOutput = nullptr;

    (void)std::fclose(input);  // nothing was written to it; its outcome does not matter
    // A full disk shows here: any block that could not be written during the
    // run left the error flag set, and so does a last write-out that fails.
    const bool lost = std::ferror(output) != 0;
    const bool closed = std::fclose(output) == 0;
    if (in.failed)
        endRun("error reading input file", kExitNoInput);  // the report so far is kept
    return closed && !lost ? kExitNormal : kExitCloseFailed;
}
