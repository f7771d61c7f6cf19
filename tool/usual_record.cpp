// SPDX-License-Identifier: MIT
#include "usual_record.hpp"

#include "element_record.hpp"
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "numbers.hpp"
#include "power.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The element line's columns the report reads end with column 68, the
// element set number's last on line 1 and the revolution number's on
// line 2; whatever stands behind them up to the line end is never read.
constexpr std::size_t kReadColumns = 68;
constexpr std::size_t kMostLineLength = 79;  // with its line feed, the most a read takes whole
constexpr std::size_t kShapeLength = 80;     // the columns a shape says something of, and more
static_assert(kShapeLength % 16 == 0, "the SSE2 side checks sixteen columns at a time");

// ------------------------------------------------------------ the shapes
// What each column of an element line may hold in the usual shape, in
// four bytes a column: a character c fits where c - lowest, as an unsigned
// byte, is at most span, a blank first raised by blankShift; a column
// marked blankAfterBlank takes a blank only behind another. The shape
// settles the first `shaped` columns; those behind them, up to the line
// end, need only be ordinary bytes (ordinaryLength).
struct LineShape {
    std::size_t shaped;
    alignas(16) std::uint8_t lowest[kShapeLength];
    alignas(16) std::uint8_t span[kShapeLength];
    alignas(16) std::uint8_t blankShift[kShapeLength];
    alignas(16) std::uint8_t blankAfterBlank[kShapeLength];  // 0xFF where marked
};

struct ColumnKind {
    int lowest;
    int span;
    int blankShift;
};
// A column the report never reads, of those the shape settles, takes any
// byte from kControlBelow up. Below it stand the bytes the plain way does
// not keep in place: a CR is dropped (the columns behind it move), a line
// feed ends the line, a Ctrl-Z the text. The others there (a tab, the
// zero byte) would do no harm, but one threshold settles them all, and no
// catalog has them there.
constexpr ColumnKind kUnreadColumn = {kControlBelow, 0xFF - kControlBelow, 0};
// Behind column 68 any byte: the line end is looked for on its own.
constexpr ColumnKind kBehindTheColumns = {0x00, 0xFF, 0};
constexpr ColumnKind kDigit = {'0', 9, 0};
constexpr ColumnKind kPoint = {'.', 0, 0};
constexpr ColumnKind kDigitOrBlank = {'0', 9, '0' - ' '};  // a blank counts as a zero
constexpr ColumnKind kMinusOrBlank = {'-', 0, '-' - ' '};
// A word's character, or a blank: 0x20 to 0x7F, a DEL included. A byte
// from 0x80 up ends a word's text on the plain way, which takes the
// characters in front of it only.
constexpr ColumnKind kWordOrBlank = {' ', 0x7F - ' ', 0};

// `count` columns from `at` of `kind`; where `blanksOnlyInFront`, a blank
// only in front of the rest (behind another blank, or first).
constexpr void setColumns(LineShape& shape, std::size_t at, std::size_t count, ColumnKind kind,
                          bool blanksOnlyInFront = false)
{
    for (std::size_t i = 0; i < count; ++i) {
        shape.lowest[at + i] = static_cast<std::uint8_t>(kind.lowest);
        shape.span[at + i] = static_cast<std::uint8_t>(kind.span);
        shape.blankShift[at + i] = static_cast<std::uint8_t>(kind.blankShift);
        shape.blankAfterBlank[at + i] = blanksOnlyInFront && i > 0 ? 0xFF : 0;
    }
}

// A number as element sets write it: blanks, then digits, the point where
// the layout has it, and a digit in the ones column in front of it. So the
// number is the field's digits, and its text the field itself with blanks
// for the zeros in front of the ones digit.
constexpr void numberField(LineShape& shape, const FieldLayout& field)
{
    const std::size_t ones = onesPlace(field);
    setColumns(shape, field.start, ones, kDigitOrBlank, true);
    setColumns(shape, field.start + ones, field.width - ones, kDigit);
    if (field.decimals > 0)
        setColumns(shape, field.start + ones + 1, 1, kPoint);
}

// The drag: a blank or a minus, the point, then digits (-.00003141).
constexpr void fractionField(LineShape& shape, const FieldLayout& field)
{
    setColumns(shape, field.start, 1, kMinusOrBlank);
    setColumns(shape, field.start + 1, 1, kPoint);
    setColumns(shape, field.start + 2, field.width - 2, kDigit);
}

constexpr LineShape anyLine(std::size_t shaped)
{
    LineShape shape{};
    shape.shaped = shaped;
    setColumns(shape, 0, shaped, kUnreadColumn);
    setColumns(shape, shaped, kShapeLength - shaped, kBehindTheColumns);
    return shape;
}

constexpr LineShape line1Shape()
{
    LineShape shape = anyLine(kReadColumns);
    // The words: blanks, then characters up to their last column, which
    // the plain way takes as its first word; all blanks make an empty one.
    setColumns(shape, kCatalogIdWord.start, kCatalogIdWord.width, kWordOrBlank, true);
    numberField(shape, kEpochYearField);
    numberField(shape, kEpochDayField);
    fractionField(shape, kDragField);
    setColumns(shape, kElementSetWord.start, kElementSetWord.width, kWordOrBlank, true);
    return shape;
}

// The eccentricity is seven digits (0123456). The revolution number's
// columns, 64-68, are copied as they stand: any ordinary byte fits there,
// as behind them, and the shape ends in front of them.
constexpr LineShape line2Shape()
{
    LineShape shape = anyLine(kEpochRevolutionWord.start);
    numberField(shape, kInclinationField);
    numberField(shape, kRaOfNodeField);
    setColumns(shape, kEccentricityField.start, kEccentricityField.width, kDigit);
    numberField(shape, kArgumentPerigeeField);
    numberField(shape, kMeanAnomalyField);
    numberField(shape, kMeanMotionField);
    return shape;
}

constexpr LineShape kLine1Shape = line1Shape();
constexpr LineShape kLine2Shape = line2Shape();

// Whether the shaped columns at `line` fit `shape`; reads 80 characters
// from `line` - 1 on. The host's instructions decide here and nowhere else:
// with SSE2 (every x86-64 has it) sixteen columns at once, elsewhere eight
// in a word. The SSE2 side takes the blank in front of each column from
// the characters one place before, the first of them the end of the line
// in front.
#if defined(__SSE2__)
inline __attribute__((always_inline)) bool fitsShape(const char* line, const LineShape& shape)
{
    const auto load = [](const std::uint8_t* from) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
    };
    __m128i fitting = _mm_set1_epi8(-1);
    for (std::size_t at = 0; at < shape.shaped; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        const __m128i blanks = _mm_cmpeq_epi8(chars, _mm_set1_epi8(' '));
        const __m128i blankBefore = _mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at - 1)), _mm_set1_epi8(' '));
        const __m128i raised =
            _mm_add_epi8(chars, _mm_and_si128(blanks, load(shape.blankShift + at)));
        const __m128i offset = _mm_sub_epi8(raised, load(shape.lowest + at));
        const __m128i fits = _mm_cmpeq_epi8(_mm_min_epu8(offset, load(shape.span + at)), offset);
        // A marked blank with no blank in the column in front of it.
        const __m128i stray =
            _mm_andnot_si128(blankBefore, _mm_and_si128(blanks, load(shape.blankAfterBlank + at)));
        fitting = _mm_and_si128(fitting, _mm_andnot_si128(stray, fits));
    }
    return _mm_movemask_epi8(fitting) == 0xFFFF;
}
#else
// Eight columns at a time in a 64-bit word, each byte worked on alone: no
// carry or borrow crosses from one byte into the next.
inline __attribute__((always_inline)) bool fitsShape(const char* line, const LineShape& shape)
{
    constexpr std::uint64_t kTop = kOnes * 0x80;  // the top bit of every byte
    constexpr std::uint64_t kLow = kOnes * 0x7F;  // the seven bits below it
    std::uint64_t blanksBefore = 0;               // the word in front of this one's
    for (std::size_t at = 0; at < shape.shaped; at += 8) {
        const std::uint64_t chars = loadLittle(line + at);
        const std::uint64_t lowest = loadLittle(shape.lowest + at);
        const std::uint64_t span = loadLittle(shape.span + at);
        // The top bit of every blank byte: a byte of chars ^ blanks is zero
        // exactly there, the only bytes whose low seven bits plus 0x7F do
        // not reach the top bit.
        const std::uint64_t notBlank = chars ^ (kOnes * ' ');
        const std::uint64_t blanks = ~(((notBlank & kLow) + kLow) | notBlank) & kTop;
        const std::uint64_t raised =
            chars + ((blanks >> 7) * 0xFF & loadLittle(shape.blankShift + at));
        // raised - lowest, byte by byte: the low seven bits with the top bit
        // lent, then the top bit set right.
        const std::uint64_t offset =
            ((raised | kTop) - (lowest & kLow)) ^ ((raised ^ ~lowest) & kTop);
        // offset <= span, byte by byte: the top bit of span - offset's low
        // seven bits says whether they borrow, the top bits decide the rest.
        const std::uint64_t lowFits = (span | kTop) - (offset & kLow);
        const std::uint64_t fits = ((span & ~offset) | (~(span ^ offset) & lowFits)) & kTop;
        // The blank in front of each column: the next lower byte.
        const std::uint64_t blankBefore = (blanks << 8) | (blanksBefore >> 56);
        const std::uint64_t stray =
            blanks & ~blankBefore & loadLittle(shape.blankAfterBlank + at) & kTop;
        if (fits != kTop || stray != 0)
            return false;
        blanksBefore = blanks;
    }
    return true;
}
#endif

// ------------------------------------------------------------ the record

// Where a usual record's lines stand in the input, and the values its
// sizes are derived from and into.
struct UsualRecord {
    const char* name;
    std::size_t nameLength;  // without its line end
    const char* line1;
    const char* line2;
    std::size_t length;  // the whole record, its three line ends included
    ElementRecord record;
};

// The longest usual record: three lines of 79 characters, each with the
// longest line end.
constexpr std::size_t kMostRecordLength = 3 * (kMostLineLength + kMostLineEnd);

// The length of an element line at `line` that fits `shape`, its line end
// included: 68 to 79 columns, then the line end; 0 for any other line.
inline __attribute__((always_inline)) std::size_t elementLineLength(const char* line,
                                                                    const LineShape& shape)
{
    // Behind the shaped columns the ordinary bytes up to the line end: on
    // line 2 the revolution number, then on both a checksum or none,
    // blanks, anything. Up to column 79: a line of 80 characters or more
    // the plain way reads in pieces, and the 80th is no line end. From
    // column 68 on: where a line ends inside the revolution number, the
    // plain way takes the line feed into it.
    const std::size_t columns =
        shape.shaped + ordinaryLength(line + shape.shaped, kMostLineLength - shape.shaped);
    const std::size_t lineEnd = lineEndLength(line + columns);
    if (columns < kReadColumns || lineEnd == 0 || !fitsShape(line, shape))
        return 0;
    return columns + lineEnd;
}

// The usual record, decided in one place: from `first` on,
// - a name line of at most 79 bytes, none of which ends the line's text
//   (a line feed, a CR, a Ctrl-Z, the zero byte), and its line end: the
//   plain way reads such a line whole and writes every byte as it stands;
// - two element lines of 68 to 79 columns, each with its line end, that
//   fit kLine1Shape and kLine2Shape;
// - a mean motion other than zero: the plain way reports that failure,
//   behind the lines it writes first.
// The bytes from `first` on must be readable for kMostRecordLength and
// more (bytesAhead sees to it); a record that the input's end cuts short
// meets zero bytes there, which end no line. Sets where the lines stand,
// the record's length, and the values its sizes need (the mean motion and
// the eccentricity), on hosts that evaluate doubles as doubles (the usual
// fields' values are exact there).
bool findUsualRecord(const char* first, UsualRecord& usual)
{
    if (!kDoubleEvaluation)
        return false;
    usual.name = first;
    usual.nameLength = ordinaryLength(first, kMostLineLength + 1);
    const std::size_t nameEnd = lineEndLength(first + usual.nameLength);
    if (usual.nameLength > kMostLineLength || nameEnd == 0)
        return false;
    usual.line1 = first + usual.nameLength + nameEnd;
    const std::size_t line1Length = elementLineLength(usual.line1, kLine1Shape);
    if (line1Length == 0)
        return false;
    usual.line2 = usual.line1 + line1Length;
    const std::size_t line2Length = elementLineLength(usual.line2, kLine2Shape);
    if (line2Length == 0)
        return false;
    ElementRecord& record = usual.record;
    record.meanMotion = usualFieldValue(usual.line2, kMeanMotionField);
    if (record.meanMotion == 0.0)
        return false;
    record.eccentricity = usualFieldValue(usual.line2, kEccentricityField) * kEccentricityScale;
    usual.length = static_cast<std::size_t>(usual.line2 + line2Length - first);
    return true;
}

// A word of the usual shape: the characters behind its blanks, at most
// `kept` of them. Reads 16 characters from the word's first non-blank on.
Word wordOf(const char* line, const WordLayout& layout)
{
    std::size_t blanks = 0;
    while (blanks < layout.width && line[layout.start + blanks] == ' ')
        ++blanks;
    Word word;
    std::memcpy(word.chars.data(), line + layout.start + blanks, 16);  // only `length` count
    word.length = std::min(layout.width - blanks, layout.kept);
    return word;
}

// The drag's text: its field (" .00001946") with a 0 for the ones digit in
// front of the point, where the minus sign, when it has one, moves in
// front of that 0 and makes the text a character longer ("-0.00003141").
NumberText fractionText(const char* line, const FieldLayout& field)
{
    NumberText text;  // only the first `length` characters are set
    const std::size_t negative = line[field.start] == '-' ? 1 : 0;
    std::memcpy(text.chars.data() + 1 + negative, line + field.start + 1, 16);
    text.chars[0] = '-';
    text.chars[negative] = '0';
    text.length = field.width + negative;
    return text;
}

// The eccentricity's text: 0, the point and its seven digits. Its double,
// their number times kEccentricityScale, lies within a few units of 2^-53
// of the fraction, far from the half unit of its seventh decimal that
// could change the text.
NumberText eccentricityText(const char* line)
{
    NumberText text;  // only the first `length` characters are set
    text.chars[0] = '0';
    text.chars[1] = '.';
    std::memcpy(text.chars.data() + 2, line + kEccentricityField.start, 8);
    text.length = kEccentricityFormat.width;
    return text;
}

NumberText sizeText(double size)
{
    return fixedText(size, kSizeFormat.width, kSizeFormat.decimals, putFixed);
}

// The texts of a usual record's numbers: the fields' own characters, and
// the sizes made from their values. Every member is named, in order: one
// left out would be an empty text, and the compiler says so.
ElementTexts usualTexts(const UsualRecord& usual)
{
    const ElementRecord& record = usual.record;
    return {
        usualFieldText(usual.line1, kEpochYearField),
        usualFieldText(usual.line1, kEpochDayField),
        usualFieldText(usual.line2, kRaOfNodeField),
        usualFieldText(usual.line2, kInclinationField),
        eccentricityText(usual.line2),
        usualFieldText(usual.line2, kArgumentPerigeeField),
        usualFieldText(usual.line2, kMeanAnomalyField),
        usualFieldText(usual.line2, kMeanMotionField),
        fractionText(usual.line1, kDragField),
        sizeText(record.semimajorAxis),
        sizeText(record.apogeeHeight),
        sizeText(record.perigeeHeight),
    };
}

// The report of a usual record whose sizes are derived.
void writeUsualRecord(UsualRecord& usual, OutputFile& output)
{
    ElementRecord& record = usual.record;
    record.catalogId = wordOf(usual.line1, kCatalogIdWord);
    record.elementSet = wordOf(usual.line1, kElementSetWord);
    // The revolution number's five columns as they stand: no line end and
    // no zero byte among them in the usual shape.
    std::memcpy(record.epochRevolution.chars.data(), usual.line2 + kEpochRevolutionWord.start, 8);
    record.epochRevolution.length = kEpochRevolutionWord.width;
    writeHeader(output, usual.name, usual.nameLength);
    writeIdentity(output, record);
    writeElementTexts(output, usualTexts(usual), record.epochRevolution);
}

// Usual records are found one behind the other, up to this many, before
// any is written: each record's sizes are a chain of results that wait for
// each other (two divisions, then the power), and the chains of several
// records run side by side.
constexpr std::size_t kRecordsTogether = 8;
static_assert(kRecordsTogether * kMostRecordLength <= kMostAhead);

}  // namespace

std::size_t reportUsualRecords(InputFile& input, OutputFile& output)
{
    const char* first = nullptr;
    const std::size_t ahead = bytesAhead(input, kRecordsTogether * kMostRecordLength, first);
    // Found and taken first: nothing that follows can stop the run.
    UsualRecord found[kRecordsTogether];  // each found record sets what is read of it
    std::size_t count = 0;
    std::size_t taken = 0;
    while (count < kRecordsTogether && taken < ahead &&
           findUsualRecord(first + taken, found[count]))
        taken += found[count++].length;
    takeBytes(input, taken);
    // The sizes of them all, the steps of deriveSizes without its tests: no
    // floating-point condition can occur here. A nonzero mean motion of the
    // usual shape lies between 1e-8 and 100 revolutions a day and an
    // eccentricity between 0 and 1, so the quotient lies between 7e9 and
    // 8e29, and every stored size is a normal double or a height of
    // exactly zero.
    for (std::size_t i = 0; i < count; ++i) {
        ElementRecord& record = found[i].record;
        setSizes(record, powerOneThird(semimajorQuotient(record.meanMotion)));
    }
    for (std::size_t i = 0; i < count; ++i)
        writeUsualRecord(found[i], output);
    return count;
}
