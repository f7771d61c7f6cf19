// SPDX-License-Identifier: MIT
#include "omm_json.hpp"

#include "omm_number.hpp"

#include <cstdint>
#include <cstring>

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// An error at the next byte; where the text has ended there, that is what
// is wrong.
[[noreturn]] void failJson(OmmInput& input, const char* what)
{
    if (peekByte(input) == -1)
        failOmm(input, input.line, "the text ends inside the document");
    failOmm(input, input.line, what);
}

// Passes blank space (blanks, tabs, CRs, line feeds); the byte behind it,
// or -1 at the text's end.
int pastSpace(OmmInput& input)
{
    for (;;) {
        if (input.next == input.end && !showMore(input))
            return -1;
        const char c = *input.next;
        if (c == '\n')
            passLineFeed(input);
        else if (c == ' ' || c == '\t' || c == '\r')
            pass(input, 1);
        else
            return static_cast<unsigned char>(c);
    }
}

void keep(const OmmInput& input, OmmValue* value, OmmField field, const char* bytes,
          std::size_t count)
{
    if (value != nullptr)
        addToValue(input, *value, field, bytes, count);
}

// The number of the four hexadecimal digits at `at`; -1 where they are not.
long fourHexDigits(const char* at)
{
    long number = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = at[i];
        const int digit = isDigit(c)             ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

// What an escape stands for: its length in the text, and the UTF-8 bytes
// of its character; a length of 0, and what is wrong, where it is none.
struct Escape {
    std::size_t length;
    std::size_t count;  // of `bytes`
    char bytes[4];
    const char* wrong;
};

// The escape at `at`, a backslash, of which `shown` bytes are there to
// see (the longest, a surrogate pair, takes twelve: \uD83D\uDE80).
Escape escapeAt(const char* at, std::size_t shown)
{
    Escape escape{};
    if (shown < 2) {
        escape.wrong = "the text ends inside a string";
        return escape;
    }
    constexpr char kNamed[] = "\"\\/bfnrt";
    constexpr char kNamedAs[] = "\"\\/\b\f\n\r\t";
    if (at[1] != 'u') {
        const char* const named = std::strchr(kNamed, at[1]);
        if (named == nullptr || at[1] == '\0') {
            escape.wrong = "a backslash that begins none of JSON's escapes";
            return escape;
        }
        return {2, 1, {kNamedAs[named - kNamed]}, nullptr};
    }
    long point = shown >= 6 ? fourHexDigits(at + 2) : -1;
    std::size_t length = 6;
    if (point < 0) {
        escape.wrong = "a \\u escape without four hexadecimal digits";
        return escape;
    }
    if (point >= 0xD800 && point <= 0xDBFF) {  // a high surrogate: its low one must follow
        const long low = shown >= 12 && at[6] == '\\' && at[7] == 'u' ? fourHexDigits(at + 8) : -1;
        if (low < 0xDC00 || low > 0xDFFF) {
            escape.wrong = "a \\u escape of half a surrogate pair";
            return escape;
        }
        point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        length = 12;
    } else if (point >= 0xDC00 && point <= 0xDFFF) {
        escape.wrong = "a \\u escape of half a surrogate pair";
        return escape;
    }
    escape.length = length;
    escape.count = utf8Of(point, escape.bytes);
    return escape;
}

// The escape at the next byte, a backslash: its character into `value`.
void readEscape(OmmInput& input, OmmValue* value, OmmField field)
{
    (void)showMore(input, 12);
    const Escape escape = escapeAt(input.next, bytesShown(input));
    if (escape.length == 0) {
        if (bytesShown(input) >= 2 && input.next[1] != 'u')
            pass(input, 1);  // the backslash: the byte behind it is wrong
        failJson(input, escape.wrong);
    }
    keep(input, value, field, escape.bytes, escape.count);
    pass(input, escape.length);
}

// A string from its opening quote on, decoded into `value` (none: read
// past).
void readString(OmmInput& input, OmmValue* value, OmmField field)
{
    pass(input, 1);  // the opening quote
    for (;;) {
        if (input.next == input.end && !showMore(input))
            failJson(input, "the text ends inside a string");
        // A run of bytes that stand for themselves: printable ASCII.
        const char* run = input.next;
        while (run < input.end && *run != '"' && *run != '\\' &&
               static_cast<unsigned char>(*run) >= 0x20 && static_cast<unsigned char>(*run) < 0x80)
            ++run;
        keep(input, value, field, input.next, static_cast<std::size_t>(run - input.next));
        input.next = run;
        if (run == input.end)
            continue;
        const auto c = static_cast<unsigned char>(*run);
        if (c == '"') {
            pass(input, 1);
            return;
        }
        if (c == '\\') {
            readEscape(input, value, field);
        } else if (c < 0x20) {
            failJson(input, "a control character inside a string");
        } else {
            (void)showMore(input, 4);
            const std::size_t length = utf8Length(input.next, bytesShown(input));
            if (length == 0)
                failJson(input, "bytes that are not UTF-8");
            keep(input, value, field, input.next, length);
            pass(input, length);
        }
    }
}

// A number from its first byte on, as JSON writes it: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
void readNumber(OmmInput& input, OmmValue* value, OmmField field)
{
    const auto take = [&] {
        keep(input, value, field, input.next, 1);
        pass(input, 1);
        return peekByte(input);
    };
    const auto takeDigits = [&](int c, const char* noDigit) {
        if (!isDigit(c))
            failJson(input, noDigit);
        while (isDigit(c))
            c = take();
        return c;
    };
    int c = peekByte(input);
    if (c == '-')
        c = take();
    if (c == '0')
        c = take();  // no more digits may follow a 0 in front
    else
        c = takeDigits(c, "a number without a digit");
    if (c == '.')
        c = takeDigits(take(), "a number without a digit behind its point");
    if (c == 'e' || c == 'E') {
        c = take();
        if (c == '+' || c == '-')
            c = take();
        (void)takeDigits(c, "a number without a digit in its exponent");
    }
}

// true, false or null, whose first letter is the next byte.
void readLiteral(OmmInput& input, const char* literal)
{
    const std::size_t length = std::strlen(literal);
    (void)showMore(input, length);
    if (bytesShown(input) < length || std::memcmp(input.next, literal, length) != 0)
        failJson(input, "expected a value");
    pass(input, length);
}

// A value that is no container, its first byte `c`, read past.
void skipScalar(OmmInput& input, int c)
{
    if (c == '"')
        readString(input, nullptr, kOtherField);
    else if (c == '-' || isDigit(c))
        readNumber(input, nullptr, kOtherField);
    else if (c == 't')
        readLiteral(input, "true");
    else if (c == 'f')
        readLiteral(input, "false");
    else if (c == 'n')
        readLiteral(input, "null");
    else
        failJson(input, "expected a value");
}

// A member's name and the colon behind it, from the next byte on (blank
// space first); into `name`, where given.
void readName(OmmInput& input, OmmValue* name)
{
    if (pastSpace(input) != '"')
        failJson(input, "expected a name in double quotes");
    if (name != nullptr) {
        name->length = 0;
        name->line = input.line;
    }
    readString(input, name, kOtherField);
    if (pastSpace(input) != ':')
        failJson(input, "expected ':' behind a name");
    pass(input, 1);
}

// Reads past the value at the next byte (blank space first), inside
// `depth` arrays and objects.
void skipValue(OmmInput& input, int depth)
{
    std::uint64_t arrays = 0;  // bit 0 for the innermost container open: set for an array
    int open = 0;
    for (;;) {
        const int c = pastSpace(input);
        if (c == '[' || c == '{') {
            if (depth + open >= kMostJsonDepth)
                failJson(input, "arrays and objects nested more than 64 deep");
            pass(input, 1);
            arrays = arrays << 1 | (c == '[' ? 1 : 0);
            ++open;
            if (pastSpace(input) != (c == '[' ? ']' : '}')) {
                if (c == '{')
                    readName(input, nullptr);
                continue;  // its first value
            }
            pass(input, 1);  // empty
            arrays >>= 1;
            --open;
        } else {
            skipScalar(input, c);
        }
        // Behind a value: the next one, or the containers that close.
        for (;;) {
            if (open == 0)
                return;
            const bool array = (arrays & 1) != 0;
            const int behind = pastSpace(input);
            if (behind == ',') {
                pass(input, 1);
                if (!array)
                    readName(input, nullptr);
                break;
            }
            if (behind != (array ? ']' : '}'))
                failJson(input, array ? "expected ',' or ']'" : "expected ',' or '}'");
            pass(input, 1);
            arrays >>= 1;
            --open;
        }
    }
}

// The value of a member the report reads, its first byte `c`.
void readFieldValue(OmmInput& input, OmmFields& fields, OmmField field, int c)
{
    if (c == '"') {
        readString(input, &startValue(input, fields, field, input.line), field);
    } else if (c == '-' || isDigit(c)) {
        readNumber(input, &startValue(input, fields, field, input.line), field);
    } else if (c == 'n') {
        readLiteral(input, "null");  // as if the member were left out
    } else if (c == 't' || c == 'f' || c == '[' || c == '{') {
        failOmmField(input, input.line, kOmmFieldNames[field], nullptr, 0,
                     c == 't' || c == 'f' ? "holds true or false, not a value"
                                          : "holds an array or an object, not a value");
    } else {
        failJson(input, "expected a value");
    }
}

// A record's object, from its opening brace on.
void readObject(OmmInput& input, JsonReading& json, OmmFields& fields)
{
    clearFields(fields);
    pass(input, 1);
    if (pastSpace(input) == '}') {
        fields.endLine = input.line;
        pass(input, 1);
        return;
    }
    for (;;) {
        readName(input, &json.name);
        const OmmField field = ommFieldNamed(json.name.text.data(), json.name.length);
        const int c = pastSpace(input);
        if (field == kOtherField)
            skipValue(input, json.inArray ? 2 : 1);
        else
            readFieldValue(input, fields, field, c);
        const int behind = pastSpace(input);
        if (behind == '}') {
            fields.endLine = input.line;
            pass(input, 1);
            return;
        }
        if (behind != ',')
            failJson(input, "expected ',' or '}'");
        pass(input, 1);
    }
}

// Behind the top value only blank space may stand.
void endTopValue(OmmInput& input, JsonReading& json)
{
    json.ended = true;
    if (pastSpace(input) != -1)
        failOmm(input, input.line, "text behind the end of the document");
}

// The separators in front of the next object, up to its brace: false
// when the top value ends instead.
bool startObject(OmmInput& input, JsonReading& json)
{
    if (json.ended)
        return false;
    int c = pastSpace(input);
    if (!json.inArray) {
        if (json.started) {
            endTopValue(input, json);
            return false;
        }
    } else if (json.started) {
        if (c == ']') {
            pass(input, 1);
            endTopValue(input, json);
            return false;
        }
        if (c != ',')
            failJson(input, "expected ',' or ']'");
        pass(input, 1);
        c = pastSpace(input);
    }
    json.started = true;
    if (c != '{')
        failJson(input, json.inArray ? "an element of the array that is not an object"
                                     : "expected an object");
    return true;
}

// ------------------------------------------------------------ the usual object
// Nearly every object of a catalog stands whole in the bytes shown, its
// names and strings with no escape, control byte or byte from 0x80 up in
// them, its values strings, numbers and nulls; and in front of each value
// stand the bytes that stood in front of the value at the same place of
// the object before. Such an object is read at once; any other goes the
// plain way, readObject, which defines the reading and says what is wrong
// where something is. Behind the bytes shown stands a zero byte (the
// text's end) or a Ctrl-Z, control bytes that nothing the fast way passes
// holds: it stops there, reading on only to look ahead (at most 32 bytes),
// which the room behind the bytes shown allows.

// The bytes that end a string's run of plain bytes: a quote, a backslash,
// and every control byte and byte from 0x80 up (firstStop's own).
constexpr RunStops kStringStops = {'"', '\\', '"', '"'};

// A string's bytes from `at` on, behind its opening quote, where they hold
// an escape or bytes from 0x80 up: decoded into `value`'s text and
// length. Returns where the closing quote's next byte stands, or nullptr
// where the plain way must read the string: a control byte or the end of
// the bytes shown in it, an escape that is none, bytes that are no UTF-8,
// or near kMostValueLength bytes.
const char* decodedString(const char* at, const char* end, OmmValue& value)
{
    std::size_t length = 0;
    for (;;) {
        const char* const stop = firstStop(at, end, kStringStops);
        const auto run = static_cast<std::size_t>(stop - at);
        if (stop == end || length + run + 4 > kMostValueLength)
            return nullptr;
        std::memcpy(value.text.data() + length, at, run);
        length += run;
        at = stop;
        const auto c = static_cast<unsigned char>(*at);
        const auto shown = static_cast<std::size_t>(end - at);
        if (c == '"') {
            value.length = length;
            return at + 1;
        }
        if (c == '\\') {
            const Escape escape = escapeAt(at, shown);
            if (escape.length == 0)
                return nullptr;
            std::memcpy(value.text.data() + length, escape.bytes, escape.count);
            length += escape.count;
            at += escape.length;
        } else if (c >= 0x80) {
            const std::size_t bytes = utf8Length(at, shown);
            if (bytes == 0)
                return nullptr;
            std::memcpy(value.text.data() + length, at, bytes);
            length += bytes;
            at += bytes;
        } else {
            return nullptr;  // a control byte
        }
    }
}

// The string value at `first` of a member whose field is `field`, where it
// holds an escape or bytes from 0x80 up ("R\\/B", "\\u00e9"): decoded
// into the field's value, or into one read past. Where its closing quote's
// next byte stands, or nullptr where the plain way must read it (given
// twice too). Out of the usual strings' way.
__attribute__((cold, noinline)) const char* decodedValue(const char* first, const char* end,
                                                         OmmFields& fields, OmmField field,
                                                         std::size_t line)
{
    static OmmValue pastValue;
    OmmValue* const value = field == kOtherField ? &pastValue : &fields.values[field];
    if (value->given)
        return nullptr;
    const char* const next = decodedString(first, end, *value);
    value->given = next != nullptr && field != kOtherField;
    value->line = line;
    return next;
}

// The length of the number JSON writes at `at`,
// -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?, before `end`; 0 where none is,
// or where it is not read here: the plain way reads that one. A number
// ending within sixteen bytes of its first digit is read from the bits of
// those sixteen at once, its exponent too, even near `end`: a control
// byte stands there, which ends every run.
std::size_t jsonNumberLength(const char* at, const char* end)
{
    const std::size_t sign = at[0] == '-' ? 1 : 0;
    const char* const digits = at + sign;                // `n` counts from the first digit
    const unsigned bits = digitBits(digits) | 1U << 16;  // and a stop behind the sixteen
    const auto behindRun = [bits](std::size_t from) {
        return from + static_cast<std::size_t>(__builtin_ctz(~(bits >> from)));
    };
    std::size_t n = static_cast<std::size_t>(__builtin_ctz(~bits));
    if (n == 0 || (digits[0] == '0' && n > 1))
        return 0;  // no digit, or more behind a 0 in front
    if (digits[n] == '.') {
        const std::size_t fraction = n + 1;
        n = behindRun(fraction);
        if (n == fraction)
            return 0;  // none behind the point, or past the sixteen
    }
    if (n < 16 && (digits[n] | 0x20) != 'e')
        return sign + n;
    if (n < 15) {
        const std::size_t exponent = n + (digits[n + 1] == '+' || digits[n + 1] == '-' ? 2 : 1);
        n = behindRun(exponent);
        if (n == exponent)
            return 0;
        if (n < 16)
            return sign + n;
    }
    const char* c = at;
    const auto run = [&c, end] {
        const char* const from = c;
        while (c < end && isDigit(*c))
            ++c;
        return c > from;
    };
    c += c < end && *c == '-' ? 1 : 0;
    if (c < end && *c == '0')
        ++c;
    else if (!run())
        return 0;
    if (c < end && *c == '.' && (++c, !run()))
        return 0;
    if (c < end && (*c == 'e' || *c == 'E')) {
        ++c;
        c += c < end && (*c == '+' || *c == '-') ? 1 : 0;
        if (!run())
            return 0;
    }
    return static_cast<std::size_t>(c - at);
}

// No lead: its first byte compared, a zero byte, with nothing passed. No
// value starts with one, so where it is found the object goes the plain
// way, and elsewhere the lead is read.
void forgetLead(JsonLead& lead)
{
    lead.length = 0;
    lead.mask = 1;
    lead.bytes[0] = '\0';
}

// The bytes from `from` to `to` as the lead of the member whose field is
// `field`; none where they are more than a lead holds. Reads 32 bytes.
void learnLead(JsonLead& lead, const char* from, const char* to, std::size_t lineFeeds,
               OmmField field)
{
    const auto length = static_cast<std::size_t>(to - from);
    if (length > sizeof lead.bytes) {
        forgetLead(lead);
        return;
    }
    lead.length = length;
    lead.mask = length == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << length) - 1;
    lead.lineFeeds = lineFeeds;
    lead.field = field;
    std::memcpy(lead.bytes, from, sizeof lead.bytes);
}

// The usual object at the next byte, its brace: false, nothing taken,
// where it is not one. In front of each value stand the bytes of its lead
// (`leads`, one a member, learnt where they are others), then a string
// runs from its quote to the next stop, its closing quote, or is decoded
// where an escape or bytes from 0x80 up stand in it (decodedString); or a
// number, or null.
bool readUsualObject(OmmInput& input, JsonLead* leads, OmmFields& fields)
{
    const char* at = input.next + 1;
    std::size_t line = input.line;
    // Blank space from `at` on, its line feeds counted: none, as in front
    // of a colon or a comma, and a blank alone, the space publishers
    // write behind them, first.
    const auto passSpace = [&at, &line] {
        if (static_cast<unsigned char>(*at) > ' ')
            return *at;
        if (*at == ' ' && static_cast<unsigned char>(at[1]) > ' ')
            return *++at;
        for (;; ++at) {
            const char c = *at;
            if (c == '\n')
                ++line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return c;
        }
    };
    clearFields(fields);
    JsonLead* lead = leads;
    for (;; ++lead) {
        // The lead: as the last object's, or read, up to the value.
        OmmField field = kOtherField;
        if (sameAsKept(at, lead->bytes, lead->mask)) {
            at += lead->length;
            line += lead->lineFeeds;
            field = lead->field;
        } else {
            const char* const from = at;
            const std::size_t fromLine = line;
            char c = passSpace();
            if (c == '}')
                break;
            if (lead != leads) {  // not the first member
                if (c != ',')
                    return false;
                ++at;
                c = passSpace();
            }
            if (c != '"')
                return false;  // a comma in front of the brace too
            const char* const name = at + 1;
            const char* const quote = firstStop(name, input.end, kStringStops);
            const auto length = static_cast<std::size_t>(quote - name);
            if (*quote != '"' || length > kMostNameLength)
                return false;
            field = ommFieldNamed(name, length);
            at = quote + 1;
            if (passSpace() != ':')
                return false;
            ++at;
            (void)passSpace();
            if (lead == leads + kJsonLeads - 1)
                return false;  // the last lead stays none: the plain way reads more members
            learnLead(*lead, from, at, line - fromLine, field);
        }
        // The value.
        const char* first = at;
        std::size_t length = 0;
        if (*at == '"') {
            first = at + 1;
            const char* const quote = firstStop(first, input.end, kStringStops);
            if (*quote != '"') {
                at = decodedValue(first, input.end, fields, field, line);
                if (at == nullptr)
                    return false;
                continue;
            }
            length = static_cast<std::size_t>(quote - first);
            at = quote + 1;
        } else if (*at == 'n' && std::memcmp(at, "null", 4) == 0) {
            at += 4;
            continue;  // as if the member were left out
        } else {
            length = jsonNumberLength(at, input.end);
            if (length == 0)
                return false;  // true, false, an array, an object, or no value
            at += length;
        }
        if (field != kOtherField) {
            OmmValue& value = fields.values[field];
            if (value.given || length > kMostValueLength)
                return false;  // given twice, or too long: the plain way says so
            copyValue(value, first, length, line);
        }
    }
    if (at >= input.end)
        return false;  // never so: no brace stands there
    fields.endLine = line;
    input.next = at + 1;
    input.line = line;
    return true;
}

// The usual separator in front of the next object of the array: a comma,
// blank space, its brace; false, nothing passed, where it is not.
bool passUsualSeparator(OmmInput& input)
{
    const char* at = input.next;
    if (*at != ',')
        return false;
    std::size_t line = input.line;
    for (++at; *at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'; ++at)
        line += *at == '\n' ? 1 : 0;
    if (*at != '{')
        return false;
    input.next = at;
    input.line = line;
    return true;
}

}  // namespace

void startJson(OmmInput& input, JsonReading& json)
{
    json.started = false;
    json.ended = false;
    for (JsonLead& lead : json.leads)
        forgetLead(lead);  // each document's own
    json.inArray = pastSpace(input) == '[';
    if (json.inArray)
        pass(input, 1);
}

bool readJsonRecord(OmmInput& input, JsonReading& json, OmmFields& fields)
{
    if (!startObject(input, json))
        return false;
    readObject(input, json, fields);
    return true;
}

bool readJsonRecordFast(OmmInput& input, JsonReading& json, OmmFields& fields)
{
    const bool usual = json.started && json.inArray && !json.ended && passUsualSeparator(input);
    if (!usual && !startObject(input, json))
        return false;
    if (bytesShown(input) < kMostAhead)
        (void)showMore(input, kMostAhead);  // an object of 4 KiB or less stands whole
    if (!readUsualObject(input, json.leads, fields))
        readObject(input, json, fields);
    return true;
}
