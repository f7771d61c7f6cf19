// SPDX-License-Identifier: MIT
// The plain way first, parseNumberPlain, a loop over the characters; then
// the fast way, parseNumber, which looks at a field's columns once for its
// shape and reads the usual one by one exact division.
#include "field_number.hpp"

#include "numbers.hpp"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
double readDigitsAndExponent(const char* text, const char* end)
{
    double value = 0.0;
    std::from_chars(text, end, value);
    return value;
}
#else
double readDigitsAndExponent(const char* text, const char* /* end */)
{
    return std::strtod(text, nullptr);  // stops at the terminator behind the exponent
}
#endif

// The nearest double to digits x 10^power, for the `count` digits standing
// from `first` on, with at most one point among them; the caller has kept
// the value between 1e-306 and 1e307.
double readWithLibrary(const char* first, int count, int power)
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

// The number from `c` on, white space and sign already taken: any count of
// digits, an exponent, magnitudes out of range.
double readNumber(const unsigned char* c)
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

// A field's shape, from one look at its columns.
struct FieldShape {
    // Blanks, perhaps a minus sign as the last of them, then digits to the
    // field's end but for the point where the layout has it. The plain way
    // takes exactly the digits and the sign of such a field.
    bool usual;
    bool negative;
    bool canonical;       // see FieldText
    std::uint64_t whole;  // every digit of a usual field: its number in units of the last decimal
};

// Where the layout puts the point; the width when it has none.
constexpr std::size_t pointOf(const FieldLayout& field)
{
    return field.decimals > 0 ? field.width - static_cast<std::size_t>(field.decimals) - 1
                              : field.width;
}

// The host's side of the fast way, the one place it differs: with SSE2
// (every x86-64 has it) the sixteen characters are classified at once and
// the digits summed with their weights; elsewhere a loop over the columns
// (on the clang preset 700 instructions a record fewer than classifying
// eight characters a word at a time, measured).
#if defined(__SSE2__)
// The weights of the digits by the place each holds within the field's
// groups of four characters, then of the groups two by two: with them the
// whole number comes from three weighted sums (pmaddwd) and one product.
// They depend only on the layout: one table entry for each width and count
// of decimals, built by the compiler.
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

constexpr DigitWeights makeWeights(const FieldLayout& field)
{
    DigitWeights weights{};
    int digitsOf[4] = {};
    const auto isDigitPlace = [&](std::size_t i) { return i < field.width && i != pointOf(field); };
    for (std::size_t i = 0; i < 16; ++i) {
        if (!isDigitPlace(i))
            continue;    // weight 0: no digit of the number
        int behind = 0;  // digits behind this one in its group
        for (std::size_t j = i + 1; j % 4 != 0; ++j)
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
    DigitWeights layouts[17][16];  // [width][decimals]
};

constexpr WeightTable makeWeightTable()
{
    WeightTable table{};
    for (std::size_t width = 1; width <= 16; ++width)
        for (int decimals = 0; static_cast<std::size_t>(decimals) < width; ++decimals)
            table.layouts[width][decimals] = makeWeights({0, width, decimals});
    return table;
}

constexpr WeightTable kDigitWeights = makeWeightTable();

// Which columns hold digits, blanks and zeros (bit i for column i), then
// the shape from those: the columns in front of the digits (front) must be
// a run from the first on (so front + 1 is the first digit's bit), all
// blanks but for a minus sign as the last. The digits' whole number: every
// product fits, as a place sum is at most 9 x 1000 + 9 x 100, a group's at
// most 9999, and a pair of groups at most 9999 x 10^4 + 9999.
FieldShape shapeOf(const unsigned char* c, const FieldLayout& field)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i values = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i digitBytes = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned digits = mask(digitBytes);
    const unsigned blanks = mask(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' ')));
    const unsigned zeros = mask(_mm_cmpeq_epi8(chars, _mm_set1_epi8('0')));

    const std::size_t point = pointOf(field);
    const unsigned columns = (1U << field.width) - 1;
    const unsigned pointBit = field.decimals > 0 ? 1U << point : 0;
    const unsigned front = columns & ~digits & ~pointBit;
    const unsigned notBlank = front & ~blanks;
    const bool negative = notBlank != 0;
    const bool usual =
        (front & (front + 1)) == 0 && (pointBit == 0 || c[point] == '.') &&
        (!negative || (notBlank == (front + 1) >> 1 && c[__builtin_ctz(notBlank)] == '-'));
    // Canonical: the ones digit is there, and no zero comes first but it.
    const unsigned onesBit = point > 0 ? 1U << (point - 1) : 0;
    const bool canonical = (digits & onesBit) != 0 && (zeros & (front + 1) & (onesBit - 1)) == 0;

    const auto load = [](const std::int16_t* from) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
    };
    const DigitWeights& weights =
        kDigitWeights.layouts[field.width][static_cast<std::size_t>(field.decimals)];
    const __m128i digitValues = _mm_and_si128(values, digitBytes);
    const __m128i zero = _mm_setzero_si128();
    const __m128i places = _mm_packs_epi32(
        _mm_madd_epi16(_mm_unpacklo_epi8(digitValues, zero), load(weights.places)),
        _mm_madd_epi16(_mm_unpackhi_epi8(digitValues, zero), load(weights.places + 8)));
    const __m128i groups = _mm_madd_epi16(places, _mm_set1_epi16(1));
    const __m128i pairs = _mm_madd_epi16(_mm_packs_epi32(groups, groups), load(weights.pairs));
    const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pairs));
    const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 4)));
    // At most eight columns lie in the first two groups: no second pair.
    const std::uint64_t whole = field.width <= 8 ? first : first * weights.upper + second;
    return {usual, negative, canonical, whole};
}
#else
// Blanks up to the point, perhaps a minus, then a digit in every column but
// the point's, which must hold the point.
FieldShape shapeOf(const unsigned char* c, const FieldLayout& field)
{
    const std::size_t point = pointOf(field);
    FieldShape shape{false, false, false, 0};
    std::size_t i = 0;
    while (i < point && c[i] == ' ')
        ++i;
    if (i < point && c[i] == '-') {
        shape.negative = true;
        ++i;
    }
    const std::size_t first = i;  // the first digit, or the point
    for (; i < field.width; ++i) {
        if (i == point) {
            if (c[i] != '.')
                return shape;
            continue;
        }
        const unsigned digit = c[i] - unsigned{'0'};  // wraps below '0': no digit either
        if (digit > 9)
            return shape;
        shape.whole = shape.whole * 10 + digit;
    }
    shape.usual = true;
    // Canonical: the ones digit is there, and no zero comes first but it.
    shape.canonical = first < point && (c[first] != '0' || first + 1 == point);
    return shape;
}
#endif

}  // namespace

__attribute__((noinline)) double parseNumberPlain(const LineBuffer& line, std::size_t start)
{
    assert(std::memchr(line.data() + start, '\0', line.size() - start) != nullptr);
    const auto* c = reinterpret_cast<const unsigned char*>(line.data()) + start;
    while (isWhite(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }
    const double value = readNumber(c);
    return negative ? -value : value;  // last: a minus in front of zero gives -0
}

// Against the plain way for every field, the fast way saves 1,030
// instructions a record on the benchmark's catalog, measured.
double parseNumber(const LineBuffer& line, const FieldLayout& field, FieldText& text)
{
    assert(field.width >= 1 && field.width <= 16 && field.decimals >= 0 &&
           static_cast<std::size_t>(field.decimals) < field.width &&
           field.start + 16 <= line.size() && line[field.start + field.width] == '\0');
    std::memcpy(text.chars.data(), line.data() + field.start, text.chars.size());
    const FieldShape shape =
        shapeOf(reinterpret_cast<const unsigned char*>(line.data()) + field.start, field);
    // Exact: the whole number of at most 15 digits is below 2^53 and so a
    // double, 10^decimals is one too, and one division rounds once, to the
    // double nearest the field's number, which the plain way gives. So is
    // the canonical claim: that double lies within whole x 2^-53 of the
    // field's number, far less than the half a unit of its last decimal
    // that could change the report's text of it.
    const std::size_t digitColumns = field.width - (field.decimals > 0 ? 1 : 0);
    if (kDoubleEvaluation && shape.usual && digitColumns <= 15) {
        text.canonical = shape.canonical;
        const double value = static_cast<double>(static_cast<std::int64_t>(shape.whole)) /
                             kExactPowersOfTen[field.decimals];
        return shape.negative ? -value : value;
    }
    text.canonical = false;
    return parseNumberPlain(line, field.start);
}
