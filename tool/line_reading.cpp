// SPDX-License-Identifier: MIT
#include "line_reading.hpp"

#include "numbers.hpp"

#include <cstdint>
#include <cstring>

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

// The top bit of each byte of the word that is below 0x1B, exactly: its low
// seven bits plus 0x65 reach 0x80 from 0x1B on, with no carry into the next
// byte, and a byte of 0x80 and up has its top bit already.
std::uint64_t controlBytes(std::uint64_t eight)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    return ~(((eight & kLow7) + kOnes * 0x65) | eight) & (kOnes * 0x80);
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

// Eight characters at a time in a word, the same on every host.
std::size_t ordinaryLength(const char* from)
{
    for (std::size_t at = 0; at < kMaxLineLength; at += 8) {
        // The first byte in memory order is the lowest of the word on a
        // little-endian host, the highest on a big-endian one.
        const std::uint64_t marks = controlBytes(wordAt(from + at));
        if (marks != 0)
            return at + static_cast<std::size_t>(
                            (kLittleEndian ? __builtin_ctzll(marks) : __builtin_clzll(marks)) / 8);
    }
    return kMaxLineLength;
}
