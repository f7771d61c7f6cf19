// SPDX-License-Identifier: MIT
// A field's number: the text of a numeric field of an element line read as
// a double. parseNumber reads any text, the plain way; a field that the
// usual record has found of its usual shape is read the fast way, straight
// from its digits, and its text in the report is its own characters. Both
// give the same double, and the text is the one the report makes of it.
#pragma once

#include "text.hpp"

#include <cstddef>

// The number written from position `start` up to the first terminator after
// it; the buffer holds one, as every line read does at position 80 at the
// latest. Never fails: no digit gives zero, a magnitude of 1e307 or more the
// largest finite double, a nonzero magnitude below 1e-306 zero. The sign
// comes last, so "-" and "-0" give negative zero. Takes no hexadecimal,
// no inf or nan and no decimal comma, whatever the locale.
double parseNumber(const LineBuffer& line, std::size_t start);

// The number of a field of `field`'s layout (at most 15 digits) on `line`
// whose characters are of the usual shape: blanks, then
// digits, with the point where the layout has it and a digit in the ones
// column in front of it. The fast way, for hosts that evaluate doubles as
// doubles.
double usualFieldValue(const char* line, const FieldLayout& field);

// That field's text as the report prints its number in the field's width
// and decimals: the characters as they stand, the zeros in front of the
// ones digit blanked. Reads 16 characters from the field's first column.
void usualFieldText(const char* line, const FieldLayout& field, NumberText& text);
