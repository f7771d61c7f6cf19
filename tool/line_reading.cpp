// SPDX-License-Identifier: MIT
#include "line_reading.hpp"

#include "numbers.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kMaxLineLength = kLineBufferSize - 1;
constexpr char kCtrlZ = '\x1a';

// Reads the next block of the file behind the bytes not yet taken, which
// move to the front; false when nothing more comes. A Ctrl-Z has already
// ended the text, or a read has failed, when no block is read; a failed
// read leaves the bytes read before it.
bool refill(InputFile& input)
{
    if (input.textEnded || input.failed)
        return false;
    const std::size_t kept = input.end - input.next;
    std::memmove(input.block.data(), input.block.data() + input.next, kept);
    const std::size_t read = std::fread(input.block.data() + kept, 1, kInputBlockSize, input.file);
    input.next = 0;
    input.end = kept + read;
    std::memset(input.block.data() + input.end, 0, kMostAhead);
    if (read > 0)
        return true;
    if (std::ferror(input.file) != 0)
        input.failed = true;
    else
        input.textEnded = true;
    return false;
}

// The control bytes (below kControlBelow) among the bytes from `from` on, among
// which every byte that ends a line's text stands, as marks: the lowest
// for the first byte. With SSE2 sixteen bytes, a bit each; elsewhere eight
// in a word, the top bit of each byte, exactly: a byte's low seven bits
// plus 0x80 - kControlBelow reach 0x80 from kControlBelow on, with no
// carry into the next byte, and a byte of 0x80 and up has its top bit
// already.
#if defined(__SSE2__)
using Marks = unsigned;
constexpr std::size_t kMarkedAtOnce = 16;
Marks controlMarks(const char* from)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i top = _mm_set1_epi8(static_cast<char>(kControlBelow - 1));
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(chars, top), chars);
    return static_cast<Marks>(_mm_movemask_epi8(below));
}
std::size_t firstMarked(Marks marks) { return static_cast<std::size_t>(__builtin_ctz(marks)); }
#else
using Marks = std::uint64_t;
constexpr std::size_t kMarkedAtOnce = 8;
Marks controlMarks(const char* from)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    const std::uint64_t eight = loadLittle(from);
    return ~(((eight & kLow7) + kOnes * (0x80 - kControlBelow)) | eight) & (kOnes * 0x80);
}
std::size_t firstMarked(Marks marks)
{
    return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
}
#endif

// Whether a control byte (below 0x20) ends a line's text: a line feed, a
// CR, a Ctrl-Z or the zero byte, one bit each of the mask.
bool endsLineText(char control)
{
    constexpr std::uint32_t kEnds = 1U << '\n' | 1U << '\r' | 1U << kCtrlZ | 1U << 0;
    return ((kEnds >> static_cast<unsigned char>(control)) & 1U) != 0;
}

}  // namespace

bool readLine(InputFile& input, LineBuffer& line)
{
    if (input.failed && input.next == input.end)
        return false;  // a read failed before: nothing is stored
    std::size_t stored = 0;
    bool failed = false;  // by this read: what it stored is not delivered
    while (stored < kMaxLineLength) {
        if (input.next == input.end && !refill(input)) {
            failed = input.failed;
            if (failed)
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
    return !failed;
}

std::size_t bytesAhead(InputFile& input, std::size_t wanted, const char*& at)
{
    if (input.end - input.next < wanted)
        (void)refill(input);  // as much as the file still has
    at = input.block.data() + input.next;
    return input.end - input.next;
}

void takeBytes(InputFile& input, std::size_t count) { input.next += count; }

// The control bytes first, sixteen (with SSE2) or eight (in a word) at a
// time in one test, and of those only a tab or another that does not end
// the text is passed by one at a time. The host's instructions decide in
// controlMarks and nowhere else.
std::size_t ordinaryLength(const char* from, std::size_t most)
{
    for (std::size_t at = 0; at < most; at += kMarkedAtOnce) {
        for (Marks marks = controlMarks(from + at); marks != 0; marks &= marks - 1) {
            const std::size_t first = at + firstMarked(marks);
            if (first >= most || endsLineText(from[first]))
                return first < most ? first : most;
        }
    }
    return most;
}
