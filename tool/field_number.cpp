// SPDX-License-Identifier: MIT
#include "field_number.hpp"

#include "numbers.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A whole number below 2^53 and a power of ten up to 22 make the classic
// exact case: both operands are exact doubles, so one multiplication or
// division rounds once, to the nearest (where kDoubleEvaluation holds).
constexpr std::uint64_t kExactWholeLimit = 1ULL << 53;

constexpr int kWholeDigits = 19;  // as many as always fit in 64 bits

// The nearest double to the text of digits and an exponent ("123e-5"). The
// text holds nothing else, so no reading of it can differ from ours: no
// point (whose character a locale may change), no sign, no hexadecimal, no
// inf or nan. Where the standard library has std::from_chars for doubles it
// reads the text; elsewhere (libc++ before version 20) the C library's
// strtod does, which the hosts we build for round correctly, and which this
// program only ever runs in the "C" locale, as it never calls setlocale.
// The caller keeps the value between 1e-306 and 1e307: no overflow, no
// underflow, errno untouched.
double readDigitsAndExponent(const char* text, const char* end)
{
    double value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    std::from_chars(text, end, value);
#else
    (void)end;  // strtod stops at the terminator behind the exponent
    value = std::strtod(text, nullptr);
#endif
    return value;
}

// The nearest double to digits x 10^power, for the `count` digits standing
// from `first` on, with at most one point among them; the caller has kept
// the value between 1e-306 and 1e307. Kept out of line: it is the rare case.
__attribute__((noinline)) double readWithLibrary(const char* first, int count, int power)
{
    char text[kLineBufferSize + 8];
    char* end = text;
    for (const char* c = first; end - text < count; ++c)
        if (*c != '.')
            *end++ = *c;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, power).ptr;
    *end = '\0';
    return readDigitsAndExponent(text, end);
}

// The nearest double to `whole` x 10^power, where `whole` holds the `count`
// digits from `first` on when there are at most 19 of them.
double nearestDouble(const char* first, int count, std::uint64_t whole, int power)
{
    if (kDoubleEvaluation && count <= kWholeDigits && whole < kExactWholeLimit &&
        power >= -kMaxExactPower && power <= kMaxExactPower) {
        const double w = static_cast<double>(static_cast<std::int64_t>(whole));  // exact
        return power >= 0 ? w * kExactPowersOfTen[power] : w / kExactPowersOfTen[-power];
    }
    return readWithLibrary(first, count, power);
}

// Takes the digits from `c` on into `whole`; returns where they end.
const unsigned char* takeDigits(const unsigned char* c, std::uint64_t& whole)
{
    for (;; ++c) {
        const unsigned digit = *c - unsigned{'0'};  // wraps below '0': no digit either
        if (digit > 9)
            return c;
        whole = whole * 10 + digit;  // wraps past 19 digits: then unused
    }
}

// How many of the eight characters, from the first on, are digits. A byte is
// a digit when its high half is 3 both as it is and with 6 added; a carry
// out of the addition starts only at a byte that is no digit, and only the
// bytes behind that one can come out wrong.
int leadingDigits(std::uint64_t eight)
{
    constexpr std::uint64_t kHighHalves = kOnes * 0xF0;
    const std::uint64_t notDigits = ((eight & kHighHalves) ^ (kOnes * 0x30)) |
                                    (((eight + kOnes * 0x06) & kHighHalves) ^ (kOnes * 0x30));
    return notDigits == 0 ? 8 : __builtin_ctzll(notDigits) / 8;
}

// The value of `count` (0 to 8) digit values, a byte each, the first
// lowest: moved to the word's top behind zeros, then pairs, fours and the
// two halves combined.
std::uint64_t valueOfDigitValues(std::uint64_t values, int count)
{
    if (count == 0)
        return 0;
    std::uint64_t digits = values << (8 * (8 - count));
    digits = ((digits * (1 + (10 << 8))) >> 8) & 0x00FF00FF00FF00FFULL;
    digits = ((digits * (1 + (100 << 16))) >> 16) & 0x0000FFFF0000FFFFULL;
    return (digits * (1 + (10000ULL << 32))) >> 32;
}

// The value of the first `count` (0 to 8) digit characters of the word. A
// borrow from a byte behind the digits only runs on into later bytes, which
// the shift drops.
std::uint64_t valueOfDigits(std::uint64_t eight, int count)
{
    return valueOfDigitValues(eight - kOnes * '0', count);
}

// The common field, with 17 characters readable from `c`: at most seven
// digits, then perhaps a point and at most eight digits, and no exponent.
// Such a number is below 2^53 in units of its last digit, so one division by
// an exact power of ten gives the nearest double. False for anything else,
// which the general reading takes.
bool readCommonNumber(const unsigned char* c, double& value)
{
    std::uint64_t integer = 0;
    std::memcpy(&integer, c, 8);
    const int integerCount = leadingDigits(integer);
    if (integerCount == 8)
        return false;
    const unsigned char* after = c + integerCount;
    int fractionCount = 0;
    std::uint64_t whole = 0;
    if (*after == '.') {
        std::uint64_t fraction = 0;
        std::memcpy(&fraction, after + 1, 8);
        fractionCount = leadingDigits(fraction);
        after += 1 + fractionCount;
        if (integerCount + fractionCount <= 8) {
            // Both fit in one word: the fraction's digits go on behind the
            // integer's, in place of the point and what follows it.
            const std::uint64_t integerDigits = integer & ((1ULL << (8 * integerCount)) - 1);
            whole = valueOfDigits(integerDigits | (fraction << (8 * integerCount)),
                                  integerCount + fractionCount);
        } else {
            whole = valueOfDigits(integer, integerCount) * kPowersOfTen[fractionCount] +
                    valueOfDigits(fraction, fractionCount);
        }
    } else {
        whole = valueOfDigits(integer, integerCount);
    }
    // Behind the digits: no exponent, and no ninth fraction digit (the only
    // digit that can stand there: leadingDigits stopped at a non-digit).
    if ((*after | 0x20) == 'e' || (fractionCount == 8 && isDigit(*after)))
        return false;
    value = static_cast<double>(static_cast<std::int64_t>(whole)) /
            kExactPowersOfTen[fractionCount];  // both exact
    return true;
}

// Everything else: any count of digits, an exponent, magnitudes out of range.
__attribute__((noinline)) double readNumber(const unsigned char* c)
{
    // The significant digits: value = 0.d1d2d3... x 10^magnitude, the digits
    // standing from `first` on, with at most one point among them.
    while (*c == '0')
        ++c;  // leading zeros say nothing
    const auto* first = reinterpret_cast<const char*>(c);
    std::uint64_t whole = 0;
    const unsigned char* const integerDigits = c;
    c = takeDigits(c, whole);
    int count = static_cast<int>(c - integerDigits);
    int magnitude = count;
    if (*c == '.') {
        ++c;
        if (count == 0) {
            const unsigned char* const zeros = c;
            while (*c == '0')
                ++c;  // leading zeros behind the point lower the magnitude
            magnitude = -static_cast<int>(c - zeros);
            first = reinterpret_cast<const char*>(c);
        }
        const unsigned char* const fractionDigits = c;
        c = takeDigits(c, whole);
        count += static_cast<int>(c - fractionDigits);
    }
    // An exponent only scales significant digits: without any, the value is
    // zero whatever follows.
    if (*c == 'e' || *c == 'E') {
        ++c;
        bool negativeExponent = false;
        if (*c == '+' || *c == '-') {
            negativeExponent = *c == '-';
            ++c;
        }
        int exponent = 0;  // a letter with no digit behind it is exponent 0
        for (; isDigit(*c); ++c) {
            exponent = exponent * 10 + (*c - '0');
            if (exponent > 9999)
                exponent = 9999;  // its magnitude stops growing there
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    // Whatever follows (a blank, a second point or sign, a letter) is ignored.

    double value = 0.0;  // no digit, or zeros only
    if (count > 0) {
        if (magnitude >= 308)
            value = DBL_MAX;  // 1e307 or more: 0.d1... x 10^308 and up
        else if (magnitude > -306)
            value = nearestDouble(first, count, whole, magnitude - count);
        // below 1e-306 (magnitude -306 and down) the value is zero
    }
    return value;
}

// The field from its first character on: white space, a sign, and the
// number, the common shape the fast way where it is exact and kFast allows.
template <bool kFast>
double readField(const LineBuffer& line, std::size_t start)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    const auto* const end = reinterpret_cast<const unsigned char*>(line.data()) + line.size();
    while (isWhite(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }

    double value = 0.0;
    const bool common =
        kFast && kDoubleEvaluation && kLittleEndian && end - c >= 17 && readCommonNumber(c, value);
    if (!common)
        value = readNumber(c);
    return negative ? -value : value;
}

// Which of sixteen characters are digits, blanks and zeros: bit i
// stands for the character at c + i. And the digits' values, a byte each,
// zero in place of every character that is no digit.
struct CharacterClasses {
    unsigned digits;
    unsigned blanks;
    unsigned zeros;
#if defined(__SSE2__)
    __m128i values;
#else
    std::uint64_t firstValues;   // characters 0 to 7
    std::uint64_t secondValues;  // characters 8 to 15
#endif
};

#if !defined(__SSE2__)
// The top bits of the bytes as a bit each, the first byte lowest.
unsigned bitsOf(std::uint64_t topBits)
{
    return static_cast<unsigned>(((topBits >> 7) * 0x0102040810204080ULL) >> 56);
}

// The top bit of each digit byte: x = c ^ '0' is the digit's value where c
// is one, and a byte is one where x is at most 9 (as in zeroBytes, with
// 0x76 in place of 0x7F).
std::uint64_t digitBytes(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    const std::uint64_t x = word ^ (kOnes * '0');
    return ~(((x & kLow7) + kOnes * 0x76) | x) & (kOnes * 0x80);
}

// The digits' values of the word, zeros elsewhere.
std::uint64_t digitValues(std::uint64_t word, std::uint64_t digitTops)
{
    return (word ^ (kOnes * '0')) & ((digitTops >> 7) * 0xFF);
}
#endif

CharacterClasses classify(const unsigned char* c)
{
#if defined(__SSE2__)
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i values = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    return {mask(digits), mask(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' '))),
            mask(_mm_cmpeq_epi8(chars, _mm_set1_epi8('0'))), _mm_and_si128(values, digits)};
#else
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&first, c, 8);
    std::memcpy(&second, c + 8, 8);
    const std::uint64_t firstDigits = digitBytes(first);
    const std::uint64_t secondDigits = digitBytes(second);
    const auto both = [](std::uint64_t f, std::uint64_t s) { return bitsOf(f) | (bitsOf(s) << 8); };
    const auto equal = [](std::uint64_t word, char ch) {
        return zeroBytes(word ^ (kOnes * static_cast<unsigned char>(ch)));
    };
    return {both(firstDigits, secondDigits), both(equal(first, ' '), equal(second, ' ')),
            both(equal(first, '0'), equal(second, '0')), digitValues(first, firstDigits),
            digitValues(second, secondDigits)};
#endif
}

#if defined(__SSE2__)
// The whole number of a field's digits by weighted sums of its sixteen digit
// values (pmaddwd): first every digit times its place within its group of
// four characters, the groups' sums, then the groups two by two, the last
// step in 64 bits. The weights come from the layout alone: one table entry
// for each width and point.
struct DigitWeights {
    alignas(16) std::int16_t places[16];  // 10^k within its group; 0 for the point and behind
    alignas(16) std::int16_t pairs[8];  // {10^digits of group 1, 1, 10^digits of group 3, 1} twice
    std::uint64_t upper;                // 10^digits of groups 2 and 3
};

constexpr std::int16_t smallPower(int exponent)
{
    std::int16_t power = 1;
    for (int k = 0; k < exponent; ++k)
        power = static_cast<std::int16_t>(power * 10);
    return power;
}

constexpr DigitWeights makeWeights(int width, int point)
{
    DigitWeights weights{};
    int digitsOf[4] = {};
    const auto isDigitPlace = [&](int i) { return i < width && i != point; };
    for (int i = 0; i < 16; ++i) {
        if (!isDigitPlace(i))
            continue;    // weight 0: no digit of the number
        int behind = 0;  // digits behind this one in its group
        for (int j = i + 1; j % 4 != 0; ++j)
            behind += isDigitPlace(j) ? 1 : 0;
        weights.places[i] = smallPower(behind);
        ++digitsOf[i / 4];
    }
    for (int half = 0; half < 8; half += 4) {
        weights.pairs[half] = smallPower(digitsOf[1]);
        weights.pairs[half + 1] = 1;
        weights.pairs[half + 2] = smallPower(digitsOf[3]);
        weights.pairs[half + 3] = 1;
    }
    weights.upper = kPowersOfTen[digitsOf[2] + digitsOf[3]];
    return weights;
}

struct WeightTable {
    DigitWeights layouts[17][17];  // [width][point]
};

constexpr WeightTable makeWeightTable()
{
    WeightTable table{};
    for (int width = 0; width <= 16; ++width)
        for (int point = 0; point <= width; ++point)
            table.layouts[width][point] = makeWeights(width, point);
    return table;
}

constexpr WeightTable kDigitWeights = makeWeightTable();

// Every product fits: a place sum is at most 9 x 1000 + 9 x 100, a group's
// at most 9999, and a pair of groups at most 9999 x 10^4 + 9999.
std::uint64_t wholeOfDigits(const CharacterClasses& classes, int width, int point)
{
    const DigitWeights& weights = kDigitWeights.layouts[width][point];
    const auto load = [](const std::int16_t* from) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i places = _mm_packs_epi32(
        _mm_madd_epi16(_mm_unpacklo_epi8(classes.values, zero), load(weights.places)),
        _mm_madd_epi16(_mm_unpackhi_epi8(classes.values, zero), load(weights.places + 8)));
    const __m128i groups = _mm_madd_epi16(places, _mm_set1_epi16(1));
    const __m128i pairs = _mm_madd_epi16(_mm_packs_epi32(groups, groups), load(weights.pairs));
    const auto front = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pairs));
    if (width <= 8)
        return front;  // the whole field in groups 0 and 1
    const auto back = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 4)));
    return front * weights.upper + back;
}
#else
// The digit values from character `from` (0 to 15) on, as many as there are
// up to eight.
std::uint64_t valuesFrom(const CharacterClasses& classes, int from)
{
    if (from == 0)
        return classes.firstValues;
    if (from >= 8)
        return classes.secondValues >> (8 * (from - 8));
    return (classes.firstValues >> (8 * from)) | (classes.secondValues << (64 - 8 * from));
}

// The whole number of a field's digits from the words of digit values:
// the digits in front of the point and behind it, joined in one word where
// they fit. Blanks, signs and the point have the value zero.
std::uint64_t wholeOfDigits(const CharacterClasses& classes, int width, int point)
{
    const int fractionCount = point < width ? width - point - 1 : 0;
    const std::uint64_t integer =
        point == 0 ? 0 : classes.firstValues & (~0ULL >> (64 - 8 * point));
    if (fractionCount == 0)
        return valueOfDigitValues(integer, point);
    const std::uint64_t fraction = valuesFrom(classes, point + 1);
    if (point + fractionCount <= 8)
        return valueOfDigitValues(integer | (point == 0 ? fraction : fraction << (8 * point)),
                                  point + fractionCount);
    return valueOfDigitValues(integer, point) * kPowersOfTen[fractionCount] +
           valueOfDigitValues(fraction, fractionCount);
}
#endif

// The field of the usual shape (see parseNumberInColumns); false for any
// other, which the general reading takes. The characters in front of the
// digits must be blanks, but the last of them may be a minus sign; then every
// character to the end is a digit but the point. The whole number of all
// the digits is below 10^16 and so below 2^53: one division by an exact
// power of ten gives the nearest double.
__attribute__((always_inline)) inline bool readUsualField(const unsigned char* c, int width,
                                                          int point, double& value, bool& canonical)
{
    const int fractionCount = point < width ? width - point - 1 : 0;
    if (point > 8 || fractionCount > 8)
        return false;
    if (width == 2 && point == 2) {
        // Two digits, or a blank and a digit (the epoch year): looked at
        // directly. Anything else of the usual shape ("-5") is classified.
        const unsigned tens = c[0] - unsigned{'0'};
        const unsigned ones = c[1] - unsigned{'0'};
        if (ones <= 9 && (tens <= 9 || c[0] == ' ')) {
            const unsigned tensValue = tens <= 9 ? tens : 0;
            value = static_cast<double>(10 * tensValue + ones);
            canonical = tens != 0;  // no zero in front of the ones digit
            return true;
        }
    }
    const CharacterClasses classes = classify(c);
    const unsigned field = (1U << width) - 1;
    const unsigned pointBit = point < width ? 1U << point : 0;
    // The characters in front of the digits, which must come first: blanks,
    // and a minus sign only as the last of them (a plus sign, which element
    // sets hardly ever hold, goes the general way). With no point every
    // digit is in front of it, and at least one must be there.
    const unsigned front = field & ~classes.digits & ~pointBit;
    const unsigned wrong = (front & (front + 1)) | (fractionCount == 0 && front == field ? 1 : 0);
    if (wrong != 0 || (pointBit != 0 && c[point] != '.'))
        return false;
    // Every character in front a blank, but the last of them may be the
    // minus sign; only then is a character looked at on its own.
    const unsigned notBlank = front & ~classes.blanks;
    const bool negative = notBlank != 0;
    if (negative && (notBlank != (front + 1) >> 1 || c[__builtin_ctz(notBlank)] != '-'))
        return false;
    // Canonical (see FieldText): the ones digit, in front of the point or
    // last where there is none, and no zero first but that one; and no
    // point without a decimal behind it, which no text with no decimals has.
    const unsigned onesBit =
        point > 0 && (fractionCount > 0 || point == width) ? 1U << (point - 1) : 0;
    canonical =
        (classes.digits & onesBit) != 0 && (classes.zeros & (front + 1) & (onesBit - 1)) == 0;
    const std::uint64_t whole = wholeOfDigits(classes, width, point);
    value = static_cast<double>(static_cast<std::int64_t>(whole)) /
            kExactPowersOfTen[fractionCount];  // both exact
    if (negative)
        value = -value;
    return true;
}

}  // namespace

double parseNumber(const LineBuffer& line, std::size_t start)
{
    return readField<true>(line, start);
}

double parseNumberPlain(const LineBuffer& line, std::size_t start)
{
    return readField<false>(line, start);
}

double parseNumberInColumns(const LineBuffer& line, std::size_t start, std::size_t width,
                            std::size_t point, FieldText& text)
{
    assert(width <= 16 && point <= width && start + 16 <= line.size() &&
           start + width < line.size());
    assert(line[start + width] == '\0');
    std::memcpy(text.chars.data(), line.data() + start, text.chars.size());
    double value = 0.0;
    bool canonical = false;
    const bool usual =
        kDoubleEvaluation && kLittleEndian &&
        readUsualField(reinterpret_cast<const unsigned char*>(line.data()) + start,
                       static_cast<int>(width), static_cast<int>(point), value, canonical);
    text.canonical = usual && canonical;
    return usual ? value : readField<true>(line, start);
}

double parseNumberInColumns(const LineBuffer& line, std::size_t start, std::size_t width,
                            std::size_t point)
{
    FieldText unused{};
    return parseNumberInColumns(line, start, width, point, unused);
}
