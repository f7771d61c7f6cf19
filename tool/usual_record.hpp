// SPDX-License-Identifier: MIT
// The usual record: the one nearly every catalog holds throughout, a name
// line and two element lines of 69 columns standing whole in the input
// block, every field in the shape element sets write it. Such a record goes
// the fast way, as one: its lines are read where they stand, each element
// line's shape is settled at once, and the report's texts are the fields'
// own characters, with values only where the sizes need them. Every other
// record goes the plain way (readLine, the cuts and the writers, each
// conversion's plain twin), which defines the report: both ways give the
// same bytes.
#pragma once

#include "element_record.hpp"
#include "line_reading.hpp"
#include "report.hpp"

// Reports the record that starts at the input's next byte when it is a
// usual one, with `record` for its values and texts, takes its three lines
// from the input and returns true. Otherwise returns false, having taken
// and written nothing. A record that would fail (a zero mean motion) is not
// a usual one.
bool reportUsualRecord(InputFile& input, OutputFile& output, ElementRecord& record);
