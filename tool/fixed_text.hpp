// SPDX-License-Identifier: MIT
// A number's fixed-point text, as the report prints every number: rounded
// to nearest with exact halves to even, at most 18 significant digits,
// right-aligned in a minimum width. formatFixed is the definition, in exact
// integer arithmetic; putFixed writes the common values a fast way and
// hands every other to it. Both give the same text.
#pragma once

#include "text.hpp"

#include <array>
#include <cstddef>

// A number's text in fixed-point form: at most 25 characters
// ("-1.79769313486231571e+308" is the longest), and room behind them.
struct FixedText {
    std::array<char, 64> chars;
    std::size_t length;
};

// The text of `value` with `decimals` (0 to 18) decimals, rounded to nearest
// with exact halves to even, never more than 18 significant digits:
// - the minus sign follows the sign bit, so -0.0 gives "-0.0000";
// - from 10^(18 - decimals) up there are fewer decimals, from 10^17 none;
// - from 10^18 up the exponent form 1.23456789012345678e+020.
// The fixed form is exactly |value| x 10^Q rounded to a 64-bit significand,
// then to an integer; the exponent form is the exact decimal rounding.
FixedText formatFixed(double value, int decimals);

// formatFixed's text right-aligned with blanks in front in at least `width`
// (at most 16) characters, at `at`; returns the end of the text. It may
// write anything into the 48 characters from `at` on: only those up to the
// end count, and the caller leaves room. The plain way: the twin the fast
// way is held to.
char* putFixedPlain(char* at, double value, std::size_t width, int decimals);

// The same text, the common values the fast way.
char* putFixed(char* at, double value, std::size_t width, int decimals);

// Which of the two makes a text: putFixed, or the plain twin it is held to.
using PutFixed = char* (*)(char* at, double value, std::size_t width, int decimals);

// The text `put` makes of `value` in `width` with `decimals`.
inline NumberText fixedText(double value, std::size_t width, int decimals, PutFixed put)
{
    NumberText text;  // only the first `length` characters are set
    text.length = static_cast<std::size_t>(put(text.chars.data(), value, width, decimals) -
                                           text.chars.data());
    return text;
}
