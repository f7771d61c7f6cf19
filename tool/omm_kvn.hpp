// SPDX-License-Identifier: MIT
// OMM as KVN, the CCSDS keyword = value notation: one message after the
// other, each beginning with its CCSDS_OMM_VERS line, each a record. A
// line is "KEYWORD = value" (blanks around the keyword and the '=' count
// for nothing, nor do blanks at the line's end), a COMMENT line, a
// delimiter such as META_START, or blank. A value may be followed by its
// units in brackets ("15.50106981 [rev/day]"), which are read past; the
// name keeps whatever its line holds. Keywords are upper-case letters,
// digits and underscores.
#pragma once

#include "omm_fields.hpp"
#include "omm_input.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

// How a line of a message began in the message before, up to its value:
// the fast way reads a line that begins with the same bytes as that one
// was read, without looking at its keyword again. A publisher writes its
// messages alike, line for line: on bench/omm.sh's KVN catalogs 5,338 to
// 4,186 instructions a record (TLE fields) and 7,279 to 5,478 (the
// publisher's), callgrind's instr/record column.
enum class LineKind : unsigned char {
    kUnknown,  // none known
    kValue,    // "KEYWORD = " of `field` (kOtherField: one read past)
    kComment,  // "COMMENT" and a blank
    kBlank,    // the whole line but its line feed
    kVersion,  // "CCSDS_OMM_VERS ="
};
inline constexpr std::size_t kMostShapeLength = 32;
struct LineShape {
    // Zeros behind `length`; never a line feed.
    std::array<char, kMostShapeLength> bytes;
    std::uint32_t marks;  // a bit for each of them, the first the lowest
    LineKind kind;
    OmmField field;       // kOtherField but for a kValue line's field
    std::uint8_t length;  // of `bytes`, at most kMostShapeLength
};
// The lines of a message known so, from its CCSDS_OMM_VERS line on.
inline constexpr std::size_t kKnownLines = 64;

// Where the reading stands between messages.
struct KvnReading {
    bool nextMessage;         // the next message's CCSDS_OMM_VERS line was read already
    std::size_t messageLine;  // where the message being read began: its CCSDS_OMM_VERS line
    OmmValue keyword;         // a line's keyword while it is read
    // The fast way's, by the line's place in its message.
    std::array<LineShape, kKnownLines> shapes;
};

// Readies the reading of the messages, from the input's next byte on.
void startKvn(OmmInput& input, KvnReading& kvn);

// Reads the next message into `fields`; false when the text ends first.
bool readKvnRecord(OmmInput& input, KvnReading& kvn, OmmFields& fields);

// The same, the usual lines the fast way: blank, COMMENT, or "KEYWORD =
// value" inside a message, whole in the bytes shown, each read at once
// from where its line feed stands, and a line that begins as the line in
// its place in the message before did (its LineShape) as that one was.
// Every other line goes the plain way, readKvnRecord's, which defines the
// reading; both take the same messages into the same fields.
bool readKvnRecordFast(OmmInput& input, KvnReading& kvn, OmmFields& fields);
