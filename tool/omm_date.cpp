// SPDX-License-Identifier: MIT
#include "omm_date.hpp"

#include "field_number.hpp"
#include "numbers.hpp"
#include "omm_number.hpp"

namespace {

// The text from `at` to `end`, read from the front.
struct DateText {
    const char* at;
    const char* end;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits as a number; -1 where they are not all there.
int takeDigits(DateText& text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i, ++text.at) {
        if (text.at == text.end || !isDigit(*text.at))
            return -1;
        value = value * 10 + (*text.at - '0');
    }
    return value;
}

bool take(DateText& text, char c)
{
    if (text.at == text.end || *text.at != c)
        return false;
    ++text.at;
    return true;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }

// The day of the year of a month's day; 0 where the month has no such day.
int dayOfYear(int year, int month, int day)
{
    constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return 0;
    const int leapDay = month == 2 && isLeapYear(year) ? 1 : 0;
    if (day > kDaysIn[month - 1] + leapDay)
        return 0;
    return kDaysBefore[month - 1] + day + (month > 2 && isLeapYear(year) ? 1 : 0);
}

// What dayFraction gives for a point with no digit behind it: more than a day.
constexpr std::uint64_t kNoFraction = kDayUnits + 1;

// The fraction of the day, in 10^-8 days and rounded to nearest (a half to
// even), of `seconds` whole seconds and the fraction of a second whose
// digits follow in `text`.
//
// In 10^-8 days the time is (seconds + f) x 10^8 / 86400 = Q / 864 for
// Q = (seconds + f) x 10^6: its halfway points, Q = 864 m + 432, are whole
// Q. So the first six digits of the fraction make Q exactly but for a
// rest r below one; a halfway point lies at a whole Q only, never within
// the rest, and so the rest decides only whether a Q of exactly 432 over
// is a tie (r = 0) or lies above it.
std::uint64_t dayFraction(int seconds, DateText& text)
{
    std::uint64_t q = static_cast<std::uint64_t>(seconds) * 1000000;
    bool restNonzero = false;
    if (take(text, '.')) {
        if (text.at == text.end || !isDigit(*text.at))
            return kNoFraction;  // a point needs a digit behind it
        std::uint64_t micro = 0;
        int taken = 0;
        for (; text.at != text.end && isDigit(*text.at); ++text.at, ++taken) {
            if (taken < 6)
                micro = micro * 10 + static_cast<std::uint64_t>(*text.at - '0');
            else
                restNonzero = restNonzero || *text.at != '0';
        }
        for (; taken < 6; ++taken)
            micro *= 10;
        q += micro;
    }
    const std::uint64_t units = q / 864;
    const std::uint64_t rest = q % 864;
    const bool up = rest > 432 || (rest == 432 && (restNonzero || units % 2 == 1));
    return units + (up ? 1 : 0);
}

// The number of the `count` (1 to 8) digits that end at `end`, in a word
// as digitsValue (field_number.hpp) sums them, read from the eight bytes in
// front of `end`: those in front of the digits cleared.
std::uint64_t digitsEndingAt(const char* end, std::size_t count)
{
    std::uint64_t word = loadLittle(end - 8) & (kOnes * 0x0F);
    word &= ~std::uint64_t{0} << (8 * (8 - count));
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFFULL;
}

// The digits of the usual epoch "YYYY-MM-DDThh:mm:ss.ffffff", a bit a
// place: the date's and the time's, and every place from the fraction's
// first on.
constexpr std::uint32_t kEpochDigits = 0xDB6FU | 3U << 17 | ~std::uint32_t{0} << 20;

// The two digits at `at` as a number; both are digits.
unsigned twoDigits(const char* at)
{
    return static_cast<unsigned>(at[0] - '0') * 10 + static_cast<unsigned>(at[1] - '0');
}

// The epoch as publishers write it, YYYY-MM-DDThh:mm:ss with a fraction
// of at most six digits or none and no Z, read at once; false where the
// text is of another shape, for the reading of every shape to take. Its
// digits are found sixteen bytes at a time, the first sixteen and the
// last, which overlap.
bool usualEpoch(const char* text, std::size_t length, OmmEpoch& epoch)
{
    if (length < 19 || length == 20 || length > 26 || text[4] != '-' || text[7] != '-' ||
        text[10] != 'T' || text[13] != ':' || text[16] != ':' || (length > 19 && text[19] != '.'))
        return false;
    const std::size_t back = length - 16;
    if ((digitBits(text) & 0xFFFFU) != (kEpochDigits & 0xFFFFU) ||
        (digitBits(text + back) & 0xFFFFU) != ((kEpochDigits >> back) & 0xFFFFU))
        return false;
    const unsigned hour = twoDigits(text + 11);
    const unsigned minute = twoDigits(text + 14);
    const unsigned second = twoDigits(text + 17);
    if (hour > 23 || minute > 59 || second > 59)
        return false;  // the reading of every shape says why
    const auto year = static_cast<int>(digitsValue(text, 4));
    const int dayOfTheYear = dayOfYear(year, static_cast<int>(twoDigits(text + 5)),
                                       static_cast<int>(twoDigits(text + 8)));
    if (dayOfTheYear == 0)
        return false;
    const std::size_t decimals = length > 19 ? length - 20 : 0;
    const std::uint64_t micro =
        decimals > 0 ? digitsEndingAt(text + length, decimals) * kPowersOfTen[6 - decimals] : 0;
    // As dayFraction rounds: Q = (seconds + fraction) x 10^6 exactly, over 864.
    const std::uint64_t q =
        static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second) * 1000000 + micro;
    const std::uint64_t units = q / 864;
    const std::uint64_t rest = q % 864;
    const std::uint64_t fraction = units + (rest > 432 || (rest == 432 && units % 2 == 1) ? 1 : 0);
    epoch = {year, static_cast<std::uint64_t>(dayOfTheYear) * kDayUnits + fraction};
    if (fraction == kDayUnits) {  // rounded up to the next day's .00000000
        epoch.dayUnits = static_cast<std::uint64_t>(dayOfTheYear + 1) * kDayUnits;
        if (dayOfTheYear == daysInYear(year))
            epoch = {year + 1, kDayUnits};
    }
    return true;
}

}  // namespace

OmmEpoch epochOf(const char* text, std::size_t length)
{
    constexpr OmmEpoch kNoDate = {-1, 0};
    OmmEpoch usual{};
    if (usualEpoch(text, length, usual))
        return usual;
    DateText date{text, text + length};
    const auto isBlankSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (date.at < date.end && isBlankSpace(*date.at))
        ++date.at;
    while (date.end > date.at && isBlankSpace(date.end[-1]))
        --date.end;

    const int year = takeDigits(date, 4);
    if (year < 0 || !take(date, '-'))
        return kNoDate;
    // YYYY-DDD or YYYY-MM-DD: the third character behind the dash tells.
    int day = 0;
    if (date.end - date.at > 2 && date.at[2] == '-') {
        const int month = takeDigits(date, 2);
        ++date.at;
        day = dayOfYear(year, month, takeDigits(date, 2));
    } else {
        day = takeDigits(date, 3);
        if (day > daysInYear(year))
            return kNoDate;
    }
    if (day < 1 || !take(date, 'T'))
        return kNoDate;
    const int hour = takeDigits(date, 2);
    const bool colon = take(date, ':');
    const int minute = takeDigits(date, 2);
    const bool secondColon = take(date, ':');
    const int second = takeDigits(date, 2);
    if (hour < 0 || hour > 23 || !colon || minute < 0 || minute > 59 || !secondColon ||
        second < 0 || second > 59)
        return kNoDate;  // a second of 60, a leap second, is none either
    const std::uint64_t fraction = dayFraction(hour * 3600 + minute * 60 + second, date);
    if (fraction == kNoFraction)
        return kNoDate;
    (void)take(date, 'Z');
    if (date.at != date.end)
        return kNoDate;

    OmmEpoch epoch{year, static_cast<std::uint64_t>(day) * kDayUnits + fraction};
    if (fraction == kDayUnits) {  // rounded up to the next day's .00000000
        epoch.dayUnits = static_cast<std::uint64_t>(day + 1) * kDayUnits;
        if (day == daysInYear(year))
            epoch = {year + 1, kDayUnits};
    }
    return epoch;
}
