// SPDX-License-Identifier: MIT
// An OMM value's number, in every form alike: the text of a CSV field, a
// JSON string or number, an XML element or a KVN value, blank space around
// it allowed (blanks, tabs, line ends). OMM's syntax is strict: an optional
// sign, digits with at most one point (".1845686", "5."), and an exponent
// of at least one digit behind E or e ("-.22483E-4"); nothing else, no
// blank inside, no inf, nan or hexadecimal. The value is the double
// parseNumber gives for the same digits; one scan finds what each field's
// conversion needs.
#pragma once

#include "field_number.hpp"
#include "fixed_text.hpp"
#include "text.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>

// What a scan of a number's text finds.
struct OmmNumber {
    bool isNumber;        // the whole text is one number of OMM's syntax
    bool negative;        // a minus in front, of zero too
    const char* first;    // the first significant digit; a point may stand among them
    int count;            // significant digits from `first` on, zeros at the end included
    int trailingZeros;    // how many of those are zeros at the end
    std::uint64_t whole;  // the digits' number, where count <= 19
    int magnitude;        // the value is 0.d1d2d3... x 10^magnitude (no digits: zero)
};

// The scan of the `length` bytes at `text`.
OmmNumber scanOmmNumber(const char* text, std::size_t length);

// The double nearest to the number, as parseNumber reads the same digits:
// a magnitude of 1e307 or more gives the largest finite double, a nonzero
// one below 1e-306 zero, and a minus sign in front of zero negative zero.
double valueOf(const OmmNumber& number);

// The number's magnitude in ten-millionths, k where it is k x 10^-7 for a
// whole k below 10^7 (".1845686" and "0.18456860" give 1845686, "1E-7"
// gives 1, zero 0); -1 where it is not. The eccentricity's seven columns
// hold such a k.
std::int64_t tenMillionthsOf(const OmmNumber& number);

// The most digits of a whole number the report keeps: a Word's 15.
inline constexpr std::size_t kMostWholeDigits = 15;

// A whole number's digits, its zeros in front dropped ("0" for zero): the
// text, blank space around it aside, is digits alone, with at most
// kMostWholeDigits of them behind its zeros in front. An empty Word when it
// is not: no sign, no point, no exponent. Reads 32 bytes from `text` on,
// as a value's text allows.
Word wholeNumberOf(const char* text, std::size_t length);

// The number's text as the report prints it in `width` with `decimals`:
// where its value has at most `decimals` decimals, however it is written
// ("0.5", "5E-1"), it is written with at most 19 significant digits, and
// its digits, once zeros fill the decimals, are at most 15, its own
// digits in their places, zeros around them, blanks in front; otherwise
// the text `put` makes of valueOf's double (putFixed, or its plain twin).
//
// Exact: the digits make a whole N = |number| x 10^decimals below 10^15,
// and the double lies within N x 2^-53 < 0.12 units of the last decimal of
// the number, so the report's rounding of it to `decimals` decimals (to a
// 64-bit significand first, off by less than 2^-14 units more) gives N
// back; the minus sign follows the number's, as the double's sign does.
NumberText numberText(const OmmNumber& number, std::size_t width, int decimals, PutFixed put);

// A number written as element sets write one, as the fast way takes it:
// an optional minus, digits, and a point with digits behind it, or none;
// nothing around it, sixteen bytes at most.
struct UsualNumber {
    NumberText text;  // its report text, as numberText makes it; length 0: not usual
    bool negative;
    const char* integer;  // the digits in front of the point
    int integerDigits;
    const char* fraction;  // those behind it
    int decimals;
};

// The usual number of the `length` bytes at `text`, with its text in
// `width` (at most 16) with `decimals`: a text of length 0 where it has
// another shape, more decimals, or more than 15 digits once zeros fill
// the decimals; numberText takes every number, those too, and gives the
// same text for these. Reads 16 bytes from `text` on, and from each run
// of digits on, as a value's text allows.
UsualNumber usualNumber(const char* text, std::size_t length, std::size_t width, int decimals);

// A usual number's digits as one whole number (at most 15 of them).
std::uint64_t digitsOf(const UsualNumber& number);

// A usual number's double, as parseNumber makes it of its digits.
double valueOf(const UsualNumber& number);

// A number written as element sets write the field the report prints it
// by: digits, the point and exactly `decimals` digits behind it, a minus
// in front or none, no zero in front of the ones digit, 15 digits at
// most. Its text is the number itself, blanks in front to fill `width`
// (at most 16): into `text`. False, nothing set, where the number is
// written otherwise; usualNumber and numberText take those. Reads 16
// bytes from `text` on, as a value's text allows.
bool fieldShapedNumber(const char* text, std::size_t length, std::size_t width, int decimals,
                       NumberText& out);

// Such a number's digits as one whole number, its sign aside, where it has
// seven decimals or more (the mean motion's eight, the eccentricity's
// seven): then at most eight digits stand on either side of the point.
inline std::uint64_t fieldShapedDigits(const char* text, std::size_t length, int decimals)
{
    assert(decimals >= 7 && decimals <= 8);
    const std::size_t start = text[0] == '-' ? 1 : 0;
    const std::size_t point = length - static_cast<std::size_t>(decimals) - 1;
    return digitsValue(text + start, point - start) * kPowersOfTen[decimals] +
           digitsValue(text + point + 1, static_cast<std::size_t>(decimals));
}

// The digits among the sixteen bytes from `at` on, a bit each, the lowest
// for the first byte: the host's instructions decide here (SSE2, or eight
// bytes in a word). A reader's fast way takes a number's digits so.
unsigned digitBits(const char* at);
