// SPDX-License-Identifier: MIT
// The input file read as DOS text: every CR byte is dropped, a line feed
// ends a line, and the text ends in front of the first Ctrl-Z. readLine
// takes any line into the LineBuffer, one character at a time. The usual
// record's way reads its lines where they stand instead: bytesAhead shows
// it the bytes from the reading position on, and takeBytes moves the
// position past those it has reported. This module alone moves the reading
// position and refills the block.
#pragma once

#include "text.hpp"

#include <array>
#include <cstddef>
#include <cstdio>

// The input is read in blocks this large; memory does not grow with the file.
inline constexpr std::size_t kInputBlockSize = std::size_t{1024} * 1024;

// The most bytes bytesAhead shows at once. The bytes not yet taken when
// the next block is read (fewer than this) are kept in front of it.
inline constexpr std::size_t kMostAhead = 4096;

// The input file and what has been read of it.
struct InputFile {
    std::FILE* file = nullptr;  // opened in binary mode, unbuffered
    std::size_t next = 0;       // first unread byte of `block`
    std::size_t end = 0;        // bytes read into `block`
    bool atEnd = false;         // a read found no character left
    bool textEnded = false;     // the file's end or a Ctrl-Z: nothing more to take
    bool failed = false;        // the host failed a read: nothing behind `end` comes
    // The bytes kept from the block before, the block read, and behind
    // them zero bytes, at least kMostAhead: whoever looks ahead may read
    // that far without testing where the bytes end.
    std::array<char, kMostAhead + kInputBlockSize + kMostAhead> block;
};

// Reads the next line into `line`: characters up to and including a line
// feed, but at most 80 (a longer line comes in pieces of 80), then a
// terminator, and the rest of the buffer cleared. Returns false and leaves
// `line` untouched when the input has no character left; returns false too
// when a read fails, and so does every later call.
bool readLine(InputFile& input, LineBuffer& line);

// The bytes from the reading position on, as they stand in the file (CRs
// and Ctrl-Z included): sets `at` to them and returns how many there are,
// at least `wanted` (at most kMostAhead) unless the file ends or fails
// sooner. The `wanted` + kMostAhead bytes from `at` on may all be read:
// those past the end of what the file holds are zero bytes.
std::size_t bytesAhead(InputFile& input, std::size_t wanted, const char*& at);

// Moves the reading position past `count` of the bytes bytesAhead showed.
void takeBytes(InputFile& input, std::size_t count);

// The control bytes lie below this: the line feed, the CR, the Ctrl-Z and
// the zero byte among them, and the tab.
inline constexpr int kControlBelow = 0x1B;

// How many of the `most` (at most 80) bytes from `from` on come before the
// first byte that ends a line's text: a line feed, a CR, a Ctrl-Z or the
// zero byte; `most` when none does. Every other byte, a tab among them, is
// ordinary. Reads `most` rounded up to a multiple of 16.
std::size_t ordinaryLength(const char* from, std::size_t most);

// A line end may hold this many bytes: CRs, then the line feed.
inline constexpr std::size_t kMostLineEnd = 8;

// The length of the line end at `at`: a line feed behind at most seven CRs
// (CR LF, LF alone, CR CR LF from a file converted twice), or 0 when no
// line feed comes so.
inline std::size_t lineEndLength(const char* at)
{
    if (at[0] != '\r')
        return at[0] == '\n' ? 1 : 0;
    if (at[1] == '\n')
        return 2;
    std::size_t crs = 1;
    while (crs < kMostLineEnd - 1 && at[crs] == '\r')
        ++crs;
    return at[crs] == '\n' ? crs + 1 : 0;
}
