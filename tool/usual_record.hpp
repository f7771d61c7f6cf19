// SPDX-License-Identifier: MIT
// The usual record: the one nearly every catalog holds throughout, a name
// line and two element lines of 68 to 79 columns, every field the report
// reads in the shape element sets write it. Such a record goes the fast
// way, as one: its lines are read where they stand in the input, each
// element line's shape is settled at once, and the report's texts are the
// fields' own characters, with values only where the sizes need them.
// Usual records in a row are found a few at a time, and their sizes
// derived together before any of them is written. Every other record goes
// the plain way (readLine, the cuts and the writers), which defines the
// report: both ways give the same bytes.
#pragma once

#include "line_reading.hpp"
#include "report.hpp"

// Reports the usual records that follow each other from the reading
// position on, up to eight, takes their bytes from the input and returns
// how many. Returns 0 when the next record is not a usual one, having
// taken and written nothing. A record that would fail (a zero mean
// motion) is not a usual one.
std::size_t reportUsualRecords(InputFile& input, OutputFile& output);
