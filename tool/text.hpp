// SPDX-License-Identifier: MIT
// What the line reading, the cuts, the conversions and the report share:
// the line buffer, short words, a numeric field's place and characters, the
// character tests of a field's text, and the blanks that right-align a text.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

// One line of the input: at most 80 characters (its line feed included when
// it fits) and a terminator. The cuts write terminators into it.
inline constexpr std::size_t kLineBufferSize = 81;
using LineBuffer = std::array<char, kLineBufferSize>;

// A short text of at most 5 characters and its terminator.
using Word = std::array<char, 6>;

// Where a numeric field stands on its line and how element sets write it:
// `width` columns (at most 16) from position `start`, the last `decimals`
// of them behind a point; with no decimals, no point. The report prints a
// field's value in the same width with the same decimals.
struct FieldLayout {
    std::size_t start;
    std::size_t width;
    int decimals;
};

// A numeric field's characters as they stand, and whether they are
// canonical: blanks, perhaps a minus, digits with the point where the
// layout has it, a digit in front of the point (or last, with no point)
// and no zero in front of the first digit but that one. A canonical field
// is, character for character, the text the report prints for its value in
// the field's width and decimals (" 98.7654" for %8.4lf), so the report
// copies it instead of converting the value back.
struct FieldText {
    std::array<char, 16> chars;  // from the field's first column; only `width` of them count
    bool canonical;
};

// The six white-space characters of a field: blank, \t, \n, \v, \f, \r.
// Most characters lie above the blank, and one comparison settles those.
inline bool isWhite(unsigned char c) { return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r')); }

// The terminator, and any byte outside 7-bit ASCII, ends a field's text.
inline bool endsText(unsigned char c) { return c == 0 || c >= 0x80; }

// Blanks in front of a text of `length` to fill `width` (at most 16):
// moves `at` past them. Writes 16 blanks, so the caller leaves room.
inline char* padTo(char* at, std::size_t width, std::size_t length)
{
    if (length >= width)
        return at;
    std::memset(at, ' ', 16);
    return at + (width - length);
}
