// SPDX-License-Identifier: MIT
#include "omm_number.hpp"

#include "field_number.hpp"

#include <cassert>
#include <cfloat>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blank space around a value: blanks, tabs, line ends.
bool isBlankSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text without the blank space around it.
void trimBlankSpace(const char*& text, const char*& end)
{
    while (text < end && isBlankSpace(*text))
        ++text;
    while (end > text && isBlankSpace(end[-1]))
        --end;
}

// Past the digits from `c` on, into `whole`; how many there were.
int takeDigits(const char*& c, const char* end, std::uint64_t& whole)
{
    const char* const from = c;
    for (unsigned digit = 0; c < end && (digit = static_cast<unsigned char>(*c) - '0') <= 9; ++c)
        whole = whole * 10 + digit;  // wraps past 19 digits: then unused
    return static_cast<int>(c - from);
}

// Past the zeros from `c` on; how many there were.
int skipZeros(const char*& c, const char* end)
{
    const char* const from = c;
    while (c < end && *c == '0')
        ++c;
    return static_cast<int>(c - from);
}

// The zeros at the end of `count` significant digits whose last stands at
// `last`, a point perhaps among them; the first is not a zero.
int zerosAtTheEnd(int count, const char* last)
{
    int zeros = 0;
    for (const char* c = last; zeros < count && (*c == '0' || *c == '.'); --c)
        zeros += *c == '0' ? 1 : 0;
    return zeros;
}

// The digits and the points among the sixteen bytes from `at` on, a bit
// each, the lowest for the first byte. The host's instructions decide
// here and nowhere else: with SSE2 an addition and a comparison for the
// digits and an equality for the points; elsewhere eight bytes in a
// word, each byte's top bit a mark, exactly (a byte from 0x30 up keeps
// the top bit of itself with it set, less 0x30; one from 0x3A up sets it
// in its low seven bits plus 0x46; a byte equal to '.' is a zero byte of
// the word's exclusive or with it, whose low seven bits plus 0x7F leave
// it clear; none of them carries into the next byte), gathered into a
// bit a byte by one product.
struct ByteClasses {
    unsigned digits;
    unsigned points;
};
#if defined(__SSE2__)
ByteClasses classesOf(const char* at)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // '0' to '9' plus 0x50 are 0x80 to 0x89, the ten least signed bytes,
    // below -118; no other byte lands there.
    const __m128i digits =
        _mm_cmplt_epi8(_mm_add_epi8(chars, _mm_set1_epi8(0x50)), _mm_set1_epi8(-118));
    const __m128i points = _mm_cmpeq_epi8(chars, _mm_set1_epi8('.'));
    return {static_cast<unsigned>(_mm_movemask_epi8(digits)),
            static_cast<unsigned>(_mm_movemask_epi8(points))};
}
#else
unsigned gathered(std::uint64_t marks)  // the top bit of each byte, a bit each
{
    return static_cast<unsigned>(((marks >> 7) * 0x0102040810204080ULL) >> 56);
}
ByteClasses classesOf(const char* at)
{
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    ByteClasses classes{0, 0};
    for (int half = 0; half < 2; ++half) {
        const std::uint64_t eight = loadLittle(at + 8 * half);
        const std::uint64_t fromZero = (eight | kHigh) - kOnes * '0';
        const std::uint64_t pastNine = (eight & kLow7) + kOnes * (0x80 - ':');
        const std::uint64_t point = eight ^ (kOnes * '.');
        const std::uint64_t digits = fromZero & ~pastNine & ~eight & kHigh;
        const std::uint64_t points = ~(((point & kLow7) + kLow7) | point) & kHigh;
        classes.digits |= gathered(digits) << (8 * half);
        classes.points |= gathered(points) << (8 * half);
    }
    return classes;
}
#endif

// The number of the `count` digits at `at`, 0 to 16 (every caller's run
// has at most 15), in two words of eight at most, with no loop.
std::uint64_t runValue(const char* at, int count)
{
    assert(count <= 16);
    if (count == 0)  // digitsValue takes one to eight
        return 0;
    if (count <= 8)
        return digitsValue(at, static_cast<std::size_t>(count));
    return digitsValue(at, static_cast<std::size_t>(count - 8)) * kPowersOfTen[8] +
           digitsValue(at + count - 8, 8);
}

}  // namespace

OmmNumber scanOmmNumber(const char* text, std::size_t length)
{
    OmmNumber number{};
    const char* end = text + length;
    const char* c = text;
    trimBlankSpace(c, end);
    if (c < end && (*c == '+' || *c == '-')) {
        number.negative = *c == '-';
        ++c;
    }
    // The significant digits: zeros in front of the first other digit say
    // nothing, but those behind the point lower the magnitude.
    const int zeros = skipZeros(c, end);
    number.first = c;
    const int integerDigits = takeDigits(c, end, number.whole);
    number.count = integerDigits;
    number.magnitude = integerDigits;
    const char* const point = c;
    if (c < end && *c == '.') {
        ++c;
        if (integerDigits == 0) {
            number.magnitude = -skipZeros(c, end);
            number.first = c;
        }
        number.count += takeDigits(c, end, number.whole);
    }
    const bool digitsBehindPoint = c - point > 1;
    if (zeros + integerDigits == 0 && !digitsBehindPoint)
        return number;  // no digit: "", "-", ".", "e5"
    if (number.count > 0)
        number.trailingZeros = zerosAtTheEnd(number.count, c - 1);
    if (c < end && (*c == 'e' || *c == 'E')) {
        ++c;
        bool negativeExponent = false;
        if (c < end && (*c == '+' || *c == '-')) {
            negativeExponent = *c == '-';
            ++c;
        }
        if (c == end || !isDigit(*c))
            return number;  // "7e", "7E+": an exponent needs a digit
        int exponent = 0;
        for (; c < end && isDigit(*c); ++c)
            exponent = exponent < 9999 ? exponent * 10 + (*c - '0') : 9999;  // no further growth
        number.magnitude += negativeExponent ? -exponent : exponent;
    }
    number.isNumber = c == end;  // nothing behind the number: not "12 34", "1.2.3", "0x1A"
    return number;
}

double valueOf(const OmmNumber& number)
{
    double value = 0.0;  // zeros only
    if (number.count > 0) {
        if (number.magnitude >= 308)
            value = DBL_MAX;  // 1e307 or more, as parseNumber reads it
        else if (number.magnitude > -306)
            value = nearestDecimal(number.first, number.count, number.whole,
                                   number.magnitude - number.count);
        // below 1e-306 the value is zero
    }
    return number.negative ? -value : value;
}

std::int64_t tenMillionthsOf(const OmmNumber& number)
{
    const int significant = number.count - number.trailingZeros;
    if (significant == 0)
        return 0;
    // k = d x 10^(magnitude + 7 - significant) for the significant digits'
    // number d: whole where that power is not negative, and below 10^7 where
    // the number is below 1 (a magnitude of 0 or less), which also keeps d
    // to at most 7 digits and the power to at most 6.
    const int power = number.magnitude + 7 - significant;
    if (number.magnitude > 0 || power < 0)
        return -1;
    std::uint64_t digits = 0;
    int seen = 0;
    for (const char* c = number.first; seen < significant; ++c) {
        if (*c == '.')
            continue;
        digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
        ++seen;
    }
    return static_cast<std::int64_t>(digits * kPowersOfTen[power]);
}

Word wholeNumberOf(const char* text, std::size_t length)
{
    Word word{};
    // The shape publishers write, at once: digits alone.
    const unsigned within = (1U << (length < 16 ? length : 16)) - 1;
    if (length > 0 && length <= kMostWholeDigits && (classesOf(text).digits & within) == within) {
        std::size_t zeros = 0;
        while (zeros + 1 < length && text[zeros] == '0')
            ++zeros;
        std::memcpy(word.chars.data(), text + zeros, 16);  // only `length` count
        word.length = length - zeros;
        return word;
    }
    const char* end = text + length;
    const char* c = text;
    trimBlankSpace(c, end);
    const char* digits = c;
    while (c < end && isDigit(*c))
        ++c;
    if (c == digits || c != end)
        return word;
    while (digits + 1 < end && *digits == '0')
        ++digits;  // "00005" is 5; "0" stays
    const auto count = static_cast<std::size_t>(end - digits);
    // cppcheck-suppress knownConditionTrueFalse ; a value may hold 4096 digits
    if (count <= kMostWholeDigits) {
        std::memcpy(word.chars.data(), digits, count);
        word.length = count;
    }
    return word;
}

NumberText numberText(const OmmNumber& number, std::size_t width, int decimals, PutFixed put)
{
    // The report's decimals are 4 to 8: the digits' room holds 16.
    assert(decimals >= 0 && decimals <= 16);
    NumberText text;  // only the first `length` characters are set
    // |value| x 10^decimals = whole x 10^shift, a whole number where the
    // zeros at the end of the digits make up for a negative shift.
    const int shift = number.magnitude - number.count + decimals;
    if (number.count > 19 ||
        (number.count > 0 && (shift < -number.trailingZeros || number.count + shift > 15))) {
        const char* const end = put(text.chars.data(), valueOf(number), width, decimals);
        text.length = static_cast<std::size_t>(end - text.chars.data());
        return text;
    }
    std::uint64_t scaled = 0;
    if (number.count > 0)
        scaled =
            shift >= 0 ? number.whole * kPowersOfTen[shift] : number.whole / kPowersOfTen[-shift];
    char digits[24];  // written from the end: the decimals, the point, the rest
    char* first = digits + sizeof digits;
    for (int i = 0; i < decimals; ++i, scaled /= 10)
        *--first = static_cast<char>('0' + scaled % 10);
    *--first = '.';
    do {
        *--first = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled > 0);
    if (number.negative)
        *--first = '-';
    const auto length = static_cast<std::size_t>(digits + sizeof digits - first);
    char* const at = padTo(text.chars.data(), width, length);
    std::memcpy(at, first, length);
    text.length = static_cast<std::size_t>(at - text.chars.data()) + length;
    return text;
}

// ------------------------------------------------------------ the usual number

UsualNumber usualNumber(const char* text, std::size_t length, std::size_t width, int decimals)
{
    UsualNumber number{};
    if (length == 0 || length > 16)
        return number;
    // Every byte a digit, but for a minus first and one point.
    const ByteClasses classes = classesOf(text);
    const unsigned within = (1U << length) - 1;
    number.negative = text[0] == '-';
    const unsigned start = number.negative ? 1 : 0;
    const unsigned points = classes.points & within;
    if ((within & ~(classes.digits | points | start)) != 0 || (points & (points - 1)) != 0)
        return number;
    const std::size_t at = points != 0 ? static_cast<std::size_t>(__builtin_ctz(points)) : length;
    number.integer = text + start;
    number.integerDigits = static_cast<int>(at - start);
    number.fraction = text + at + 1;
    number.decimals = at < length ? static_cast<int>(length - at - 1) : 0;
    // As element sets write a field, the text itself: the decimals all
    // there, no zero in front of the ones digit.
    if (number.decimals == decimals && number.integerDigits >= 1 &&
        number.integerDigits + decimals <= 15 &&
        (text[start] != '0' || number.integerDigits == 1)) {
        char* const out = padTo(number.text.chars.data(), width, length);
        std::memcpy(out, text, 16);
        number.text.length = static_cast<std::size_t>(out - number.text.chars.data()) + length;
        return number;
    }
    if (number.integerDigits + number.decimals == 0 || number.decimals > decimals ||
        number.integerDigits + decimals > 15)
        return number;
    // The text: the ones digit and those in front of it without their
    // zeros in front, the point, the digits behind it, zeros to fill the
    // decimals. Each copy is of sixteen bytes, of which only the digits
    // count: the value and the text have room behind them.
    const char* ones = number.integer;
    const char* const integerEnd = number.integer + number.integerDigits;
    while (ones + 1 < integerEnd && *ones == '0')
        ++ones;
    const std::size_t front =
        number.integerDigits == 0 ? 1 : static_cast<std::size_t>(integerEnd - ones);
    const std::size_t textLength = start + front + 1 + static_cast<std::size_t>(decimals);
    char* out = padTo(number.text.chars.data(), width, textLength);
    *out = '-';
    out += start;
    *out = '0';  // the ones digit where none is written (".5")
    if (number.integerDigits > 0)
        std::memcpy(out, ones, 16);
    out += front;
    *out++ = '.';
    std::memcpy(out, number.fraction, 16);
    std::memset(out + number.decimals, '0', 16);
    out += decimals;
    number.text.length = static_cast<std::size_t>(out - number.text.chars.data());
    return number;
}

std::uint64_t digitsOf(const UsualNumber& number)
{
    return runValue(number.integer, number.integerDigits) * kPowersOfTen[number.decimals] +
           runValue(number.fraction, number.decimals);
}

double valueOf(const UsualNumber& number)
{
    // As parseNumber reads them: from the first digit that is not a zero.
    const char* first = number.integer;
    int count = number.integerDigits + number.decimals;
    for (; count > 0 && (*first == '0' || *first == '.'); ++first)
        count -= *first == '0' ? 1 : 0;
    const double value =
        count > 0 ? nearestDecimal(first, count, digitsOf(number), -number.decimals) : 0.0;
    return number.negative ? -value : value;
}

bool fieldShapedNumber(const char* text, std::size_t length, std::size_t width, int decimals,
                       NumberText& out)
{
    const auto behind = static_cast<std::size_t>(decimals);
    const std::size_t start = text[0] == '-' ? 1 : 0;
    if (length > 16 || length < start + behind + 2)
        return false;  // no ones digit; at most 15 digits with the point
    const std::size_t point = length - behind - 1;
    const unsigned within = (1U << length) - 1;
    // Every byte a digit but the point and the minus: both bits are set
    // in `within`, so clearing them is taking them out.
    const unsigned wantedDigits = within ^ (1U << point) ^ static_cast<unsigned>(start);
    if ((digitBits(text) & within) != wantedDigits || text[point] != '.' ||
        (text[start] == '0' && point - start > 1))
        return false;
    char* const at = padTo(out.chars.data(), width, length);
    std::memcpy(at, text, 16);
    out.length = static_cast<std::size_t>(at - out.chars.data()) + length;
    return true;
}

unsigned digitBits(const char* at) { return classesOf(at).digits; }
