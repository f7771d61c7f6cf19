// SPDX-License-Identifier: MIT
#include "omm_kvn.hpp"

#include "numbers.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Most bytes are above ' ': one comparison tells them.
bool isBlank(int c) { return c <= ' ' && (c == ' ' || c == '\t'); }

constexpr bool isKeywordPart(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Passes blanks and tabs; the byte behind them, or -1 at the text's end.
int pastBlanks(OmmInput& input)
{
    int c = peekByte(input);
    for (; isBlank(c); c = peekByte(input))
        pass(input, 1);
    return c;
}

// Whether the line ends at the next byte: a line feed, a CR LF, the text's end.
bool atLineEnd(OmmInput& input)
{
    const int c = peekByte(input);
    if (c == -1 || c == '\n')
        return true;
    if (c != '\r')
        return false;
    (void)showMore(input, 2);
    return bytesShown(input) >= 2 && input.next[1] == '\n';
}

// Passes the line end at the next byte, where the text has not ended.
void passLineEnd(OmmInput& input)
{
    if (peekByte(input) == '\r')
        pass(input, 1);
    if (peekByte(input) == '\n')
        passLineFeed(input);
}

// The rest of the line into `value` (none: read past), up to its line
// feed, which is passed; a CR in front of it is taken with the value.
void readRestOfLine(OmmInput& input, OmmValue* value, OmmField field)
{
    for (;;) {
        if (input.next == input.end && !showMore(input))
            return;
        const void* const lineFeed = std::memchr(input.next, '\n', bytesShown(input));
        const char* const run =
            lineFeed != nullptr ? static_cast<const char*>(lineFeed) : input.end;
        if (value != nullptr)
            addToValue(input, *value, field, input.next,
                       static_cast<std::size_t>(run - input.next));
        input.next = run;
        if (lineFeed != nullptr) {
            passLineFeed(input);
            return;
        }
    }
}

// A value without the blanks (and the CR) behind it, and, but for the
// name, without the units in brackets behind it.
void trimValue(OmmValue& value, OmmField field)
{
    const auto trimBlanks = [&value] {
        while (value.length > 0 &&
               (isBlank(value.text[value.length - 1]) || value.text[value.length - 1] == '\r'))
            --value.length;
    };
    trimBlanks();
    if (field == kObjectName || value.length == 0 || value.text[value.length - 1] != ']')
        return;
    const void* const bracket = std::memchr(value.text.data(), '[', value.length);
    if (bracket == nullptr)
        return;
    value.length = static_cast<std::size_t>(static_cast<const char*>(bracket) - value.text.data());
    trimBlanks();
}

bool isKeyword(const OmmValue& keyword, const char* wanted)
{
    return keyword.length == std::strlen(wanted) &&
           std::memcmp(keyword.text.data(), wanted, keyword.length) == 0;
}

// A delimiter line's keyword: META_START, COVARIANCE_STOP and the like.
bool isDelimiter(const OmmValue& keyword)
{
    const auto endsWith = [&keyword](const char* end) {
        const std::size_t length = std::strlen(end);
        return keyword.length > length &&
               std::memcmp(keyword.text.data() + keyword.length - length, end, length) == 0;
    };
    return endsWith("_START") || endsWith("_STOP");
}

[[noreturn]] void failLine(const OmmInput& input, std::size_t line)
{
    failOmm(input, line, "a line that is none of KEYWORD = value, COMMENT, a delimiter and blank");
}

// The first `wanted` byte from `from` on, before `end`: where it is, or
// a place at or behind `end` where there is none (the caller tells them
// apart once). With SSE2 sixteen bytes are looked at together, elsewhere
// eight in a word (the top bit of each zero byte of the word's exclusive
// or with eight `wanted`, exactly: a byte's low seven bits plus 0x7F
// reach 0x80 from 1 on, with no carry into the next byte). The first
// group is looked at before `end` is (most lines end in it), even where
// `from` is at or a little behind `end`: reads up to 15 bytes past the
// later of the two, as the bytes shown allow.
#if defined(__SSE2__)
const char* findByte(const char* from, const char* end, char wanted)
{
    const __m128i pattern = _mm_set1_epi8(wanted);
    for (const char* at = from;; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, pattern)));
        if (marks != 0)
            return at + __builtin_ctz(marks);
        if (end - at <= 16)
            return end;
    }
}
#else
const char* findByte(const char* from, const char* end, char wanted)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(wanted);
    for (const char* at = from;; at += 8) {
        const std::uint64_t others = loadLittle(at) ^ pattern;
        const std::uint64_t marks = ~(((others & kLow7) + kLow7) | others) & kHigh;
        if (marks != 0)
            return at + __builtin_ctzll(marks) / 8;
        if (end - at <= 8)
            return end;
    }
}
#endif

// Past the keyword bytes from `at` on: the first other byte. With SSE2
// sixteen bytes are looked at together (the bytes shown have room behind
// them): with pastBlankRun, 7,055 to 6,002 instructions a record on
// bench/omm.sh's KVN catalog (callgrind, the instr/record column); the
// portable side looks at one byte at a time.
#if defined(__SSE2__)
const char* pastKeyword(const char* at)
{
    // 'A' to 'Z', '0' to '9': a range's first byte moved to -128, a
    // signed compare with -128 plus its size; and '_'.
    const __m128i letterBase = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i letterEnd = _mm_set1_epi8(-128 + 26);
    const __m128i digitBase = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i digitEnd = _mm_set1_epi8(-128 + 10);
    for (;; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i part = _mm_cmplt_epi8(_mm_add_epi8(chars, letterBase), letterEnd);
        part = _mm_or_si128(part, _mm_cmplt_epi8(_mm_add_epi8(chars, digitBase), digitEnd));
        part = _mm_or_si128(part, _mm_cmpeq_epi8(chars, _mm_set1_epi8('_')));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(part)) ^ 0xFFFFu;
        if (stops != 0)
            return at + __builtin_ctz(stops);
    }
}
#else
const char* pastKeyword(const char* at)
{
    while (isKeywordPart(static_cast<unsigned char>(*at)))
        ++at;
    return at;
}
#endif

// Past the blanks and tabs from `at` on; eight bytes at a time, as in
// the keywords' padding, up to the first byte that is no blank (the
// lowest nonzero byte of the word's exclusive or with eight blanks: the
// first byte, as loadLittle puts it, on every host), then tabs.
const char* pastBlankRun(const char* at)
{
    constexpr std::uint64_t kEightBlanks = kOnes * ' ';
    std::uint64_t others = loadLittle(at) ^ kEightBlanks;
    for (; others == 0; others = loadLittle(at) ^ kEightBlanks)
        at += 8;
    at += __builtin_ctzll(others) / 8;
    while (isBlank(*at))
        ++at;
    return at;
}

// What the fast way made of the line at the next byte.
enum class UsualLine {
    kNone,     // none it reads: nothing taken, for the plain way
    kRead,     // blank, a COMMENT, or "KEYWORD = value" inside a message, read
    kVersion,  // a CCSDS_OMM_VERS line, passed
};

// The value of `field` from `from` up to `lineFeed`, on `line`, as the
// plain way takes it: without the blanks and CRs behind it, and, but for
// the name, without the units in brackets behind it. False, nothing
// taken, where the plain way has more to say: given twice, too long.
inline bool takeValue(OmmFields& fields, OmmField field, const char* from, const char* lineFeed,
                      std::size_t line)
{
    OmmValue& value = fields.values[field];
    if (value.given || static_cast<std::size_t>(lineFeed - from) > kMostValueLength)
        return false;
    const char* end = lineFeed;
    // Blanks, tabs and CRs are all below '!'.
    const auto trimBlanks = [from, &end] {
        while (end > from && static_cast<unsigned char>(end[-1]) <= ' ' &&
               (isBlank(end[-1]) || end[-1] == '\r'))
            --end;
    };
    trimBlanks();
    if (field != kObjectName && end > from && end[-1] == ']') {
        const char* const bracket = findByte(from, end, '[');
        if (bracket < end) {
            end = bracket;
            trimBlanks();
        }
    }
    copyValue(value, from, static_cast<std::size_t>(end - from), line);
    return true;
}

// Passes the line whose line feed is at `lineFeed`.
void passLine(OmmInput& input, const char* lineFeed)
{
    input.next = lineFeed + 1;
    ++input.line;
}

// Reads the lines from the next byte on the way the shapes kept for
// their places in the message say, as long as each begins with its
// shape's bytes and is whole in the bytes shown: the plain way reads them
// so too, each keyword ending where its shape's does, each value (if
// any) beginning behind the shape's bytes unless a blank stands there.
// True where it stopped behind a CCSDS_OMM_VERS line, false in front of a
// line it leaves to the rest of the fast way. Where it stands is kept in
// locals as it goes: the values' bytes it copies could be anything else
// to the compiler (one loop so, not a call a line: 4,186 to 3,562
// instructions a record on bench/omm.sh's TLE-fields KVN catalog, 5,478
// to 4,553 on the publisher's).
bool readKnownLines(OmmInput& input, const KvnReading& kvn, OmmFields& fields,
                    std::size_t& lastLine)
{
    const char* line = input.next;
    const char* const end = input.end;
    const std::size_t first = kvn.messageLine;
    std::size_t place = input.line - first;  // from the CCSDS_OMM_VERS line on
    std::size_t lastPlace = lastLine - first;
    bool version = false;
    for (; place < kKnownLines && !version; ++place) {
        const LineShape& shape = kvn.shapes[place];
        const char* const rest = line + shape.length;
        if (!sameAsKept(line, shape.bytes.data(), shape.marks))
            break;
        const char* const lineFeed = findByte(rest, end, '\n');
        if (lineFeed >= end)
            break;                         // behind the bytes shown, perhaps
        if (shape.field != kOtherField) {  // a kValue shape's, the only ones to name a field
            if (isBlank(*rest) || !takeValue(fields, shape.field, rest, lineFeed, first + place))
                break;
            lastPlace = place;
        } else if (shape.kind == LineKind::kValue) {
            if (isBlank(*rest))
                break;
            lastPlace = place;
        } else if (shape.kind == LineKind::kBlank) {
            if (lineFeed != rest)
                break;
        } else if (shape.kind == LineKind::kVersion) {
            version = true;
        } else if (shape.kind != LineKind::kComment) {
            break;  // none known
        }
        line = lineFeed + 1;
    }
    input.next = line;
    input.line = first + place;
    lastLine = first + lastPlace;
    return version;
}

// Keeps how the line at `line` begins, up to `end`, as `shape`, where
// there is room for it.
void keepShape(LineShape* shape, LineKind kind, OmmField field, const char* line, const char* end)
{
    const auto length = static_cast<std::size_t>(end - line);
    if (shape == nullptr || length > kMostShapeLength)
        return;
    shape->kind = kind;
    shape->field = field;
    shape->length = static_cast<std::uint8_t>(length);
    shape->marks = static_cast<std::uint32_t>((std::uint64_t{1} << length) - 1);
    shape->bytes = {};
    std::memcpy(shape->bytes.data(), line, length);
}

// The usual line at the next byte, whole in the bytes shown, read at once
// from where its line feed stands, as the plain way reads it; inside a
// message, how it begins kept as `shape` (where not null).
UsualLine readUsualLine(OmmInput& input, OmmFields& fields, bool inMessage, LineShape* shape,
                        std::size_t& lastLine)
{
    const char* const line = input.next;
    const char* const lineFeed = findByte(line, input.end, '\n');
    if (lineFeed >= input.end)
        return UsualLine::kNone;
    // Every step below stops at the line feed at the latest.
    const char* c = line;
    while (isBlank(*c))
        ++c;
    const char* const keyword = c;
    c = pastKeyword(c);
    const auto keywordLength = static_cast<std::size_t>(c - keyword);
    const bool lineEnd = c == lineFeed || (*c == '\r' && c + 1 == lineFeed);
    if (keywordLength == 0) {
        if (!lineEnd)
            return UsualLine::kNone;
        keepShape(shape, LineKind::kBlank, kOtherField, line, lineFeed);
        passLine(input, lineFeed);
        return UsualLine::kRead;
    }
    if (keywordLength == 7 && std::memcmp(keyword, "COMMENT", 7) == 0 && (lineEnd || isBlank(*c))) {
        if (!lineEnd)
            keepShape(shape, LineKind::kComment, kOtherField, line, c + 1);
        passLine(input, lineFeed);
        return UsualLine::kRead;
    }
    c = pastBlankRun(c);
    if (*c != '=' || keywordLength > kMostNameLength)
        return UsualLine::kNone;  // a delimiter, a fault: the plain way's
    if (keywordLength == 14 && std::memcmp(keyword, "CCSDS_OMM_VERS", 14) == 0) {
        keepShape(shape, LineKind::kVersion, kOtherField, line, c + 1);
        passLine(input, lineFeed);
        return UsualLine::kVersion;
    }
    if (!inMessage)
        return UsualLine::kNone;  // the plain way says so
    ++c;
    while (isBlank(*c))
        ++c;
    const OmmField field = ommFieldNamed(keyword, keywordLength);
    if (field != kOtherField && !takeValue(fields, field, c, lineFeed, input.line))
        return UsualLine::kNone;
    keepShape(shape, LineKind::kValue, field, line, c);
    lastLine = input.line;
    passLine(input, lineFeed);
    return UsualLine::kRead;
}

// Reads the next message into `fields`, its usual lines the fast way
// where `fast`; false when the text ends first.
bool readMessage(OmmInput& input, KvnReading& kvn, OmmFields& fields, bool fast)
{
    bool inMessage = kvn.nextMessage;
    kvn.nextMessage = false;
    std::size_t lastLine = input.line;
    clearFields(fields);
    // A CCSDS_OMM_VERS line on `line`: whether it ends the message read
    // so far, the next one beginning with it.
    const auto versionLine = [&](std::size_t line) {
        if (inMessage) {
            kvn.nextMessage = true;
            kvn.messageLine = line;
            fields.endLine = lastLine;
            return true;
        }
        inMessage = true;
        kvn.messageLine = line;
        lastLine = line;
        return false;
    };
    for (;;) {
        if (fast) {
            if (inMessage && readKnownLines(input, kvn, fields, lastLine)) {
                if (versionLine(input.line - 1))
                    return true;
                continue;
            }
            if (bytesShown(input) < kMostAhead)
                (void)showMore(input, kMostAhead);
            const std::size_t line = input.line;
            // The line's place in its message, from the CCSDS_OMM_VERS line on.
            const std::size_t place = line - kvn.messageLine;
            LineShape* const shape =
                inMessage && place < kKnownLines ? &kvn.shapes[place] : nullptr;
            const UsualLine read = readUsualLine(input, fields, inMessage, shape, lastLine);
            if (read == UsualLine::kRead)
                continue;
            if (read == UsualLine::kVersion) {
                if (versionLine(line))
                    return true;
                continue;
            }
        }
        if (pastBlanks(input) == -1) {
            fields.endLine = lastLine;
            return inMessage;
        }
        if (atLineEnd(input)) {
            passLineEnd(input);
            continue;  // a blank line
        }
        const std::size_t line = input.line;
        OmmValue& keyword = kvn.keyword;
        keyword.length = 0;
        keyword.line = line;
        for (int c = peekByte(input); isKeywordPart(c); c = peekByte(input)) {
            addToValue(input, keyword, kOtherField, input.next, 1);
            pass(input, 1);
        }
        if (keyword.length == 0)
            failLine(input, line);
        if (isKeyword(keyword, "COMMENT") && (atLineEnd(input) || isBlank(peekByte(input)))) {
            readRestOfLine(input, nullptr, kOtherField);
            continue;
        }
        if (pastBlanks(input) != '=') {
            if (!atLineEnd(input) || !isDelimiter(keyword))
                failLine(input, line);
            passLineEnd(input);
            continue;
        }
        pass(input, 1);
        (void)pastBlanks(input);
        if (isKeyword(keyword, "CCSDS_OMM_VERS")) {
            readRestOfLine(input, nullptr, kOtherField);
            if (versionLine(line))
                return true;
            continue;
        }
        if (!inMessage)
            failOmm(input, line, "a line in front of the message's CCSDS_OMM_VERS line");
        const OmmField field = ommFieldNamed(keyword.text.data(), keyword.length);
        if (field == kOtherField) {
            readRestOfLine(input, nullptr, kOtherField);
        } else {
            OmmValue& value = startValue(input, fields, field, line);
            readRestOfLine(input, &value, field);
            trimValue(value, field);
        }
        lastLine = line;
    }
}

}  // namespace

void startKvn(OmmInput& /* input */, KvnReading& kvn)
{
    kvn.nextMessage = false;
    kvn.messageLine = 0;
    kvn.shapes.fill(LineShape{{}, 0, LineKind::kUnknown, kOtherField, 0});
}

bool readKvnRecord(OmmInput& input, KvnReading& kvn, OmmFields& fields)
{
    return readMessage(input, kvn, fields, false);
}

bool readKvnRecordFast(OmmInput& input, KvnReading& kvn, OmmFields& fields)
{
    return readMessage(input, kvn, fields, true);
}
