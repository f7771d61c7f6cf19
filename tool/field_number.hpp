// SPDX-License-Identifier: MIT
// A field's number: the text of a numeric field of an element line read as
// a double. A field of its usual shape goes a fast way; any other field,
// and every field on hosts where the fast way is not exact, the plain way.
// Both give the same double.
#pragma once

#include "text.hpp"

#include <cstddef>

// The number written from position `start` up to the first terminator after
// it; the buffer holds one, as every line read does at position 80 at the
// latest. Never fails: no digit gives zero, a magnitude of 1e307 or more the
// largest finite double, a nonzero magnitude below 1e-306 zero. The sign
// comes last, so "-" and "-0" give negative zero. Takes no hexadecimal,
// no inf or nan and no decimal comma, whatever the locale. The plain way:
// the twin the fast way is held to.
double parseNumberPlain(const LineBuffer& line, std::size_t start);

// The same number for the field of `field`'s layout, the terminator right
// behind it and 16 characters readable from its start; its characters go to
// `text`, which says whether they are canonical. The usual shape (blanks,
// perhaps a minus, digits with the point where the layout has it) is read
// the fast way; everything else the plain way.
double parseNumber(const LineBuffer& line, const FieldLayout& field, FieldText& text);
