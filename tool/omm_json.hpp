// SPDX-License-Identifier: MIT
// OMM as JSON (RFC 8259): an array of objects, one a record, or one object
// alone. A member the report reads holds a string or a number (its text,
// as written), or null, which is the same as the member left out; any
// other member holds any JSON value, read past. Strings are UTF-8 with
// JSON's escapes; nothing but blank space may follow the top value.
#pragma once

#include "omm_fields.hpp"
#include "omm_input.hpp"

// Arrays and objects nest at most this deep, the top value counted.
inline constexpr int kMostJsonDepth = 64;

// Where the reading stands in the top value.
struct JsonReading {
    bool inArray;   // the records stand in the top array
    bool started;   // a record was read, or the lone object
    bool ended;     // the top value is closed
    OmmValue name;  // a member's name while it is read
};

// Reads the top value's start, from the input's next byte on.
void startJson(OmmInput& input, JsonReading& json);

// Reads the next object into `fields`; false when the top value ends.
bool readJsonRecord(OmmInput& input, JsonReading& json, OmmFields& fields);

// The same, the usual object the fast way: whole in the bytes shown, no
// escape, control byte or byte from 0x80 up in its strings, its values
// strings, numbers and nulls, read at once. Every other object goes the
// plain way, readJsonRecord's, which defines the reading; both take the
// same objects into the same fields.
bool readJsonRecordFast(OmmInput& input, JsonReading& json, OmmFields& fields);
