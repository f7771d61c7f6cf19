// SPDX-License-Identifier: MIT
#include "omm_input.hpp"

#include "numbers.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCtrlZ = '\x1a';

OmmFailure ommFailure = nullptr;

// The bytes shown from `at` on, `count` of them, up to the first Ctrl-Z.
void show(OmmInput& input, const char* at, std::size_t count)
{
    input.shown = input.next = at;
    const void* const ctrlZ = std::memchr(at, kCtrlZ, count);
    input.end = ctrlZ != nullptr ? static_cast<const char*>(ctrlZ) : at + count;
    input.textEnded = ctrlZ != nullptr || count == 0;
}

// The message under way, bounded: a place, a field, a value of at most 64
// bytes (four each as \xHH) and the words of what is wrong.
struct Message {
    char text[512];
    std::size_t length;
};

void add(Message& message, const char* text, std::size_t length)
{
    const std::size_t room = sizeof message.text - 1 - message.length;
    length = length < room ? length : room;
    std::memcpy(message.text + message.length, text, length);
    message.length += length;
}

void add(Message& message, const char* text) { add(message, text, std::strlen(text)); }

void addNumber(Message& message, std::size_t number)
{
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    add(message, digits, static_cast<std::size_t>(end - digits));
}

// "OMM error: record R (line L): "
Message placed(const OmmInput& input, std::size_t line)
{
    Message message{};
    add(message, "OMM error: record ");
    addNumber(message, input.record);
    add(message, " (line ");
    addNumber(message, line);
    add(message, "): ");
    return message;
}

// A value in quotes, as the message can show it: at most 64 bytes, cut in
// front of a character's continuation bytes, with "..." where it goes on;
// a control byte (a line end too) as \xHH, so the message stays one line.
// Bytes of the input as the message can show them: at most 64, cut in
// front of a character's continuation bytes, "..." where they go on, each
// control byte (a line end too) as \xHH, so the message stays one line.
void addShown(Message& message, const char* value, std::size_t length)
{
    constexpr std::size_t kMostShown = 64;
    std::size_t shown = length;
    if (shown > kMostShown) {
        shown = kMostShown;
        while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80)
            --shown;  // not inside a character's bytes
    }
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            const char hex[] = {'\\', 'x', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]};
            add(message, hex, sizeof hex);
        } else {
            add(message, value + i, 1);
        }
    }
    if (shown < length)
        add(message, "...");
}

// A value in quotes, as addShown shows it.
void addValue(Message& message, const char* value, std::size_t length)
{
    add(message, "\"");
    addShown(message, value, length);
    add(message, "\" ");
}

[[noreturn]] void fail(Message& message)
{
    message.text[message.length] = '\0';
    if (ommFailure != nullptr)
        ommFailure(message.text);
    std::abort();  // none installed, or one that returned: a programming error
}

// The stops among the bytes from `from` on as marks, the lowest for the
// first byte: with SSE2 sixteen bytes, a bit each (a signed comparison
// with 0x20 takes the bytes below it and those from 0x80 up at once);
// elsewhere eight in a word, the top bit of each byte, exactly: a byte's
// low seven bits plus 0x60 reach 0x80 from 0x20 on, and plus 0x7F from 1
// on, with no carry into the next byte, so a byte below 0x20, and a zero
// byte of the word's exclusive or with a stop, keep their top bit clear.
#if defined(__SSE2__)
using Marks = unsigned;
constexpr std::size_t kMarkedAtOnce = 16;
Marks stopMarks(const char* from, const RunStops& stops)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i marks = _mm_cmplt_epi8(chars, _mm_set1_epi8(0x20));
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(chars, _mm_set1_epi8(stops.a)));
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(chars, _mm_set1_epi8(stops.b)));
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(chars, _mm_set1_epi8(stops.c)));
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(chars, _mm_set1_epi8(stops.d)));
    return static_cast<Marks>(_mm_movemask_epi8(marks));
}
std::size_t firstMarked(Marks marks) { return static_cast<std::size_t>(__builtin_ctz(marks)); }
#else
using Marks = std::uint64_t;
constexpr std::size_t kMarkedAtOnce = 8;
Marks stopMarks(const char* from, const RunStops& stops)
{
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    const std::uint64_t eight = loadLittle(from);
    Marks marks = (~(((eight & kLow7) + kOnes * 0x60) | eight) & kHigh) | (eight & kHigh);
    for (const char stop : {stops.a, stops.b, stops.c, stops.d}) {
        const std::uint64_t v = eight ^ (kOnes * static_cast<unsigned char>(stop));
        marks |= ~(((v & kLow7) + kLow7) | v) & kHigh;
    }
    return marks;
}
std::size_t firstMarked(Marks marks)
{
    return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
}
#endif

}  // namespace

const char* firstStop(const char* from, const char* end, const RunStops& stops)
{
    for (const char* at = from; at < end; at += kMarkedAtOnce) {
        const Marks marks = stopMarks(at, stops);
        if (marks != 0) {
            const char* const stop = at + firstMarked(marks);
            return stop < end ? stop : end;
        }
    }
    return end;
}

bool sameAsKept(const char* at, const char* kept, std::uint32_t marks)
{
#if defined(__SSE2__)
    const auto same = [at, kept](std::size_t from) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from));
        const __m128i known = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + from));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, known)));
    };
    return (~(same(0) | same(16) << 16) & marks) == 0;
#else
    // The marked bytes are the first ones: as many as `marks` has bits, up
    // to 32, which the 64-bit word's first clear bit counts.
    const auto count = static_cast<std::size_t>(__builtin_ctzll(~std::uint64_t{marks}));
    return std::memcmp(at, kept, count) == 0;
#endif
}

void startOmmInput(OmmInput& input, InputFile& file)
{
    input = OmmInput{};
    input.file = &file;
    const char* at = nullptr;
    const std::size_t count = bytesAhead(file, kMostAhead, at);
    show(input, at, count);
}

bool showMore(OmmInput& input, std::size_t wanted)
{
    if (input.textEnded || bytesShown(input) >= wanted)
        return input.next < input.end;
    takeBytes(*input.file, static_cast<std::size_t>(input.next - input.shown));
    const char* at = nullptr;
    const std::size_t count = bytesAhead(*input.file, wanted, at);
    show(input, at, count);
    return input.next < input.end;
}

void passDocumentStart(OmmInput& input)
{
    if (showMore(input, 3) && bytesShown(input) >= 3 &&
        std::memcmp(input.next, "\xEF\xBB\xBF", 3) == 0)
        pass(input, 3);
    for (int c = peekByte(input); c == ' ' || c == '\t' || c == '\r' || c == '\n';
         c = peekByte(input)) {
        if (c == '\n')
            passLineFeed(input);
        else
            pass(input, 1);
    }
}

std::size_t utf8Of(long point, char* out)
{
    const auto byte = [](long bits) { return static_cast<char>(bits); };
    if (point < 0x80) {
        out[0] = byte(point);
        return 1;
    }
    if (point < 0x800) {
        out[0] = byte(0xC0 | (point >> 6));
        out[1] = byte(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        out[0] = byte(0xE0 | (point >> 12));
        out[1] = byte(0x80 | ((point >> 6) & 0x3F));
        out[2] = byte(0x80 | (point & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (point >> 18));
    out[1] = byte(0x80 | ((point >> 12) & 0x3F));
    out[2] = byte(0x80 | ((point >> 6) & 0x3F));
    out[3] = byte(0x80 | (point & 0x3F));
    return 4;
}

std::size_t utf8Length(const char* at, std::size_t count)
{
    const auto* c = reinterpret_cast<const unsigned char*>(at);
    // The range the second byte may take after each first byte; the
    // bytes behind it take 0x80 to 0xBF.
    std::size_t length = 0;
    unsigned lowest = 0x80;
    unsigned highest = 0xBF;
    if (c[0] >= 0xC2 && c[0] <= 0xDF) {
        length = 2;
    } else if (c[0] >= 0xE0 && c[0] <= 0xEF) {
        length = 3;
        lowest = c[0] == 0xE0 ? 0xA0 : 0x80;   // no longer form than needed
        highest = c[0] == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (c[0] >= 0xF0 && c[0] <= 0xF4) {
        length = 4;
        lowest = c[0] == 0xF0 ? 0x90 : 0x80;
        highest = c[0] == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (count < length || c[1] < lowest || c[1] > highest)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (c[i] < 0x80 || c[i] > 0xBF)
            return 0;
    return length;
}

void setOmmFailure(OmmFailure failure) { ommFailure = failure; }

void failOmm(const OmmInput& input, std::size_t line, const char* what)
{
    Message message = placed(input, line);
    add(message, what);
    fail(message);
}

void failOmmNamed(const OmmInput& input, std::size_t line, const char* before, const char* name,
                  std::size_t length, const char* after)
{
    Message message = placed(input, line);
    add(message, before);
    addShown(message, name, length);
    add(message, after);
    fail(message);
}

void failOmmField(const OmmInput& input, std::size_t line, const char* field, const char* value,
                  std::size_t length, const char* what)
{
    Message message = placed(input, line);
    add(message, field);
    add(message, ": ");
    if (value != nullptr)
        addValue(message, value, length);
    add(message, what);
    fail(message);
}
