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

#include "text.hpp"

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
    bool plain;           // no exponent: the digits stand as the report prints them
    int decimals;         // digits written behind the point (plain texts)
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
// is not: no sign, no point, no exponent.
Word wholeNumberOf(const char* text, std::size_t length);
