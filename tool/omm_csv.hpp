// SPDX-License-Identifier: MIT
// OMM as CSV: a header row of names, then one record a row, as RFC 4180
// writes them. Fields are separated by commas and rows by line ends (CR LF
// or LF); a field in double quotes may hold commas, line ends and quotes
// written twice. Empty lines are read past. Each row holds as many fields
// as the header, in the header's order, whatever that is.
#pragma once

#include "omm_fields.hpp"
#include "omm_input.hpp"

#include <array>
#include <cstddef>

// The most columns a header may name.
inline constexpr std::size_t kMostColumns = 1024;

// What the header says: each column's field.
struct CsvReading {
    std::size_t columns;
    std::array<OmmField, kMostColumns> fieldOf;
    OmmValue name;  // a header name while it is read
};

// Reads the header row, from the input's next byte on.
void startCsv(OmmInput& input, CsvReading& csv);

// Reads the next row into `fields`; false when the text ends first.
bool readCsvRecord(OmmInput& input, CsvReading& csv, OmmFields& fields);

// The same, the usual row the fast way: whole in the bytes shown, its
// fields unquoted or quoted with neither a quote nor a line end inside,
// split at once. Every other row goes the plain way, readCsvRecord, which
// defines the reading; both take the same rows into the same fields.
bool readCsvRecordFast(OmmInput& input, CsvReading& csv, OmmFields& fields);
