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

}  // namespace

bool readLine(InputFile& input, LineBuffer& line)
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

// The host's side, the one place it differs: with SSE2 (every x86-64 has
// it) sixteen characters are looked at at once, elsewhere eight in a word.
#if defined(__SSE2__)
std::size_t ordinaryLength(const char* from)
{
    const __m128i last = _mm_set1_epi8(kCtrlZ);
    for (std::size_t at = 0; at < kMaxLineLength; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        // A byte is below 0x1B where it equals its minimum with 0x1A.
        const auto marks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chars, last), chars)));
        if (marks != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(marks));
    }
    return kMaxLineLength;
}
#else
namespace {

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

}  // namespace

std::size_t ordinaryLength(const char* from)
{
    for (std::size_t at = 0; at < kMaxLineLength; at += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, from + at, 8);
        const std::uint64_t marks = controlBytes(eight);
        if (marks != 0)
            return at + bytesBefore(marks);
    }
    return kMaxLineLength;
}
#endif
