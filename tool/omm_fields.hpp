// SPDX-License-Identifier: MIT
// The fields of an OMM record that the report reads, as a reader finds
// them: each value's text, decoded from the form's quoting and escapes,
// and the line it starts on. Every other field is read past.
#pragma once

#include "omm_input.hpp"

#include <array>
#include <cstddef>
#include <cstring>

// The fields the report reads, by the name every form writes them under.
enum OmmField : unsigned char {
    kObjectName,       // the header line's name
    kNoradCatId,       // the catalog number
    kEpoch,            // the epoch year and day
    kMeanMotion,       // revolutions per day
    kEccentricity,     //
    kInclination,      // degrees
    kRaOfAscNode,      // degrees
    kArgOfPericenter,  // degrees
    kMeanAnomaly,      // degrees
    kElementSetNo,     // may be missing: an empty element set
    kRevAtEpoch,       // may be missing: a blank revolution number
    kMeanMotionDot,    // the drag, revolutions per day per day; may be missing: 0
    kOtherField,       // any other name: read past
};
inline constexpr std::size_t kOmmFieldCount = kOtherField;

// clang-format off
inline constexpr const char* kOmmFieldNames[kOmmFieldCount] = {
    "OBJECT_NAME", "NORAD_CAT_ID", "EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION",
    "RA_OF_ASC_NODE", "ARG_OF_PERICENTER", "MEAN_ANOMALY", "ELEMENT_SET_NO", "REV_AT_EPOCH",
    "MEAN_MOTION_DOT"};
// clang-format on

// The field of that name, exactly as written (case counts), or kOtherField.
OmmField ommFieldNamed(const char* name, std::size_t length);

// The longest name and value a reader keeps: a longer value of a field
// the report reads, or a longer name, is an OMM error.
inline constexpr std::size_t kMostValueLength = 4096;
inline constexpr std::size_t kMostNameLength = 4096;

// One field's value as the record holds it.
struct OmmValue {
    bool given;          // the record holds the field
    std::size_t line;    // where its value starts
    std::size_t length;  // of `text`
    std::array<char, kMostValueLength> text;
};

struct OmmFields {
    std::array<OmmValue, kOmmFieldCount> values;
    std::size_t endLine;  // where the record ends: a missing field is reported there
};

// Every field not given, for the next record.
void clearFields(OmmFields& fields);

// The value of `field`, starting on `line`, empty: an OMM error when the
// record holds the field already.
OmmValue& startValue(const OmmInput& input, OmmFields& fields, OmmField field, std::size_t line);

// Adds `count` bytes to the value of `field`: an OMM error when it grows
// longer than kMostValueLength. A reader that keeps a name there gives
// kOtherField: the error then speaks of a name.
void addToValue(const OmmInput& input, OmmValue& value, OmmField field, const char* bytes,
                std::size_t count);

// The value of `field` given whole at once, as a reader's fast way finds
// it: `length` (at most kMostValueLength) bytes from `from` on, starting on
// `line`. Copies sixteen bytes where there are no more: the bytes shown
// have room behind them.
inline void copyValue(OmmValue& value, const char* from, std::size_t length, std::size_t line)
{
    value.given = true;
    value.line = line;
    value.length = length;
    if (length <= 16)
        std::memcpy(value.text.data(), from, 16);
    else
        std::memcpy(value.text.data(), from, length);
}
