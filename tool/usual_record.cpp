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

constexpr std::size_t kElementLineLength = 69;  // columns 1-69, the checksum last
constexpr std::size_t kMaxNameLength = 79;      // with its line feed, the most a read takes whole
constexpr std::size_t kShapeLength = 80;        // the columns a shape says something of, and more

// ------------------------------------------------------------ the shapes
// What each column of an element line may hold in the usual shape, in
// four bytes a column: a character c fits where c - lowest, as an unsigned
// byte, is at most span, a blank first raised by blankShift; a column
// marked blankAfterBlank takes a blank only behind another. Columns that
// are not read may hold any character but a control byte (below 0x1B: a
// line end, a CR, a Ctrl-Z, the zero byte, a tab); behind the 69 columns
// the line end is tested on its own.
struct LineShape {
    alignas(16) std::uint8_t lowest[kShapeLength];
    alignas(16) std::uint8_t span[kShapeLength];
    alignas(16) std::uint8_t blankShift[kShapeLength];
    alignas(16) std::uint8_t blankAfterBlank[kShapeLength];  // 0xFF where marked
};

struct ColumnKind {
    char lowest;
    int span;
    int blankShift;
};
constexpr ColumnKind kAnyCharacter = {'\x1b', 0xFF - 0x1B, 0};
constexpr ColumnKind kAnything = {'\0', 0xFF, 0};
constexpr ColumnKind kDigit = {'0', 9, 0};
constexpr ColumnKind kPoint = {'.', 0, 0};
constexpr ColumnKind kDigitOrBlank = {'0', 9, '0' - ' '};  // a blank counts as a zero
constexpr ColumnKind kMinusOrBlank = {'-', 0, '-' - ' '};
constexpr ColumnKind kWordOrBlank = {' ', 0x7F - ' ', 0};  // 0x21 to 0x7F: a DEL is one

// `count` columns from `at` of `kind`, with the blanks in front of the
// rest where `blanksInFront`.
constexpr void setColumns(LineShape& shape, std::size_t at, std::size_t count, ColumnKind kind,
                          bool blanksInFront = false)
{
    for (std::size_t i = 0; i < count; ++i) {
        shape.lowest[at + i] = static_cast<std::uint8_t>(kind.lowest);
        shape.span[at + i] = static_cast<std::uint8_t>(kind.span);
        shape.blankShift[at + i] = static_cast<std::uint8_t>(kind.blankShift);
        shape.blankAfterBlank[at + i] = blanksInFront && i > 0 ? 0xFF : 0;
    }
}

// A number as element sets write it: blanks, then digits, the point where
// the layout has it, and a digit in the ones column in front of it.
constexpr void numberField(LineShape& shape, const FieldLayout& field)
{
    const auto decimals = static_cast<std::size_t>(field.decimals);
    const std::size_t ones = field.width - decimals - (decimals > 0 ? 2 : 1);
    setColumns(shape, field.start, ones, kDigitOrBlank, true);
    setColumns(shape, field.start + ones, field.width - ones, kDigit);
    if (decimals > 0)
        setColumns(shape, field.start + ones + 1, 1, kPoint);
}

// The drag: a blank or a minus, the point, then digits (-.00003141).
constexpr void fractionField(LineShape& shape, const FieldLayout& field)
{
    setColumns(shape, field.start, 1, kMinusOrBlank);
    setColumns(shape, field.start + 1, 1, kPoint);
    setColumns(shape, field.start + 2, field.width - 2, kDigit);
}

// Any character but a control byte in the 69 columns, anything behind them.
constexpr LineShape anyLine()
{
    LineShape shape{};
    setColumns(shape, 0, kElementLineLength, kAnyCharacter);
    setColumns(shape, kElementLineLength, kShapeLength - kElementLineLength, kAnything);
    return shape;
}

// The words are blanks, then characters up to their last column; all
// blanks make an empty word. The eccentricity is seven digits (0123456).
constexpr LineShape line1Shape()
{
    LineShape shape = anyLine();
    setColumns(shape, kCatalogIdStart, 5, kWordOrBlank, true);
    numberField(shape, kEpochYearField);
    numberField(shape, kEpochDayField);
    fractionField(shape, kDragField);
    setColumns(shape, kElementSetStart, 4, kWordOrBlank, true);
    return shape;
}

constexpr LineShape line2Shape()
{
    LineShape shape = anyLine();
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

// Whether the 69 columns at `line` fit `shape`; reads up to 80 characters.
// The host's side, the one place it differs: with SSE2 (every x86-64 has
// it) sixteen columns at once, elsewhere eight in a word. The SSE2 side
// takes the blank in front of each column from the characters one place
// before, the first of them the end of the line in front, in the same
// block.
#if defined(__SSE2__)
bool fitsShape(const char* line, const LineShape& shape)
{
    const auto load = [](const std::uint8_t* from) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
    };
    __m128i fitting = _mm_set1_epi8(-1);
    for (std::size_t at = 0; at < kShapeLength; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        const __m128i blanks = _mm_cmpeq_epi8(chars, _mm_set1_epi8(' '));
        const __m128i blanksInFront = _mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at - 1)), _mm_set1_epi8(' '));
        const __m128i raised =
            _mm_add_epi8(chars, _mm_and_si128(blanks, load(shape.blankShift + at)));
        const __m128i offset = _mm_sub_epi8(raised, load(shape.lowest + at));
        const __m128i fits = _mm_cmpeq_epi8(_mm_min_epu8(offset, load(shape.span + at)), offset);
        // A marked blank with no blank in the column in front of it.
        const __m128i stray = _mm_andnot_si128(
            blanksInFront, _mm_and_si128(blanks, load(shape.blankAfterBlank + at)));
        fitting = _mm_and_si128(fitting, _mm_andnot_si128(stray, fits));
    }
    return _mm_movemask_epi8(fitting) == 0xFFFF;
}
#else
// Eight columns at a time in a 64-bit word, each byte worked on alone: no
// carry or borrow crosses from one byte into the next.
bool fitsShape(const char* line, const LineShape& shape)
{
    constexpr std::uint64_t kTop = kOnes * 0x80;  // the top bit of every byte
    constexpr std::uint64_t kLow = kOnes * 0x7F;  // the seven bits below it
    std::uint64_t blanksBefore = 0;               // the word in front of this one's
    for (std::size_t at = 0; at < kElementLineLength; at += 8) {
        const std::uint64_t chars = wordAt(line + at);
        const std::uint64_t lowest = wordAt(shape.lowest + at);
        const std::uint64_t span = wordAt(shape.span + at);
        // The top bit of every blank byte: a byte of chars ^ blanks is zero
        // exactly there, the only bytes whose low seven bits plus 0x7F do
        // not reach the top bit.
        const std::uint64_t notBlank = chars ^ (kOnes * ' ');
        const std::uint64_t blanks = ~(((notBlank & kLow) + kLow) | notBlank) & kTop;
        const std::uint64_t raised = chars + ((blanks >> 7) * 0xFF & wordAt(shape.blankShift + at));
        // raised - lowest, byte by byte: the low seven bits with the top bit
        // lent, then the top bit set right.
        const std::uint64_t offset =
            ((raised | kTop) - (lowest & kLow)) ^ ((raised ^ ~lowest) & kTop);
        // offset <= span, byte by byte: the top bit of span - offset's low
        // seven bits says whether they borrow, the top bits decide the rest.
        const std::uint64_t lowFits = (span | kTop) - (offset & kLow);
        const std::uint64_t fits = ((span & ~offset) | (~(span ^ offset) & lowFits)) & kTop;
        // The blank in front of each column: the next lower byte on a
        // little-endian host, the next higher on a big-endian one.
        const std::uint64_t blanksInFront = kLittleEndian ? (blanks << 8) | (blanksBefore >> 56)
                                                          : (blanks >> 8) | (blanksBefore << 56);
        const std::uint64_t stray =
            blanks & ~blanksInFront & wordAt(shape.blankAfterBlank + at) & kTop;
        if (fits != kTop || stray != 0)
            return false;
        blanksBefore = blanks;
    }
    return true;
}
#endif

// ------------------------------------------------------------ the record

// Where a usual record's lines stand in the input block, and its values
// and texts.
struct UsualRecord {
    const char* name;
    std::size_t nameLength;  // without its line end
    const char* line1;
    const char* line2;
    std::size_t length;  // the whole record, its three line ends included
    ElementRecord record;
};

// What findUsualRecord may read from the record's first byte on: a name
// line of 79 characters and CR LF, element line 1 and CR LF, and the 80
// characters fitsShape reads of element line 2.
constexpr std::size_t kRecordRoom = (kMaxNameLength + 2) + (kElementLineLength + 2) + kShapeLength;

// The usual record, decided in one place. It takes, from the input's next
// byte on and with kRecordRoom bytes of the block there:
// - a name line of at most 79 characters, none of them a control byte
//   (below 0x1B), ended by CR LF or LF;
// - two element lines of 69 columns that fit kLine1Shape and kLine2Shape,
//   each ended by CR LF or LF;
// - a mean motion other than zero: the plain way reports that failure,
//   behind the lines it writes first.
// It hands on where the lines stand, the record's length, and the values
// its sizes need (the mean motion and the eccentricity), on hosts that
// evaluate doubles as doubles (the usual fields' values are exact there).
// It takes nothing from the input: every other record, one near the
// block's end, a Ctrl-Z, goes the plain way whole.
bool findUsualRecord(const InputFile& input, UsualRecord& usual)
{
    if (!kDoubleEvaluation || input.end - input.next < kRecordRoom)
        return false;
    const char* const first = input.block.data() + input.next;
    usual.name = first;
    usual.nameLength = ordinaryLength(first);
    const std::size_t nameEnd = lineEndLength(first + usual.nameLength);
    if (usual.nameLength > kMaxNameLength || nameEnd == 0)
        return false;
    usual.line1 = first + usual.nameLength + nameEnd;
    const std::size_t line1End = lineEndLength(usual.line1 + kElementLineLength);
    if (line1End == 0 || !fitsShape(usual.line1, kLine1Shape))
        return false;
    usual.line2 = usual.line1 + kElementLineLength + line1End;
    const std::size_t line2End = lineEndLength(usual.line2 + kElementLineLength);
    if (line2End == 0 || !fitsShape(usual.line2, kLine2Shape))
        return false;
    ElementRecord& record = usual.record;
    record.meanMotion = usualFieldValue(usual.line2, kMeanMotionField);
    if (record.meanMotion == 0.0)
        return false;
    record.eccentricity = usualFieldValue(usual.line2, kEccentricityField) * kEccentricityScale;
    usual.length = static_cast<std::size_t>(usual.line2 + kElementLineLength + line2End - first);
    return true;
}

// A word of the usual shape: the characters behind its blanks, at most
// `maxCount` of them. Reads eight characters from the word's first column.
Word wordOf(const char* line, std::size_t start, std::size_t width, std::size_t maxCount)
{
    std::size_t blanks = 0;
    while (blanks < width && line[start + blanks] == ' ')
        ++blanks;
    Word word;
    std::memcpy(word.chars.data(), line + start + blanks, 8);  // only `length` count
    word.length = std::min(width - blanks, maxCount);
    return word;
}

// The drag's text: its field (" .00001946") with a 0 for the ones digit in
// front of the point, where the minus sign, when it has one, moves in
// front of that 0 and makes the text a character longer ("-0.00003141").
void fractionText(const char* line, const FieldLayout& field, NumberText& text)
{
    const std::size_t negative = line[field.start] == '-' ? 1 : 0;
    std::memcpy(text.chars.data() + 1 + negative, line + field.start + 1, 16);
    text.chars[0] = '-';
    text.chars[negative] = '0';
    text.length = field.width + negative;
}

void sizeText(double size, NumberText& text)
{
    char* const end = putFixed(text.chars.data(), size, kSizeFormat.width, kSizeFormat.decimals);
    text.length = static_cast<std::size_t>(end - text.chars.data());
}

// Cuts the record found and writes its report.
void reportFoundRecord(UsualRecord& usual, OutputFile& output)
{
    ElementRecord& record = usual.record;
    record.catalogId = wordOf(usual.line1, kCatalogIdStart, 5, 5);
    record.elementSet = wordOf(usual.line1, kElementSetStart, 4, 3);  // a fourth digit is dropped
    NumberTexts& texts = record.texts;
    usualFieldText(usual.line1, kEpochYearField, texts.epochYear);
    usualFieldText(usual.line1, kEpochDayField, texts.epochDay);
    fractionText(usual.line1, kDragField, texts.drag);

    usualFieldText(usual.line2, kInclinationField, texts.inclination);
    usualFieldText(usual.line2, kRaOfNodeField, texts.raOfNode);
    // The eccentricity's text: 0, the point and its seven digits. Its
    // double, their number times kEccentricityScale, lies within a few units
    // of 2^-53 of the fraction, far from the half unit of its seventh
    // decimal that could change the text.
    texts.eccentricity.chars[0] = '0';
    texts.eccentricity.chars[1] = '.';
    std::memcpy(texts.eccentricity.chars.data() + 2, usual.line2 + kEccentricityField.start, 8);
    texts.eccentricity.length = kEccentricityFormat.width;
    usualFieldText(usual.line2, kArgumentPerigeeField, texts.argumentPerigee);
    usualFieldText(usual.line2, kMeanAnomalyField, texts.meanAnomaly);
    usualFieldText(usual.line2, kMeanMotionField, texts.meanMotion);
    std::memcpy(record.epochRevolution.chars.data(), usual.line2 + kEpochRevolutionStart, 5);
    record.epochRevolution.length = 5;  // no line end, no zero byte among them
    sizeText(record.semimajorAxis, texts.semimajorAxis);
    sizeText(record.apogeeHeight, texts.apogeeHeight);
    sizeText(record.perigeeHeight, texts.perigeeHeight);
    writeHeader(output, usual.name, usual.nameLength);
    writeIdentity(output, record);
    writeElements(output, record);
}

// Usual records are found one behind the other, up to this many, before
// any is written: each record's sizes are a chain of results that wait for
// each other (two divisions, then the power), and the chains of several
// records run side by side. From two on the chains overlap; two to
// sixteen run within a few cycles a record of each other.
constexpr std::size_t kRecordsTogether = 8;

}  // namespace

std::size_t reportUsualRecords(InputFile& input, OutputFile& output)
{
    // Found and taken first: nothing that follows can stop the run.
    UsualRecord found[kRecordsTogether];  // only what each record sets is read
    std::size_t count = 0;
    for (; count < kRecordsTogether && findUsualRecord(input, found[count]); ++count)
        input.next += found[count].length;
    // The sizes of them all. No floating-point condition can stop the run
    // here: a nonzero mean motion of the usual shape lies between 1e-8 and
    // 100 revolutions a day and an eccentricity between 0 and 1, so every
    // stored size is a normal double, or a height of exactly zero.
    for (std::size_t i = 0; i < count; ++i)
        deriveSizes(found[i].record, powerOneThird);
    for (std::size_t i = 0; i < count; ++i)
        reportFoundRecord(found[i], output);
    return count;
}
