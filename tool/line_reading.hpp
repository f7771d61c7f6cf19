// SPDX-License-Identifier: MIT
// The input file read as DOS text, line by line: every CR byte is dropped,
// a line feed ends a line, and the text ends in front of the first Ctrl-Z.
// readLine takes any line into the LineBuffer, one character at a time;
// the usual record's lines are read where they stand in the block, and
// ordinaryLength is how that way finds where such a line ends.
#pragma once

#include "text.hpp"

#include <array>
#include <cstddef>
#include <cstdio>

// The input is taken in blocks this large; memory does not grow with the file.
inline constexpr std::size_t kInputBlockSize = std::size_t{1024} * 1024;

// The input file and the block read from it last.
struct InputFile {
    std::FILE* file = nullptr;  // opened in binary mode, unbuffered
    std::size_t next = 0;       // first unread byte of `block`
    std::size_t end = 0;        // bytes in `block`
    bool atEnd = false;         // a read found no character left
    bool textEnded = false;     // the file's end or a Ctrl-Z: nothing more to take
    bool failed = false;        // the host failed a read: no read delivers again
    std::array<char, kInputBlockSize> block;
};

// Reads the next line into `line`: characters up to and including a line
// feed, but at most 80 (a longer line comes in pieces of 80), then a
// terminator, and the rest of the buffer cleared. Returns false and leaves
// `line` untouched when the input has no character left; returns false too
// when a read fails, and so does every later call.
bool readLine(InputFile& input, LineBuffer& line);

// How many of the 80 characters from `from` on come before the first
// control byte (below 0x1B: line feed, CR, Ctrl-Z, the zero byte, a tab and
// the others); 80 when none does. Reads all 80, whatever they hold.
std::size_t ordinaryLength(const char* from);

// The length of the line end at `at`: 2 for CR LF, 1 for a LF alone, 0 for
// anything else.
inline std::size_t lineEndLength(const char* at)
{
    return (at[0] == '\r' && at[1] == '\n') ? 2 : at[0] == '\n' ? 1 : 0;
}
