// SPDX-License-Identifier: MIT
#include "omm_date.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

OmmEpoch epoch(const std::string& text) { return epochOf(text.data(), text.size()); }

struct DateCase {
    const char* text;
    int year;
    std::uint64_t dayUnits;  // the day of the year in 10^-8 days
};

// Each expected day worked by hand: (h x 3600 + m x 60 + s) / 86400 of a
// day, rounded to eight decimals.
TEST(EpochOf, GivesTheDayOfTheYearAndItsFraction)
{
    // clang-format off
    const DateCase cases[] = {
        // 04:52:48.47232 is 17568.47232 s, 0.20333880 d exactly; 13 October is day 287 of 2020.
        {"2020-10-13T04:52:48.472320",     2020, 28720333880},
        {"2020-287T04:52:48.472320",       2020, 28720333880},  // the day-of-year form
        {"2020-10-13T04:52:48.472320Z",    2020, 28720333880},
        {"2020-10-13T04:52:48.47232",      2020, 28720333880},
        {"2020-10-13T04:52:48.4723200000000000000000000", 2020, 28720333880},
        {" 2020-10-13T04:52:48.472320\n",  2020, 28720333880},  // blank space around
        {"2024-01-01T00:00:00",            2024, 100000000},
        {"2024-01-01T12:00:00Z",           2024, 150000000},
        {"2024-01-01T00:00:00.5",          2024, 100000579},    // 0.5 s: 0.0000057870 d
        {"2024-02-29T00:00:00",            2024, 6000000000},   // a leap day
        {"2000-02-29T00:00:00",            2000, 6000000000},   // divisible by 400: a leap year
        {"2024-12-31T23:00:00",            2024, 36695833333},  // day 366 of a leap year
        {"2024-366T23:00:00",              2024, 36695833333},
        {"2023-12-31T06:00:00",            2023, 36525000000},
        {"0000-01-01T00:00:00",            0,    100000000},
        {"9999-12-31T00:00:00",            9999, 36500000000},
        // 23:59:59.9996 is 0.999999995 d: it rounds to the next day's .00000000.
        {"2023-06-30T23:59:59.9996",       2023, 18200000000},
        {"2023-12-31T23:59:59.9996",       2024, 100000000},    // and past 31 December
        {"2024-12-31T23:59:59.99999999",   2025, 100000000},
        {"9999-12-31T23:59:59.9999",       10000, 100000000},
        {"2023-06-30T23:59:59.9995",       2023, 18199999999},  // 0.9999999942 d
        // Halfway points: 0.000432 s is half a unit of 10^-8 d; a tie goes to even.
        {"2024-001T00:00:00.000432",       2024, 100000000},
        {"2024-001T00:00:00.001296",       2024, 100000002},    // 1.5 units
        {"2024-001T00:00:00.0004320000001", 2024, 100000001},   // just above the half
        {"2024-001T00:00:00.000431999",    2024, 100000000},    // just below it
    };
    // clang-format on
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        const OmmEpoch e = epoch(c.text);
        EXPECT_EQ(e.year, c.year);
        EXPECT_EQ(e.dayUnits, c.dayUnits);
    }
}

TEST(EpochOf, RefusesWhatIsNoDateOfTheseForms)
{
    const char* const cases[] = {
        "",
        "2020-10-13",            // no time
        "2020-10-13T04:52",      // no seconds
        "2020-10-13T04:52:48.",  // a point with no digit
        "2020-10-13T04:52:48.5ZZ",
        "2020-10-13T04:52:48+00:00",  // no offsets: UTC alone
        "2020-10-13t04:52:48",
        "2020-10-13 04:52:48",
        "20-10-13T04:52:48",
        "02020-10-13T04:52:48",
        "2020-1-13T04:52:48",
        "2020-10-3T04:52:48",
        "2020-13-01T00:00:00",  // month 13
        "2020-00-01T00:00:00",
        "2020-04-31T00:00:00",  // 31 April
        "2023-02-29T00:00:00",  // not a leap year
        "1900-02-29T00:00:00",  // divisible by 100 alone: not one
        "2023-366T00:00:00",    // day 366 of a common year
        "2024-367T00:00:00",
        "2024-000T00:00:00",
        "2020-10-13T24:00:00",  // hour 24
        "2020-10-13T23:60:00",
        "2020-10-13T23:59:60.5",  // a second of 60, a leap second too
        "2020-10-13T23:59:61",
        "-2020-10-13T04:52:48",
        "2020-10-13T04:52:48 x",
        "2020-10-13T04:52:4",
        "2020-10-13T04:5:48",
        "2020-10-13T04:52:48.47a320",  // a letter among the usual shape's digits
        "2O20-10-13T04:52:48.472320",
        "2020-10-13T04:52:48.4723-0",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_LT(epoch(text).year, 0);
    }
}

}  // namespace

namespace {

// Random epochs of the shape publishers write, against the day of the
// year counted month by month and the fraction rounded in whole numbers
// here, independently: (seconds x 10^6 + microseconds) / 864, a half to
// even, carried into the next day and year.
TEST(EpochOf, AgreesWithTheDayCountedMonthByMonth)
{
    std::mt19937 random(2026);
    const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 200000; ++i) {
        const int year = static_cast<int>(random() % 10000);
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int month = 1 + static_cast<int>(random() % 12);
        const int monthDays = daysIn[month - 1] + (month == 2 && leap ? 1 : 0);
        const int day = 1 + static_cast<int>(random() % static_cast<unsigned>(monthDays));
        const int second = static_cast<int>(random() % 86400);
        const int digits = static_cast<int>(random() % 7);  // of the fraction
        std::uint64_t scale = 1;
        for (int d = digits; d < 6; ++d)
            scale *= 10;
        const std::uint64_t micro = random() % 1000000 / scale * scale;  // `digits` of them written
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                      second / 3600, second / 60 % 60, second % 60);
        std::string epochText = text;
        if (digits > 0) {
            std::snprintf(text, sizeof text, ".%06llu", static_cast<unsigned long long>(micro));
            epochText += std::string(text).substr(0, static_cast<std::size_t>(digits) + 1);
        }
        int dayOfYear = day;
        for (int m = 1; m < month; ++m)
            dayOfYear += daysIn[m - 1] + (m == 2 && leap ? 1 : 0);
        const std::uint64_t q = static_cast<std::uint64_t>(second) * 1000000 + micro;
        std::uint64_t units = q / 864;
        if (q % 864 > 432 || (q % 864 == 432 && units % 2 == 1))
            ++units;
        int expectedYear = year;
        std::uint64_t expectedDay = static_cast<std::uint64_t>(dayOfYear) * kDayUnits + units;
        if (units == kDayUnits && dayOfYear == (leap ? 366 : 365)) {
            expectedYear = year + 1;
            expectedDay = kDayUnits;
        }
        SCOPED_TRACE(epochText);
        const OmmEpoch e = epoch(epochText);
        ASSERT_EQ(e.year, expectedYear);
        ASSERT_EQ(e.dayUnits, expectedDay);
        // The day-of-year form, with a Z, gives the same.
        char ordinal[16];
        std::snprintf(ordinal, sizeof ordinal, "%04d-%03d", year, dayOfYear);
        const OmmEpoch other = epoch(ordinal + epochText.substr(10) + "Z");
        ASSERT_EQ(other.year, expectedYear);
        ASSERT_EQ(other.dayUnits, expectedDay);
    }
}

}  // namespace
