// SPDX-License-Identifier: MIT
// What the line reading, the cuts, the conversions and the report share:
// the line buffer, short words, a numeric field's place, a number's printed
// form and text, the character tests of a field's text, and the blanks that
// right-align a text.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

// One line of the input: at most 80 characters (its line feed included when
// it fits) and a terminator. The cuts write terminators into it.
inline constexpr std::size_t kLineBufferSize = 81;
using LineBuffer = std::array<char, kLineBufferSize>;

// A short text: the words of element line 1 and the revolution number, at
// most 5 characters there, and the longer catalog and revolution numbers
// other inputs may hold, up to 15. Only `length` of the characters count.
struct Word {
    std::array<char, 16> chars;
    std::size_t length;
};

// Where a numeric field stands on its line and how element sets write it:
// `width` columns from position `start`, the last `decimals` of them behind
// a point; with no decimals, no point. The report prints a field's value in
// the same width with the same decimals.
struct FieldLayout {
    std::size_t start;
    std::size_t width;
    int decimals;
};

// Where the ones digit stands within such a field, counted from its first
// column: in front of the point, or last where there are no decimals.
constexpr std::size_t onesPlace(const FieldLayout& field)
{
    return field.decimals > 0 ? field.width - static_cast<std::size_t>(field.decimals) - 2
                              : field.width - 1;
}

// How the report prints a number: right-aligned in at least `width`
// characters, with `decimals` decimals.
struct NumberFormat {
    std::size_t width;
    int decimals;
};

// A number's text as the report prints it, blanks in front included: at
// most 25 characters, the longest fixed-point text
// ("-1.79769313486231571e+308", longer than any width), and room behind
// them for the conversions' wide stores.
struct NumberText {
    std::array<char, 48> chars;
    std::size_t length;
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
