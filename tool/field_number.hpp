// SPDX-License-Identifier: MIT
// A field's number: the text of a numeric field of an element line read as
// a double. The common shape of a field (up to seven digits, a point, up to
// eight digits) goes a fast way; everything else, and every field on hosts
// where the fast way is not exact, the plain way. Both give the same double.
#pragma once

#include "element_record.hpp"

#include <cstddef>

// The number written from position `start` up to the first terminator after
// it; the buffer holds one, as every line read does at position 80 at the
// latest. Never fails: no digit gives zero, a magnitude of 1e307 or more the
// largest finite double, a nonzero magnitude below 1e-306 zero. The sign
// comes last, so "-" and "-0" give negative zero. Takes no hexadecimal,
// no inf or nan and no decimal comma, whatever the locale.
double parseNumber(const LineBuffer& line, std::size_t start);

// The same number by the plain way alone: the twin the fast way is held to.
double parseNumberPlain(const LineBuffer& line, std::size_t start);

// parseNumber for a field of `width` columns (at most 16) from `start`, the
// terminator right behind them, and 16 characters readable from `start`.
// The field's usual shape goes a faster way still: blanks, perhaps a minus,
// digits with the point at position `point` of the field (`width`: no
// point), and digits up to its end, at most eight on each side of the point.
double parseNumberInColumns(const LineBuffer& line, std::size_t start, std::size_t width,
                            std::size_t point);

// The same, and the field's characters into `text`; `text.canonical` says
// whether the field is canonical (see FieldText).
double parseNumberInColumns(const LineBuffer& line, std::size_t start, std::size_t width,
                            std::size_t point, FieldText& text);

// The six white-space characters of a field: blank, \t, \n, \v, \f, \r.
// Most characters lie above the blank, and one comparison settles those.
inline bool isWhite(unsigned char c) { return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r')); }

// The terminator, and any byte outside 7-bit ASCII, ends a field's text.
inline bool endsText(unsigned char c) { return c == 0 || c >= 0x80; }
