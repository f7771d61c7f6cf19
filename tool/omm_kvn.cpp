// SPDX-License-Identifier: MIT
#include "omm_kvn.hpp"

#include "numbers.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isBlank(int c) { return c == ' ' || c == '\t'; }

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

// The usual line at the next byte, whole in the bytes shown: blank, a
// COMMENT, or "KEYWORD = value" of a keyword other than CCSDS_OMM_VERS
// inside a message, read at once from where its line feed stands; false,
// nothing taken, where it is another, for the plain way to take.
bool readUsualLine(OmmInput& input, OmmFields& fields, bool inMessage, std::size_t& lastLine)
{
    const char* const line = input.next;
    const void* const found = std::memchr(line, '\n', bytesShown(input));
    if (found == nullptr)
        return false;
    const char* const lineFeed = static_cast<const char*>(found);
    const char* c = line;
    while (*c == ' ' || *c == '\t')
        ++c;
    const char* const keyword = c;
    c = pastKeyword(c);
    const auto keywordLength = static_cast<std::size_t>(c - keyword);
    const bool lineEnd = c == lineFeed || (*c == '\r' && c + 1 == lineFeed);
    if (keywordLength == 0 && !lineEnd)
        return false;
    const bool comment = keywordLength == 7 && std::memcmp(keyword, "COMMENT", 7) == 0 &&
                         (lineEnd || *c == ' ' || *c == '\t');
    if (keywordLength > 0 && !comment) {
        c = pastBlankRun(c);
        if (*c != '=' || !inMessage || keywordLength > kMostNameLength ||
            (keywordLength == 14 && std::memcmp(keyword, "CCSDS_OMM_VERS", 14) == 0))
            return false;  // a delimiter, a fault, a message's start: the plain way's
        ++c;
        while (*c == ' ' || *c == '\t')
            ++c;
        const OmmField field = ommFieldNamed(keyword, keywordLength);
        if (field != kOtherField) {
            OmmValue& value = fields.values[field];
            const auto length = static_cast<std::size_t>(lineFeed - c);
            if (value.given || length > kMostValueLength)
                return false;  // given twice, or too long: the plain way says so
            copyValue(value, c, length, input.line);
            trimValue(value, field);
        }
        lastLine = input.line;
    }
    input.next = lineFeed + 1;
    ++input.line;
    return true;
}

// A message's usual first line at the next byte, whole in the bytes
// shown: CCSDS_OMM_VERS from the line's start, blanks perhaps, '=', and
// whatever the line holds then, read past. Whether it was one, and was
// passed (7,290 to 7,055 instructions a record on bench/omm.sh's KVN
// catalog).
bool passUsualVersionLine(OmmInput& input)
{
    constexpr std::size_t kLength = 14;
    const char* const line = input.next;
    if (bytesShown(input) <= kLength || std::memcmp(line, "CCSDS_OMM_VERS", kLength) != 0)
        return false;
    const char* c = line + kLength;
    while (isBlank(*c))
        ++c;
    if (*c != '=')
        return false;  // another keyword, or no '=': the plain way's
    const void* const lineFeed = std::memchr(c, '\n', static_cast<std::size_t>(input.end - c));
    if (lineFeed == nullptr)
        return false;
    input.next = static_cast<const char*>(lineFeed) + 1;
    ++input.line;
    return true;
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
            fields.endLine = lastLine;
            return true;
        }
        inMessage = true;
        lastLine = line;
        return false;
    };
    for (;;) {
        if (fast) {
            if (bytesShown(input) < kMostAhead)
                (void)showMore(input, kMostAhead);
            if (readUsualLine(input, fields, inMessage, lastLine))
                continue;
            const std::size_t line = input.line;
            if (passUsualVersionLine(input)) {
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

void startKvn(OmmInput& /* input */, KvnReading& kvn) { kvn.nextMessage = false; }

bool readKvnRecord(OmmInput& input, KvnReading& kvn, OmmFields& fields)
{
    return readMessage(input, kvn, fields, false);
}

bool readKvnRecordFast(OmmInput& input, KvnReading& kvn, OmmFields& fields)
{
    return readMessage(input, kvn, fields, true);
}
