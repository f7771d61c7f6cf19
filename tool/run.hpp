// SPDX-License-Identifier: MIT
// The run driver: the command line, the two files, the record loop and the
// end of the run with its exit status.
#pragma once

#include "element_record.hpp"
#include "report.hpp"

#include <array>
#include <cstddef>
#include <cstdio>

// clang-format off
inline constexpr int kExitNormal        = 0;
inline constexpr int kExitUsage         = 1;    // fewer than two arguments
inline constexpr int kExitNoInput       = 2;    // input cannot be opened, or a read failed
inline constexpr int kExitNoOutput      = 3;    // output cannot be opened (or is the input)
inline constexpr int kExitFloatingPoint = 3;    // a floating-point failure stopped the run
inline constexpr int kExitCloseFailed   = 255;  // some of the report could not be written out
// clang-format on

// The input is taken in blocks this large; memory does not grow with the file.
inline constexpr std::size_t kInputBlockSize = std::size_t{64} * 1024;

// The input file read as DOS text: every CR byte is dropped, a line feed ends
// a line, and the text ends in front of the first Ctrl-Z.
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

// The same reading, every character one by one: the twin that readLine's
// common line, taken sixteen characters at a time, is held to.
bool readLinePlain(InputFile& input, LineBuffer& line);

// The record loop: reads the input three lines a record and writes each
// record's report into `output`, leaving the last of it collected there
// for writeOut. A record cut short by the end of the input (or a failed
// read) ends the loop with the lines already written for it.
void reportRecords(InputFile& input, OutputFile& output);

// The whole run for `orbsum input output`; returns the exit status, or ends
// the run itself with a message.
int runOrbsum(int argc, char** argv);
