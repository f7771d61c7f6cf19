// SPDX-License-Identifier: MIT
// OMM as JSON (RFC 8259): an array of objects, one a record, or one object
// alone. A member the report reads holds a string or a number (its text,
// as written), or null, which is the same as the member left out; any
// other member holds any JSON value, read past. Strings are UTF-8 with
// JSON's escapes; nothing but blank space may follow the top value.
#pragma once

#include "omm_fields.hpp"
#include "omm_input.hpp"

#include <cstddef>
#include <cstdint>

// Arrays and objects nest at most this deep, the top value counted.
inline constexpr int kMostJsonDepth = 64;

// The bytes in front of a member's value as the fast way last read them
// at the same place of an object: blank space, the comma (not in front of
// the first member), the name in quotes and the colon. A catalog's objects
// name the same members in the same order, spaced alike, so these bytes
// come again, and the member is known from one comparison.
struct JsonLead {
    char bytes[32];
    std::size_t length;     // of `bytes`, 32 at most; 0 where none was read
    std::uint32_t mask;     // a bit for each compared, the lowest for the first
    std::size_t lineFeeds;  // among them
    OmmField field;         // the member's
};

// A lead for each member of an object the fast way reads, the last kept
// none: an object of more members goes the plain way.
inline constexpr std::size_t kJsonLeads = 64;

// Where the reading stands in the top value.
struct JsonReading {
    bool inArray;                // the records stand in the top array
    bool started;                // a record was read, or the lone object
    bool ended;                  // the top value is closed
    OmmValue name;               // a member's name while it is read
    JsonLead leads[kJsonLeads];  // the fast way's, of the last usual object
};

// Reads the top value's start, from the input's next byte on.
void startJson(OmmInput& input, JsonReading& json);

// Reads the next object into `fields`; false when the top value ends.
bool readJsonRecord(OmmInput& input, JsonReading& json, OmmFields& fields);

// The same, the usual object the fast way: whole in the bytes shown, no
// escape, control byte or byte from 0x80 up in its strings, its values
// strings, numbers and nulls, read at once, the bytes in front of each
// value compared with the last object's first. Every other object goes
// the plain way, readJsonRecord's, which defines the reading; both take
// the same objects into the same fields.
bool readJsonRecordFast(OmmInput& input, JsonReading& json, OmmFields& fields);
