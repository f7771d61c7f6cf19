// SPDX-License-Identifier: MIT
#include "omm_csv.hpp"

#include <charconv>
#include <cstring>

namespace {

// How a field ended: at a comma, a line end or the text's end, which is
// passed.
enum class FieldEnd { kComma, kLineEnd, kTextEnd };

// The bytes an unquoted field's run of its own bytes stops at.
bool stopsRun(char c) { return c == ',' || c == '\n' || c == '\r' || c == '"'; }

void keep(const OmmInput& input, OmmValue* value, OmmField field, const char* bytes,
          std::size_t count)
{
    if (value != nullptr)
        addToValue(input, *value, field, bytes, count);
}

// Whether a CR LF stands at the next byte, the CR seen already.
bool atCrLf(OmmInput& input)
{
    if (bytesShown(input) < 2)
        (void)showMore(input, 2);
    return bytesShown(input) >= 2 && input.next[1] == '\n';
}

// Passes the line end at the next byte: a line feed, or a CR LF.
FieldEnd passLineEnd(OmmInput& input)
{
    if (*input.next == '\r')
        pass(input, 1);
    passLineFeed(input);
    return FieldEnd::kLineEnd;
}

FieldEnd readUnquoted(OmmInput& input, OmmValue* value, OmmField field)
{
    for (;;) {
        if (input.next == input.end && !showMore(input))
            return FieldEnd::kTextEnd;
        const char* run = input.next;
        while (run < input.end && !stopsRun(*run))
            ++run;
        keep(input, value, field, input.next, static_cast<std::size_t>(run - input.next));
        input.next = run;  // no line feed among them
        if (run == input.end)
            continue;
        switch (*run) {
        case ',':
            pass(input, 1);
            return FieldEnd::kComma;
        case '\n':
            return passLineEnd(input);
        case '\r':
            if (atCrLf(input))
                return passLineEnd(input);
            keep(input, value, field, input.next, 1);  // a lone CR is one of the field's bytes
            pass(input, 1);
            break;
        default:
            failOmm(input, input.line, "a quote inside a field that does not begin with one");
        }
    }
}

FieldEnd readQuoted(OmmInput& input, OmmValue* value, OmmField field)
{
    const std::size_t line = input.line;
    pass(input, 1);  // the opening quote
    for (;;) {
        if (input.next == input.end && !showMore(input))
            failOmm(input, line, "the text ends inside a quoted field");
        const char* run = input.next;
        while (run < input.end && *run != '"' && *run != '\n')
            ++run;
        keep(input, value, field, input.next, static_cast<std::size_t>(run - input.next));
        input.next = run;
        if (run == input.end)
            continue;
        if (*run == '\n') {
            keep(input, value, field, run, 1);
            passLineFeed(input);
            continue;
        }
        // A quote written twice is one of the field's; one alone ends it.
        if (bytesShown(input) < 2)
            (void)showMore(input, 2);
        if (bytesShown(input) >= 2 && input.next[1] == '"') {
            keep(input, value, field, input.next, 1);
            pass(input, 2);
            continue;
        }
        pass(input, 1);
        break;
    }
    const int behind = peekByte(input);
    if (behind == -1)
        return FieldEnd::kTextEnd;
    if (behind == ',') {
        pass(input, 1);
        return FieldEnd::kComma;
    }
    if (behind == '\n' || (behind == '\r' && atCrLf(input)))
        return passLineEnd(input);
    failOmm(input, input.line, "a character behind a field's closing quote");
}

// One field from the next byte on, into `value` (none: read past).
FieldEnd readField(OmmInput& input, OmmValue* value, OmmField field)
{
    if (peekByte(input) == '"')
        return readQuoted(input, value, field);
    return readUnquoted(input, value, field);
}

// Passes the empty lines in front of a row.
void passEmptyLines(OmmInput& input)
{
    for (int c = peekByte(input); c == '\n' || (c == '\r' && atCrLf(input)); c = peekByte(input))
        (void)passLineEnd(input);
}

// "a row of N fields; the header has M"
[[noreturn]] void failFieldCount(const OmmInput& input, std::size_t line, std::size_t fields,
                                 std::size_t columns)
{
    char message[96] = "a row of ";
    char* at = message + std::strlen(message);
    at = std::to_chars(at, message + 40, fields).ptr;
    std::memcpy(at, " fields; the header has ", 24);
    at = std::to_chars(at + 24, message + sizeof message - 1, columns).ptr;
    *at = '\0';
    failOmm(input, line, message);
}

// ------------------------------------------------------------ the usual row

// The bytes that end a run of a field's own bytes: commas, quotes, line
// ends, every other control byte and every byte from 0x80 up.
constexpr RunStops kFieldStops = {',', '"', ',', ','};

// Past the bytes of a field, from `at` on, that are its own: to the first
// comma, quote or control byte other than a tab, or to `limit`.
const char* pastOwnBytes(const char* at, const char* limit)
{
    for (at = firstStop(at, limit, kFieldStops);
         at < limit && (*at == '\t' || static_cast<unsigned char>(*at) >= 0x80);
         at = firstStop(at + 1, limit, kFieldStops)) {
    }
    return at;
}

// The usual row at the next byte, read whole from the bytes shown: false,
// nothing taken, where it is not one. A field at a time: a field either
// unquoted, of any bytes but commas, quotes and control bytes other than
// a tab, or in quotes with neither a quote nor a control byte but a tab
// inside, a comma or the row's end right behind it. The row ends at a
// line feed or a CR LF, within kMostAhead bytes. Any other row (a quote
// written twice, a line end in quotes, a lone CR) the plain way reads.
bool readUsualRow(OmmInput& input, const CsvReading& csv, OmmFields& fields)
{
    // A row stands within kMostAhead bytes, so no value of it is longer
    // than kMostValueLength.
    // cppcheck-suppress knownConditionTrueFalse ; true by design, held here
    static_assert(kMostAhead <= kMostValueLength, "a value of the row fits its field");
    const char* const row = input.next;
    const char* const limit =
        row + (bytesShown(input) < kMostAhead ? bytesShown(input) : kMostAhead);
    const OmmField* const fieldOf = csv.fieldOf.data();
    const std::size_t columns = csv.columns;
    clearFields(fields);
    const char* at = row;
    for (std::size_t column = 0; column < columns; ++column) {
        const char* start = at;
        const char* end = nullptr;
        if (at < limit && *at == '"') {
            start = at + 1;
            end = pastOwnBytes(start, limit);
            if (end == limit || *end != '"')
                return false;  // no closing quote among the bytes shown, or a byte in front of it
            at = end + 1;
        } else {
            end = pastOwnBytes(at, limit);
            at = end;
        }
        if (at >= limit)
            return false;  // the row does not end among the bytes shown
        const OmmField field = fieldOf[column];
        if (field != kOtherField)
            copyValue(fields.values[field], start, static_cast<std::size_t>(end - start),
                      input.line);
        if (*at == ',') {
            ++at;
            continue;
        }
        const bool crLf = *at == '\r' && at + 1 < limit && at[1] == '\n';
        if ((*at != '\n' && !crLf) || column + 1 != columns)
            return false;  // a quote or a control byte in a field, or another count of fields
        fields.endLine = input.line;
        input.next = at + (crLf ? 2 : 1);
        ++input.line;
        return true;
    }
    return false;  // more fields than the header's
}

}  // namespace

void startCsv(OmmInput& input, CsvReading& csv)
{
    bool named[kOmmFieldCount] = {};
    csv.columns = 0;
    for (FieldEnd end = FieldEnd::kComma; end == FieldEnd::kComma;) {
        if (csv.columns == kMostColumns)
            failOmm(input, input.line, "a header of more than 1024 columns");
        csv.name.length = 0;
        csv.name.line = input.line;
        end = readField(input, &csv.name, kOtherField);
        const OmmField field = ommFieldNamed(csv.name.text.data(), csv.name.length);
        if (field != kOtherField) {
            if (named[field])
                failOmmField(input, csv.name.line, kOmmFieldNames[field], nullptr, 0,
                             "named twice in the header");
            named[field] = true;
        }
        csv.fieldOf[csv.columns++] = field;
    }
}

// cppcheck-suppress constParameter ; every reader takes its reading as it may change it
bool readCsvRecord(OmmInput& input, CsvReading& csv, OmmFields& fields)
{
    passEmptyLines(input);
    if (peekByte(input) == -1)
        return false;
    clearFields(fields);
    const std::size_t line = input.line;
    std::size_t count = 0;
    for (FieldEnd end = FieldEnd::kComma; end == FieldEnd::kComma; ++count) {
        // Fields past the header's count are read past, to be counted.
        const OmmField field = count < csv.columns ? csv.fieldOf[count] : kOtherField;
        OmmValue* const value =
            field == kOtherField ? nullptr : &startValue(input, fields, field, input.line);
        end = readField(input, value, field);
    }
    if (count != csv.columns)
        failFieldCount(input, line, count, csv.columns);
    fields.endLine = line;
    return true;
}

bool readCsvRecordFast(OmmInput& input, CsvReading& csv, OmmFields& fields)
{
    // Tested here first, as nearly every row comes right behind the one
    // before: an empty line, and the bytes shown running short. A row
    // behind an empty line at the view's end goes the plain way, which
    // passes empty lines itself.
    if (input.next < input.end && (*input.next == '\n' || *input.next == '\r'))
        passEmptyLines(input);
    if (bytesShown(input) < kMostAhead)
        (void)showMore(input, kMostAhead);  // a row of 4 KiB or less stands whole
    return readUsualRow(input, csv, fields) || readCsvRecord(input, csv, fields);
}
