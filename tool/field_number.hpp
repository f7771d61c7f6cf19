// SPDX-License-Identifier: MIT
// A field's number: the text of a numeric field of an element line read as
// a double. parseNumber reads any text, the plain way; a field that the
// usual record has found of its usual shape is read the fast way, straight
// from its digits, and its text in the report is its own characters. Both
// give the same double, and the text is the one the report makes of it.
#pragma once

#include "numbers.hpp"
#include "text.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The number written from position `start` up to the first terminator after
// it; the buffer holds one, as every line read does at position 80 at the
// latest. Never fails: no digit gives zero, a magnitude of 1e307 or more the
// largest finite double, a nonzero magnitude below 1e-306 zero. The sign
// comes last, so "-" and "-0" give negative zero. Takes no hexadecimal,
// no inf or nan and no decimal comma, whatever the locale.
double parseNumber(const LineBuffer& line, std::size_t start);

// The double nearest to the decimal number of `count` digits x 10^power,
// exactly as parseNumber makes it from the same digits: they stand from
// `first` on, the first not zero, with at most one point among them, and
// `whole` is their number where there are at most 19. The caller keeps the
// value between 1e-306 and 1e307, as parseNumber does. Any count: other
// inputs than element lines may write more digits than a line holds.
double nearestDecimal(const char* first, int count, std::uint64_t whole, int power);

// The fast way, for the fields that the usual record has found of their
// usual shape, on hosts that evaluate doubles as doubles. Inline: the usual
// record calls them with its layouts as constants, which fold in.

// The number of the `count` (1 to 8) characters at `chars`, each a
// digit or a blank in front of the digits counting as zero. Reads eight
// characters from `chars` on.
inline std::uint64_t digitsValue(const char* chars, std::size_t count)
{
    // All eight in a word, the first in its lowest byte, each its low four
    // bits (a blank, 0x20, gives 0); the ones behind the count shifted out
    // at the top, zeros coming in in front. Then pairs, fours and the eight
    // summed in place: every sum fits its slot (99, 9999, 99999999), so no
    // slot carries into the next.
    std::uint64_t word = loadLittle(chars);
    word = (word & (kOnes * 0x0F)) << (8 * (8 - count));
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFFULL;
}

// The number of a field of `field`'s layout on `line` whose characters are
// of the usual shape: blanks, then digits, with the point where the layout
// has it and a digit in the ones column in front of it; at most eight in
// front of the point and eight behind it. Reads eight characters from each
// run of digits on.
inline double usualFieldValue(const char* line, const FieldLayout& field)
{
    // Exact: the whole number of the field's digits is below 2^53 (the
    // layouts keep them to 15, see digitsOf) and so a double, 10^decimals
    // is one too, and one division rounds once, to the double nearest the
    // field's number, which parseNumber gives.
    const char* const chars = line + field.start;
    const auto decimals = static_cast<std::size_t>(field.decimals);
    const std::size_t front = decimals > 0 ? field.width - decimals - 1 : field.width;
    assert(front <= 8 && decimals <= 8 && kDoubleEvaluation);
    std::uint64_t whole = digitsValue(chars, front);
    if (decimals > 0)
        whole = whole * kPowersOfTen[decimals] + digitsValue(chars + front + 1, decimals);
    return static_cast<double>(static_cast<std::int64_t>(whole)) / kExactPowersOfTen[decimals];
}

// That field's text as the report prints its number in the field's width
// and decimals: the characters as they stand, the zeros in front of the
// ones digit blanked. Reads 16 characters from the field's first column.
inline NumberText usualFieldText(const char* line, const FieldLayout& field)
{
    NumberText text;  // only the first `length` characters are set
    // The field's number printed in its own width and decimals is the field
    // itself once the zeros in front of its ones digit are blanks: its
    // double lies within whole x 2^-53 of the field's number, far less than
    // the half unit of its last decimal that could change the text.
    const char* const chars = line + field.start;
    const std::size_t ones = onesPlace(field);  // at most 7: the zeros stand in front of it
    // Without a branch, for how many there are differs from record to
    // record. A blank or a zero with 0x10 set is a zero: `others` has a
    // zero byte for each and a digit's value below 0x10 for the rest, and
    // the ones digit's byte is marked. Taking 1 from it sets the bits of
    // the bytes in front of the first byte that is not zero, and there a
    // zero loses its 0x10 and becomes a blank.
    std::uint64_t front = loadLittle(chars);
    const std::uint64_t others =
        ((front | kOnes * 0x10) ^ (kOnes * '0')) | (std::uint64_t{1} << (8 * ones));
    front &= ~((others - 1) & (kOnes * 0x10));
    storeLittle(text.chars.data(), front);
    std::memcpy(text.chars.data() + 8, chars + 8, 8);  // only the field's own count
    text.length = field.width;
    return text;
}
