// SPDX-License-Identifier: MIT
// An OMM epoch turned into element line 1's: the year and the day of the
// year with its fraction in eight decimals, in exact integer arithmetic,
// the same for every form. The epoch is written YYYY-MM-DDThh:mm:ss or, in
// the CCSDS day-of-year form, YYYY-DDDThh:mm:ss, with a fraction of the
// second of any number of digits behind a point or none, and a Z or none;
// blank space around it is allowed.
#pragma once

#include <cstddef>
#include <cstdint>

// An epoch as element line 1 holds it.
struct OmmEpoch {
    int year;                // the whole year, one more where the day carried over; -1: no date
    std::uint64_t dayUnits;  // the day of the year (1 January is day 1) in 10^-8 days
};

// The day's fraction is rounded to eight decimals, to nearest, an exact
// half to even; a rounding up to the next day's .00000000 carries into the
// next day, and past 31 December into the next year. Year -1 where the text
// is not a date of the forms above or names none: a month of 13, a 30
// February, day 366 of a common year, an hour of 24, a second of 60 or more.
OmmEpoch epochOf(const char* text, std::size_t length);

// 10^8: the day's units in one day.
inline constexpr std::uint64_t kDayUnits = 100000000;
