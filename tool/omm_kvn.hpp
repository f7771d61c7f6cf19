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

// Where the reading stands between messages.
struct KvnReading {
    bool nextMessage;  // the next message's CCSDS_OMM_VERS line was read already
    OmmValue keyword;  // a line's keyword while it is read
};

// Readies the reading of the messages, from the input's next byte on.
void startKvn(OmmInput& input, KvnReading& kvn);

// Reads the next message into `fields`; false when the text ends first.
bool readKvnRecord(OmmInput& input, KvnReading& kvn, OmmFields& fields);

// The same, the usual lines the fast way: blank, COMMENT, or "KEYWORD =
// value" inside a message, whole in the bytes shown, each read at once
// from where its line feed stands. Every other line goes the plain way,
// readKvnRecord's, which defines the reading; both take the same messages
// into the same fields.
bool readKvnRecordFast(OmmInput& input, KvnReading& kvn, OmmFields& fields);
