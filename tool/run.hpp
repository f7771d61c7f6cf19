// SPDX-License-Identifier: MIT
// The run driver: the command line, the two files, the record loop and the
// end of the run with its exit status.
#pragma once

#include "line_reading.hpp"
#include "report.hpp"

// clang-format off
inline constexpr int kExitNormal        = 0;
inline constexpr int kExitUsage         = 1;    // fewer than two arguments
inline constexpr int kExitNoInput       = 2;    // input cannot be opened, or a read failed
inline constexpr int kExitNoOutput      = 3;    // output cannot be opened (or is the input)
inline constexpr int kExitFloatingPoint = 3;    // a floating-point failure stopped the run
inline constexpr int kExitOmm           = 4;    // an OMM document's fault stopped the run
inline constexpr int kExitCloseFailed   = 255;  // some of the report could not be written out
// clang-format on

// The record loop: reads the input three lines a record and writes each
// record's report into `output`, leaving the last of it collected there
// for writeOut. Usual records go the fast way (reportUsualRecords), every
// other record the plain way (readLine and the cuts), both on the fast
// conversions. A record cut short by the end of the input (or a failed
// read) ends the loop with the lines already written for it.
void reportRecords(InputFile& input, OutputFile& output);

// The same loop with every record the plain way, on the plain twins of the
// conversions alone: the definition the fast ways are held to.
void reportRecordsPlain(InputFile& input, OutputFile& output);

// The whole input's report: its form told once, from its first bytes
// (inputFormOf), then the three-line way (reportRecords) or the OMM way
// (reportOmmRecords) through to its end.
void reportInput(InputFile& input, OutputFile& output);

// The whole run for `orbsum input output`; returns the exit status, or ends
// the run itself with a message.
int runOrbsum(int argc, char** argv);
