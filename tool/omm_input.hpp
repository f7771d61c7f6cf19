// SPDX-License-Identifier: MIT
// The input as an OMM reader sees it: the bytes of the text one after the
// other, read through the line reading's block (bytesAhead, takeBytes), as
// many at a time as it shows. The text ends at the file's end or in front
// of the first Ctrl-Z, as DOS text does: nothing behind a Ctrl-Z is read.
// It counts the lines and the records, and it ends the run on an OMM
// error: one message that names the record, its line in the input, the
// field and what is wrong, handed to the handler the driver installed.
#pragma once

#include "line_reading.hpp"

#include <cstddef>
#include <cstdint>

// The bytes of the text a reader has before it.
struct OmmInput {
    InputFile* file = nullptr;
    const char* shown = nullptr;  // the first byte not yet taken from the file
    const char* next = nullptr;   // the next byte to read
    const char* end = nullptr;    // behind the last byte shown: the view's end, or the Ctrl-Z
    bool textEnded = false;       // nothing comes behind `end`
    std::size_t line = 1;         // the line `next` stands on, from 1
    std::size_t record = 1;       // the record being read, from 1
};

// The reader's view of `file` from its reading position on.
void startOmmInput(OmmInput& input, InputFile& file);

// Shows at least `wanted` (at most kMostAhead) bytes from `next` on, unless
// the text ends sooner; returns false when no byte is left at all. The
// bytes in front of `next` are taken from the file: no pointer into them
// stays good.
bool showMore(OmmInput& input, std::size_t wanted = 1);

// The next byte, as an unsigned char; -1 at the end of the text.
inline int peekByte(OmmInput& input)
{
    if (input.next == input.end && !showMore(input))
        return -1;
    return static_cast<unsigned char>(*input.next);
}

// The bytes from `next` on up to `end`, where one more read may ask for more.
inline std::size_t bytesShown(const OmmInput& input)
{
    return static_cast<std::size_t>(input.end - input.next);
}

// Passes `count` shown bytes, none of them a line feed.
inline void pass(OmmInput& input, std::size_t count) { input.next += count; }

// Passes a line feed.
inline void passLineFeed(OmmInput& input)
{
    ++input.next;
    ++input.line;
}

// Passes what may stand in front of a document of any form: a UTF-8
// byte-order mark, then blank space (blanks, tabs, CRs, line feeds).
void passDocumentStart(OmmInput& input);

// The length of the UTF-8 character whose bytes start at `at`, of which
// `count` are there to see: 2 to 4 for one written as UTF-8 must be
// (no longer form than needed, no surrogate, nothing past U+10FFFF), 0 for
// bytes that are none. The first byte is 0x80 or more.
std::size_t utf8Length(const char* at, std::size_t count);

// Writes the UTF-8 bytes of a code point (below 0x110000, no surrogate) to
// `out`, which has room for four; their count.
std::size_t utf8Of(long point, char* out);

// The bytes that stop a reader's run of ordinary bytes: four of its own,
// with every byte below 0x20 and every one from 0x80 up.
struct RunStops {
    char a, b, c, d;
};

// The first byte from `from` on, before `end`, that `stops` holds: where
// it is, or `end`. Reads up to 15 bytes past `end`, as the bytes shown
// allow.
const char* firstStop(const char* from, const char* end, const RunStops& stops);

// Whether the bytes from `at` on are those of `kept` wherever `marks` has
// a bit, the lowest for the first byte; `marks` marks the first bytes, up
// to 32: the bytes in front of a value as the record before held them at
// the same place, which a reader's fast way compares in one step. Reads
// 32 bytes from each, as the bytes shown and `kept` allow.
bool sameAsKept(const char* at, const char* kept, std::uint32_t marks);

// What an OMM error does with its message: the run driver installs the end
// of the run, a harness that runs the readers in process its own. It must
// not return; with none installed the process aborts.
using OmmFailure = void (*)(const char* message);
void setOmmFailure(OmmFailure failure);

// Ends the run with "OMM error: record R (line L): " and `what`, for the
// record being read and `line`.
[[noreturn]] void failOmm(const OmmInput& input, std::size_t line, const char* what);

// The same with `before`, the `length` bytes of `name` from the input as
// failOmmField shows a value, but without quotes, and `after`.
[[noreturn]] void failOmmNamed(const OmmInput& input, std::size_t line, const char* before,
                               const char* name, std::size_t length, const char* after);

// The same for a field's value: "FIELD: " `what`, and where `value` is not
// null, the value in quotes in front of `what` ("MEAN_MOTION: \"13.8x\" is
// not a number"): at most 64 of its bytes, each control byte as \xHH.
[[noreturn]] void failOmmField(const OmmInput& input, std::size_t line, const char* field,
                               const char* value, std::size_t length, const char* what);
