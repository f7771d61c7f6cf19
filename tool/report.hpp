// SPDX-License-Identifier: MIT
// The report: per satellite a block of sixteen lines and an empty line,
// written to the output file in the DOS text convention (every line feed
// stored as CR LF).
#pragma once

#include "element_record.hpp"
#include "fixed_text.hpp"

#include <array>
#include <cstddef>
#include <cstdio>

// The report's output file and the text collected for it. The writers put
// their lines straight into `block`; whenever a whole block has gathered it
// goes out in one write, and writeOut sends what is left.
inline constexpr std::size_t kOutputBlockSize = std::size_t{1024} * 1024;
inline constexpr std::size_t kWriteRoom = 1024;  // more than any one writer adds
struct OutputFile {
    std::FILE* file = nullptr;  // opened in binary mode, unbuffered
    std::size_t length = 0;     // characters collected in `block`
    std::array<char, kOutputBlockSize + kWriteRoom> block;
};

// Writes the collected text out to the file. Writes are not checked one by
// one: a failed write leaves the stream's error flag set, and the closing of
// the output looks at it.
void writeOut(OutputFile& output);

// "Satellite: " and the name line as read, its line end included when the
// read took one: a name cut at 80 characters leaves this line open.
void writeHeader(OutputFile& output, const LineBuffer& line);

// The same for a name line of `length` characters and its line end read
// where it stands, at `name`, with 80 characters readable there.
void writeHeader(OutputFile& output, const char* name, std::size_t length);

// "Satellite: ", the `length` bytes of the name at `name`, however many
// (they go out in pieces that fit the write room), and the line end.
void writeNameHeader(OutputFile& output, const char* name, std::size_t length);

// The catalog id line and the element set line.
void writeIdentity(OutputFile& output, const ElementRecord& record);

// A word right-aligned with blanks in front in at least `width` (at most 16)
// characters, at `at`; never cut, every character as it stands. Returns
// the end of the text; it may write anything into the 32 characters from
// `at` on.
char* putWord(char* at, const Word& word, std::size_t width);

// The texts of the numbers on one record's element lines, as the report
// prints them, blanks in front included, in the order of its lines.
struct ElementTexts {
    NumberText epochYear, epochDay, raOfNode, inclination, eccentricity, argumentPerigee,
        meanAnomaly, meanMotion, drag, semimajorAxis, apogeeHeight, perigeeHeight;
};

// The thirteen element lines and the empty line that closes the block,
// each number the fixed-point text of its value in the width and with the
// decimals of its layout, made by `put`: putFixed, or its plain twin.
void writeElements(OutputFile& output, const ElementRecord& record, PutFixed put);

// The same lines from the numbers' texts, made already, and the revolution
// number as it stands.
void writeElementTexts(OutputFile& output, const ElementTexts& texts, const Word& epochRevolution);
