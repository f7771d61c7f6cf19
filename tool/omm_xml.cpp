// SPDX-License-Identifier: MIT
#include "omm_xml.hpp"

#include "numbers.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ------------------------------------------------------------ characters

bool isXmlSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// An error at the next byte; where the text has ended there, that is what
// is wrong, and the innermost open element says where.
[[noreturn]] void failXml(OmmInput& input, const XmlReading& xml, const char* what);

// Whether a code point of two or more UTF-8 bytes may start a name, or
// stand in one behind its start.
bool isNameStart(long point)
{
    return (point >= 0xC0 && point <= 0xD6) || (point >= 0xD8 && point <= 0xF6) ||
           (point >= 0xF8 && point <= 0x2FF) || (point >= 0x370 && point <= 0x37D) ||
           (point >= 0x37F && point <= 0x1FFF) || (point >= 0x200C && point <= 0x200D) ||
           (point >= 0x2070 && point <= 0x218F) || (point >= 0x2C00 && point <= 0x2FEF) ||
           (point >= 0x3001 && point <= 0xD7FF) || (point >= 0xF900 && point <= 0xFDCF) ||
           (point >= 0xFDF0 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0xEFFFF);
}

bool isNamePart(long point)
{
    return isNameStart(point) || point == 0xB7 || (point >= 0x300 && point <= 0x36F) ||
           (point >= 0x203F && point <= 0x2040);
}

constexpr bool isAsciiNameStart(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

constexpr bool isAsciiNamePart(int c)
{
    return isAsciiNameStart(c) || isDigit(c) || c == '-' || c == '.';
}

// The code point of the UTF-8 character of `length` bytes at `at`.
long codePoint(const char* at, std::size_t length)
{
    const auto* c = reinterpret_cast<const unsigned char*>(at);
    long point = c[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        point = point << 6 | (c[i] & 0x3F);
    return point;
}

// The length of the character of two or more bytes at the next byte,
// which must be UTF-8 and one of XML's characters (no U+FFFE, U+FFFF).
std::size_t wideCharacter(OmmInput& input, const XmlReading& xml)
{
    (void)showMore(input, 4);
    const std::size_t length = utf8Length(input.next, bytesShown(input));
    if (length == 0)
        failXml(input, xml, "bytes that are not UTF-8");
    const long point = codePoint(input.next, length);
    if (point == 0xFFFE || point == 0xFFFF)
        failXml(input, xml, "a character that XML does not allow");
    return length;
}

// Whether the shown bytes from the next one on begin with `text`.
bool comesNext(OmmInput& input, const char* text)
{
    const std::size_t length = std::strlen(text);
    if (bytesShown(input) < length)
        (void)showMore(input, length);
    return bytesShown(input) >= length && std::memcmp(input.next, text, length) == 0;
}

// Passes blank space; whether there was any.
bool passSpace(OmmInput& input)
{
    bool any = false;
    for (int c = peekByte(input); isXmlSpace(c); c = peekByte(input)) {
        if (c == '\n')
            passLineFeed(input);
        else
            pass(input, 1);
        any = true;
    }
    return any;
}

// ------------------------------------------------------------ messages

// The name of the innermost open element.
const char* openName(const XmlReading& xml, std::size_t& length)
{
    const std::size_t start = xml.nameStart[static_cast<std::size_t>(xml.depth - 1)];
    length = xml.nameStart[static_cast<std::size_t>(xml.depth)] - start;
    return xml.names.data() + start;
}

// `first`, the name as an OMM error shows input bytes, `second`.
[[noreturn]] void failNamed(const OmmInput& input, const char* first, const char* name,
                            std::size_t length, const char* second)
{
    failOmmNamed(input, input.line, first, name, length, second);
}

void failXml(OmmInput& input, const XmlReading& xml, const char* what)
{
    if (peekByte(input) != -1)
        failOmm(input, input.line, what);
    if (xml.depth == 0)
        failOmm(input, input.line, "the text ends inside the document");
    std::size_t length = 0;
    const char* const name = openName(xml, length);
    failNamed(input, "the text ends before the end tag of <", name, length, ">");
}

// ------------------------------------------------------------ names

// Appends a name from the next byte on to `to` (at most kMostNameLength
// bytes); its length.
std::size_t readName(OmmInput& input, const XmlReading& xml, char* to)
{
    std::size_t length = 0;
    for (;;) {
        const int c = peekByte(input);
        std::size_t count = 1;
        if (c >= 0x80) {
            count = wideCharacter(input, xml);
            const long point = codePoint(input.next, count);
            if (!(length == 0 ? isNameStart(point) : isNamePart(point)))
                break;
        } else if (c < 0 || !(length == 0 ? isAsciiNameStart(c) : isAsciiNamePart(c))) {
            break;
        }
        if (length + count > kMostNameLength)
            failOmm(input, input.line, "a name longer than 4096 bytes");
        std::memcpy(to + length, input.next, count);
        length += count;
        pass(input, count);
    }
    if (length == 0)
        failXml(input, xml, "expected a name");
    return length;
}

// The local name: behind the last colon.
void localName(const char*& name, std::size_t& length)
{
    if (std::memchr(name, ':', length) == nullptr)
        return;  // no prefix, as in nearly every name
    for (std::size_t i = length; i > 0; --i) {
        if (name[i - 1] == ':') {
            name += i;
            length -= i;
            return;
        }
    }
}

template <std::size_t N>
bool isNamed(const char* name, std::size_t length, const char (&wanted)[N])
{
    return length == N - 1 && std::memcmp(name, wanted, N - 1) == 0;
}

// ------------------------------------------------------------ text

// A reference, from its '&' on: its character's bytes into `out`; how many.
std::size_t readReference(OmmInput& input, const XmlReading& xml, char* out)
{
    (void)showMore(input, 16);
    const char* const at = input.next;
    const std::size_t shown = bytesShown(input);
    if (shown >= 2 && at[1] == '#') {
        const bool hex = shown >= 3 && at[2] == 'x';
        std::size_t i = hex ? 3 : 2;
        long point = 0;
        const std::size_t first = i;
        for (; i < shown; ++i) {
            const char c = at[i];
            const int digit = isDigit(c)                    ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0)
                break;
            point = point > 0x10FFFF ? point : point * (hex ? 16 : 10) + digit;  // stays too large
        }
        if (i == first || i == shown || at[i] != ';')
            failXml(input, xml, "a character reference that is not &#digits; or &#xdigits;");
        const bool isXmlChar =
            point == 0x9 || point == 0xA || point == 0xD || (point >= 0x20 && point <= 0xD7FF) ||
            (point >= 0xE000 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0x10FFFF);
        if (!isXmlChar)
            failXml(input, xml, "a character reference to a character that XML does not allow");
        pass(input, i + 1);
        return utf8Of(point, out);
    }
    struct Entity {
        const char* reference;
        char character;
    };
    constexpr Entity kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const Entity& entity : kEntities) {
        const std::size_t length = std::strlen(entity.reference);
        if (shown >= length && std::memcmp(at, entity.reference, length) == 0) {
            pass(input, length);
            out[0] = entity.character;
            return 1;
        }
    }
    failXml(input, xml, "an entity that is none of XML's five (&lt; &gt; &amp; &apos; &quot;)");
}

void keep(const OmmInput& input, XmlReading& xml, const char* bytes, std::size_t count)
{
    if (xml.value != nullptr)
        addToValue(input, *xml.value, xml.field, bytes, count);
}

// Whether a byte stands for itself in text: printable ASCII but for the
// bytes that begin markup, a reference or a CDATA section's end, and tabs.
bool isPlainText(char c)
{
    return (c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != ']') || c == '\t';
}

// Text up to the next '<' or the text's end: into the open field's value,
// or, outside a field, read past.
void readText(OmmInput& input, XmlReading& xml)
{
    for (;;) {
        if (input.next == input.end && !showMore(input))
            return;
        const char* run = input.next;
        while (run < input.end && isPlainText(*run))
            ++run;
        keep(input, xml, input.next, static_cast<std::size_t>(run - input.next));
        input.next = run;
        if (run == input.end)
            continue;
        const char c = *run;
        if (c == '<')
            return;
        if (c == '&') {
            char bytes[4];
            const std::size_t count = readReference(input, xml, bytes);
            keep(input, xml, bytes, count);
        } else if (c == ']') {
            if (comesNext(input, "]]>"))
                failXml(input, xml, "']]>' in text");
            keep(input, xml, "]", 1);
            pass(input, 1);
        } else if (c == '\n') {
            keep(input, xml, "\n", 1);
            passLineFeed(input);
        } else if (c == '\r') {
            keep(input, xml, "\n", 1);  // CR LF and a lone CR read as a line feed
            pass(input, 1);
            if (peekByte(input) == '\n')
                passLineFeed(input);
        } else if (c == 0x7F) {
            keep(input, xml, run, 1);
            pass(input, 1);
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = wideCharacter(input, xml);
            keep(input, xml, input.next, length);
            pass(input, length);
        } else {
            failXml(input, xml, "a character that XML does not allow");
        }
    }
}

// Passes the characters up to `end` ("-->", "?>", "]]>"), and `end`;
// into the open field's value where `kept`. A comment may hold no "--".
void readUpTo(OmmInput& input, XmlReading& xml, const char* end, bool kept)
{
    for (;;) {
        const int c = peekByte(input);
        if (c == -1)
            failXml(input, xml, "the text ends inside markup");
        if (c == end[0] && comesNext(input, end)) {
            pass(input, std::strlen(end));
            return;
        }
        if (end[0] == '-' && comesNext(input, "--"))
            failXml(input, xml, "'--' inside a comment");
        std::size_t count = 1;
        if (c >= 0x80)
            count = wideCharacter(input, xml);
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            failXml(input, xml, "a character that XML does not allow");
        if (c == '\r') {
            if (kept)
                keep(input, xml, "\n", 1);
            pass(input, 1);
            if (peekByte(input) == '\n')
                passLineFeed(input);
            continue;
        }
        if (kept)
            keep(input, xml, input.next, count);
        if (c == '\n')
            passLineFeed(input);
        else
            pass(input, count);
    }
}

// A processing instruction from its "<?" on: its target may not be "xml".
void readInstruction(OmmInput& input, XmlReading& xml)
{
    pass(input, 2);
    const char* const target = xml.scratch.text.data();
    const std::size_t length = readName(input, xml, xml.scratch.text.data());
    if (length == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l')
        failOmm(input, input.line, "an XML declaration that is not at the document's start");
    if (!passSpace(input) && !comesNext(input, "?>"))
        failXml(input, xml, "expected a blank or '?>' behind a processing instruction's target");
    readUpTo(input, xml, "?>", false);
}

// ------------------------------------------------------------ tags

// An attribute's value, from its opening quote on, read past.
void readAttributeValue(OmmInput& input, XmlReading& xml)
{
    const int quote = peekByte(input);
    if (quote != '"' && quote != '\'')
        failXml(input, xml, "an attribute value not in quotes");
    pass(input, 1);
    for (;;) {
        const int c = peekByte(input);
        if (c == quote) {
            pass(input, 1);
            return;
        }
        if (c == -1)
            failXml(input, xml, "the text ends inside an attribute value");
        if (c == '<')
            failXml(input, xml, "a '<' inside an attribute value");
        if (c == '&') {
            char bytes[4];
            (void)readReference(input, xml, bytes);
        } else if (c == '\n') {
            passLineFeed(input);
        } else if (c >= 0x80) {
            pass(input, wideCharacter(input, xml));
        } else if (c < 0x20 && c != '\t' && c != '\r') {
            failXml(input, xml, "a character that XML does not allow");
        } else {
            pass(input, 1);
        }
    }
}

// The attributes of a start tag and its end: whether it ends with "/>".
bool readAttributes(OmmInput& input, XmlReading& xml)
{
    xml.attributeNamesLength = 0;
    for (;;) {
        const bool spaced = passSpace(input);
        if (comesNext(input, ">")) {
            pass(input, 1);
            return false;
        }
        if (comesNext(input, "/>")) {
            pass(input, 2);
            return true;
        }
        if (!spaced)
            failXml(input, xml, "expected a blank, '>' or '/>' in a start tag");
        char* const name = xml.scratch.text.data();
        const std::size_t length = readName(input, xml, name);
        // Each name once: the names before it stand one behind the other,
        // each ended by a zero byte, which no name holds.
        for (std::size_t at = 0; at < xml.attributeNamesLength;) {
            const char* const earlier = xml.attributeNames.data() + at;
            const std::size_t earlierLength = std::strlen(earlier);
            if (earlierLength == length && std::memcmp(earlier, name, length) == 0)
                failNamed(input, "the attribute ", name, length, " given twice in one start tag");
            at += earlierLength + 1;
        }
        if (length + 1 > xml.attributeNames.size() - xml.attributeNamesLength)
            failOmm(input, input.line, "a start tag whose attribute names exceed 8192 bytes");
        std::memcpy(xml.attributeNames.data() + xml.attributeNamesLength, name, length);
        xml.attributeNamesLength += length;
        xml.attributeNames[xml.attributeNamesLength++] = '\0';
        (void)passSpace(input);
        if (!comesNext(input, "="))
            failXml(input, xml, "expected '=' behind an attribute's name");
        pass(input, 1);
        (void)passSpace(input);
        readAttributeValue(input, xml);
    }
}

// What an element's start means to the record, by its local name: the
// root, an <omm>, a segment, a field.
void openLocalElement(const OmmInput& input, XmlReading& xml, OmmFields& fields, const char* name,
                      std::size_t length)
{
    if (xml.depth == 1) {
        if (!isNamed(name, length, "ndm") && !isNamed(name, length, "omm"))
            failOmm(input, input.line, "the root element is neither <ndm> nor <omm>");
    }
    if (xml.fieldDepth != 0)
        failOmmField(input, input.line, kOmmFieldNames[xml.field], nullptr, 0,
                     "holds an element, not a value");
    if (xml.segmentDepth != 0) {
        const OmmField field = ommFieldNamed(name, length);
        if (field != kOtherField) {
            xml.field = field;
            xml.fieldDepth = xml.depth;
            xml.value = &startValue(input, fields, field, input.line);
        }
    } else if (xml.ommDepth != 0 && isNamed(name, length, "segment")) {
        clearFields(fields);
        xml.segmentDepth = xml.depth;
    } else if (xml.ommDepth == 0 && isNamed(name, length, "omm")) {
        xml.ommDepth = xml.depth;
    }
}

// The same by the element's name as written, a prefix perhaps in front.
void openElement(const OmmInput& input, XmlReading& xml, OmmFields& fields, const char* name,
                 std::size_t length)
{
    localName(name, length);
    openLocalElement(input, xml, fields, name, length);
}

// The innermost element's end: whether it ended a segment, a record.
bool closeElement(const OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    const int depth = xml.depth--;
    if (depth == xml.fieldDepth) {
        xml.fieldDepth = 0;
        xml.value = nullptr;
    } else if (depth == xml.segmentDepth) {
        xml.segmentDepth = 0;
        fields.endLine = input.line;
        return true;
    } else if (depth == xml.ommDepth) {
        xml.ommDepth = 0;
    }
    xml.rootClosed = xml.depth == 0;
    return false;
}

// A start tag, from its '<' on: whether it ends a record, an empty
// segment.
bool readStartTag(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    if (xml.rootClosed)
        failOmm(input, input.line, "a second root element");
    if (xml.depth == kMostXmlDepth)
        failOmm(input, input.line, "elements nested more than 64 deep");
    pass(input, 1);
    const std::size_t start = xml.nameStart[static_cast<std::size_t>(xml.depth)];
    const std::size_t length = readName(input, xml, xml.names.data() + start);
    ++xml.depth;
    xml.nameStart[static_cast<std::size_t>(xml.depth)] = start + length;
    const bool empty = readAttributes(input, xml);
    openElement(input, xml, fields, xml.names.data() + start, length);
    return empty && closeElement(input, xml, fields);
}

// An end tag, from its "</" on: whether it ends a record.
bool readEndTag(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    pass(input, 2);
    char* const name = xml.scratch.text.data();
    const std::size_t length = readName(input, xml, name);
    std::size_t openLength = 0;
    const char* const open = xml.depth > 0 ? openName(xml, openLength) : "";
    if (xml.depth == 0 || length != openLength || std::memcmp(name, open, length) != 0) {
        if (xml.depth == 0)
            failOmm(input, input.line, "an end tag with no element open");
        failNamed(input, "an end tag where the end tag of <", open, openLength, "> belongs");
    }
    (void)passSpace(input);
    if (!comesNext(input, ">"))
        failXml(input, xml, "expected '>' to end an end tag");
    pass(input, 1);
    return closeElement(input, xml, fields);
}

// Markup from its '<' on: whether it ends a record.
bool readMarkup(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    (void)showMore(input, 9);  // "<![CDATA["
    if (comesNext(input, "</"))
        return readEndTag(input, xml, fields);
    if (comesNext(input, "<!--")) {
        pass(input, 4);
        readUpTo(input, xml, "-->", false);
    } else if (comesNext(input, "<![CDATA[")) {
        if (xml.depth == 0)
            failOmm(input, input.line, "a CDATA section outside the root element");
        pass(input, 9);
        readUpTo(input, xml, "]]>", xml.value != nullptr);
    } else if (comesNext(input, "<!DOCTYPE")) {
        failOmm(input, input.line, "a DTD (<!DOCTYPE), which is not read");
    } else if (comesNext(input, "<?")) {
        readInstruction(input, xml);
    } else if (comesNext(input, "<!")) {
        failOmm(input, input.line, "markup that is none of XML's");
    } else {
        return readStartTag(input, xml, fields);
    }
    return false;
}

// ------------------------------------------------------------ the declaration

// Passes `word`, then blank space, '=' and blank space; false where the
// word does not come next.
bool passAssignment(OmmInput& input, const char* word)
{
    if (!comesNext(input, word))
        return false;
    pass(input, std::strlen(word));
    (void)passSpace(input);
    if (!comesNext(input, "="))
        return false;
    pass(input, 1);
    (void)passSpace(input);
    return true;
}

// A quoted value in the declaration, into `to` (at most `most` bytes
// kept); its length, or more than `most` where it is not quoted or longer.
std::size_t readQuoted(OmmInput& input, char* to, std::size_t most)
{
    const int quote = peekByte(input);
    if (quote != '"' && quote != '\'')
        return most + 1;
    pass(input, 1);
    std::size_t length = 0;
    for (int c = peekByte(input); c != quote; c = peekByte(input)) {
        if (c == -1 || c == '<' || c == '\n' || length == most)
            return most + 1;
        to[length++] = static_cast<char>(c);
        pass(input, 1);
    }
    pass(input, 1);
    return length;
}

bool equalsIgnoringCase(const char* text, std::size_t length, const char* wanted)
{
    if (length != std::strlen(wanted))
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if ((text[i] | 0x20) != (wanted[i] | 0x20))
            return false;
    return true;
}

[[noreturn]] void failDeclaration(const OmmInput& input)
{
    failOmm(input, input.line, "an XML declaration that is not <?xml version=\"1.x\" ... ?>");
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the last two
// optional: a version 1.x, UTF-8 alone.
void readDeclaration(OmmInput& input)
{
    pass(input, 5);
    char value[64];
    if (!passSpace(input) || !passAssignment(input, "version"))
        failDeclaration(input);
    const std::size_t version = readQuoted(input, value, sizeof value);
    bool valid = version >= 3 && version <= sizeof value && value[0] == '1' && value[1] == '.';
    for (std::size_t i = 2; valid && i < version; ++i)
        valid = isDigit(value[i]);
    if (!valid)
        failDeclaration(input);
    bool spaced = passSpace(input);
    if (spaced && passAssignment(input, "encoding")) {
        const std::size_t length = readQuoted(input, value, sizeof value);
        if (length > sizeof value)
            failDeclaration(input);
        if (!equalsIgnoringCase(value, length, "UTF-8"))
            failNamed(input, "the encoding ", value, length, ", which is not read: UTF-8 alone is");
        spaced = passSpace(input);
    }
    if (spaced && passAssignment(input, "standalone")) {
        const std::size_t length = readQuoted(input, value, sizeof value);
        if (!(length == 3 && std::memcmp(value, "yes", 3) == 0) &&
            !(length == 2 && std::memcmp(value, "no", 2) == 0))
            failDeclaration(input);
        (void)passSpace(input);
    }
    if (!comesNext(input, "?>"))
        failDeclaration(input);
    pass(input, 2);
}

// ------------------------------------------------------------ the items

// The end of the text: false, no record, where the document is whole.
bool endOfText(OmmInput& input, const XmlReading& xml)
{
    if (xml.depth > 0)
        failXml(input, xml, "");  // says which element the text ends in
    if (!xml.rootClosed)
        failOmm(input, input.line, "no root element");
    return false;
}

// One item from the next byte on: markup, or text. Whether it ended a
// record.
bool readItem(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    if (peekByte(input) == '<')
        return readMarkup(input, xml, fields);
    if (xml.depth == 0) {
        if (!passSpace(input))
            failOmm(input, input.line, "text outside the root element");
    } else {
        readText(input, xml);
    }
    return false;
}

// ------------------------------------------------------------ the usual items
// Nearly every item of a catalog is a start tag of ASCII names with
// attributes whose values hold no reference, an end tag, or text of
// printable ASCII, tabs and line feeds, standing whole in the bytes shown.
// Such items are taken straight from the bytes, one after the other; at
// the first other item (a comment, a reference, a CR in a value, a byte
// from 0x80 up...) the plain way takes one, readItem, which defines the
// reading of every item. The record's state is the same for both. The
// names taken so hold no colon: each is its own local name, and a
// prefixed one goes the plain way.

constexpr bool isPlainNameStart(int c) { return isAsciiNameStart(c) && c != ':'; }

constexpr bool isPlainNamePart(int c) { return isAsciiNamePart(c) && c != ':'; }

// The bytes such a name may start with, and hold behind its start.
struct NameBytes {
    bool start[256];
    bool part[256];
};

constexpr NameBytes makeNameBytes()
{
    NameBytes bytes{};
    for (int c = 0; c < 256; ++c) {
        bytes.start[c] = isPlainNameStart(c);
        bytes.part[c] = isPlainNamePart(c);
    }
    return bytes;
}

constexpr NameBytes kNameBytes = makeNameBytes();

bool startsName(char c) { return kNameBytes.start[static_cast<unsigned char>(c)]; }

// Past the rest of a name whose first byte is at `at`: the first byte
// behind it that no such name holds. With SSE2 sixteen bytes are looked at
// together (the bytes shown have room behind them): 12,181 to 11,312
// instructions a record on bench/omm.sh's XML catalog (callgrind, the
// instr/record column); the portable side looks at one byte at a time.
#if defined(__SSE2__)
const char* pastName(const char* at)
{
    // c | 0x20 in 'a'..'z' for a letter; '-' to '9' but '/' for the rest
    // but '_'. A range's first byte moved to -128, a signed compare with
    // -128 plus its size.
    const __m128i letterBase = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i letterEnd = _mm_set1_epi8(-128 + 26);
    const __m128i otherBase = _mm_set1_epi8(static_cast<char>(0x80 - '-'));
    const __m128i otherEnd = _mm_set1_epi8(-128 + 13);
    for (++at;; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i lower = _mm_or_si128(chars, _mm_set1_epi8(0x20));
        __m128i part = _mm_cmplt_epi8(_mm_add_epi8(lower, letterBase), letterEnd);
        part = _mm_or_si128(part, _mm_cmplt_epi8(_mm_add_epi8(chars, otherBase), otherEnd));
        part = _mm_andnot_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('/')), part);
        part = _mm_or_si128(part, _mm_cmpeq_epi8(chars, _mm_set1_epi8('_')));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(part)) ^ 0xFFFFu;
        if (stops != 0)
            return at + __builtin_ctz(stops);
    }
}
#else
const char* pastName(const char* at)
{
    ++at;
    while (kNameBytes.part[static_cast<unsigned char>(*at)])
        ++at;
    return at;
}
#endif

// Whether the `length` bytes at `a` and `b`, a name (never empty), are the
// same: up to 16 in two words, the bytes behind the name masked off (both
// have room behind them: the bytes shown, the stack of open names), in
// place of memcmp, a call for every end tag.
bool sameName(const char* a, const char* b, std::size_t length)
{
    if (length > 16)
        return std::memcmp(a, b, length) == 0;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const std::uint64_t first = loadLittle(a) ^ loadLittle(b);
    if (length <= 8)
        return (first & (kAll >> (64 - 8 * length))) == 0;
    const std::uint64_t second = loadLittle(a + 8) ^ loadLittle(b + 8);
    return first == 0 && (second & (kAll >> (128 - 8 * length))) == 0;
}

// Past blank space, its line feeds counted.
const char* pastBlank(const char* at, std::size_t& lines)
{
    for (;; ++at) {
        if (*at == '\n')
            ++lines;
        else if (*at != ' ' && *at != '\t' && *at != '\r')
            return at;
    }
}

// The closing quote of an attribute value whose opening one is at `at`, or
// a byte in front of it that the value may not hold as the fast way takes
// it: '<', a reference, a control byte, a byte from 0x80 up. The usual
// quote is '"': its stops stay constants.
const char* closingQuote(const char* at, const char* end)
{
    if (*at == '"')
        return firstStop(at + 1, end, {'"', '<', '&', '"'});
    return firstStop(at + 1, end, {'\'', '<', '&', '\''});
}

// A start tag's usual attributes, from `c` behind its name on: behind the
// tag's '>' or "/>", or nullptr where they are not usual. Each is a name
// given once, '=', a value in quotes holding no '<', no reference and no
// control byte; eight of them at most, their names compared where they
// stand. The line feeds in the tag are counted into `lines`, whether it
// is an empty element's tag said in `empty`. With the leaves that have
// attributes (units="deg"), 16,176 to 15,362 instructions a record on
// bench/omm.sh's XML catalog in the publisher's style.
const char* pastUsualAttributes(const char* c, const char* end, std::size_t& lines, bool& empty)
{
    constexpr std::size_t kMostUsual = 8;
    const char* names[kMostUsual];
    std::size_t lengths[kMostUsual];
    std::size_t count = 0;
    std::size_t kept = 0;  // as readAttributes keeps them, each with a zero byte
    for (;;) {
        if (*c == ' ' && startsName(c[1])) {
            ++c;  // one blank in front of a name, as publishers write it
        } else {
            const bool spaced = *c == ' ' || *c == '\n' || *c == '\t' || *c == '\r';
            c = pastBlank(c, lines);
            if (*c == '>' || (*c == '/' && c[1] == '>')) {
                empty = *c == '/';
                c += empty ? 2 : 1;
                return c > end ? nullptr : c;
            }
            if (!spaced || !startsName(*c))
                return nullptr;
        }
        if (count == kMostUsual)
            return nullptr;
        const char* const attribute = c;
        c = pastName(c);
        const auto length = static_cast<std::size_t>(c - attribute);
        kept += length + 1;
        if (length > kMostNameLength || kept > 2 * kMostNameLength)
            return nullptr;  // the plain way says what is too long
        for (std::size_t earlier = 0; earlier < count; ++earlier)
            if (lengths[earlier] == length && sameName(names[earlier], attribute, length))
                return nullptr;  // given twice: the plain way says so
        names[count] = attribute;
        lengths[count++] = length;
        if (*c != '=')
            c = pastBlank(c, lines);
        if (*c != '=')
            return nullptr;
        ++c;
        if (*c != '"' && *c != '\'')
            c = pastBlank(c, lines);
        if (*c != '"' && *c != '\'')
            return nullptr;
        const char* const closing = closingQuote(c, end);
        if (closing >= end || *closing != *c)
            return nullptr;
        c = closing + 1;
        if (c >= end)
            return nullptr;
    }
}

// ------------------------------------------------------------ the markup kept
// The usual items of a record, as the fast way reads them, are kept in
// xml.markup: their bytes one behind the other, a slot for each leaf's
// text. The next record is read against them first (readKeptMarkup).

// Whether the reading stands in the state the kept markup starts from.
bool atMarkupStart(const XmlReading& xml, const XmlMarkup& markup)
{
    if (xml.depth != markup.depth || xml.ommDepth != markup.ommDepth || xml.segmentDepth != 0 ||
        xml.fieldDepth != 0 || xml.field != markup.field || xml.rootClosed)
        return false;
    const auto depth = static_cast<std::size_t>(xml.depth);
    return std::memcmp(xml.nameStart.data(), markup.nameStart.data(),
                       (depth + 1) * sizeof xml.nameStart[0]) == 0 &&
           std::memcmp(xml.names.data(), markup.names.data(), xml.nameStart[depth]) == 0;
}

// Starts keeping the markup of the record read from here on, in place of
// the one kept, where the state is one a record may end in again (no
// segment, no field open, few open elements) and it is due: at the first
// record read item by item since one was read against the kept markup,
// the second, the fourth and so on, and every 64th. Keeping costs; a
// document whose markup does not repeat pays for it at few records
// (10,923 instructions a record on bench/omm.sh's XML catalog kept at
// every record, the kept markup never read).
void startMarkup(XmlReading& xml)
{
    XmlMarkup& markup = xml.markup;
    const auto depth = static_cast<std::size_t>(xml.depth);
    ++markup.misses;
    const bool due = (markup.misses & (markup.misses - 1)) == 0 || markup.misses % 64 == 0;
    markup.taking = due && xml.segmentDepth == 0 && xml.fieldDepth == 0 && !xml.rootClosed &&
                    xml.depth <= kMostMarkupDepth && xml.nameStart[depth] <= kMostMarkupNames;
    if (!markup.taking)
        return;
    markup.kept = false;
    markup.depth = xml.depth;
    markup.ommDepth = xml.ommDepth;
    markup.field = xml.field;
    std::memcpy(markup.nameStart.data(), xml.nameStart.data(),
                (depth + 1) * sizeof xml.nameStart[0]);
    std::memcpy(markup.names.data(), xml.names.data(), xml.nameStart[depth]);
    markup.length = 0;
    markup.count = 1;
    markup.pieces[0] = {0, 0, false, kOtherField};
}

// Keeps the `length` bytes of an item from `from` on, `lines` line feeds
// among them.
void keepMarkup(XmlMarkup& markup, const char* from, std::size_t length, std::size_t lines)
{
    if (!markup.taking)
        return;
    if (length > kMostMarkupBytes - markup.length) {
        markup.taking = false;  // a record too long to keep
        return;
    }
    std::memcpy(markup.bytes.data() + markup.length, from, length);
    markup.length += length;
    XmlMarkupPiece& piece = markup.pieces[markup.count - 1];
    piece.length = static_cast<std::uint16_t>(piece.length + length);
    piece.lines = static_cast<std::uint16_t>(piece.lines + lines);
}

// Keeps a slot for a leaf's text, the value of `field` or read past.
void keepSlot(XmlMarkup& markup, OmmField field)
{
    if (!markup.taking)
        return;
    if (markup.count == kMostMarkupPieces) {
        markup.taking = false;
        return;
    }
    XmlMarkupPiece& piece = markup.pieces[markup.count - 1];
    piece.slot = true;
    piece.field = field;
    markup.pieces[markup.count++] = {0, 0, false, kOtherField};
}

// At a record's end: the markup is kept where the record ends in the state
// it started from, so that the next record may start where it did.
void endMarkup(XmlReading& xml)
{
    XmlMarkup& markup = xml.markup;
    markup.kept = markup.taking && atMarkupStart(xml, markup);
    markup.taking = false;
}

// A record whose markup is the kept one, byte for byte, read from the
// state it was read from: read as its usual items were, every text a
// leaf's usual text (printable ASCII and blanks up to the next '<'), each
// field's text its value; false, the input where it was, where it is not
// one. The fields are cleared first, as the segment's start tag clears
// them: until it comes, no reading looks at them.
bool readKeptMarkup(OmmInput& input, const XmlReading& xml, OmmFields& fields)
{
    constexpr RunStops kTextStops = {'<', '&', ']', '<'};
    const XmlMarkup& markup = xml.markup;
    if (!markup.kept || !atMarkupStart(xml, markup))
        return false;
    if (bytesShown(input) < kMostAhead)
        (void)showMore(input, kMostAhead);
    const char* const end = input.end;
    const char* c = input.next;
    const char* kept = markup.bytes.data();
    std::size_t line = input.line;
    clearFields(fields);
    // The last piece, the only one with no slot, ends the record.
    for (const XmlMarkupPiece& piece : markup.pieces) {
        if (static_cast<std::size_t>(end - c) < piece.length ||
            std::memcmp(c, kept, piece.length) != 0)
            return false;
        c += piece.length;
        kept += piece.length;
        line += piece.lines;
        if (!piece.slot)
            break;
        const char* const stop = firstStop(c, end, kTextStops);
        if (stop == end || *stop != '<')
            return false;
        if (piece.field != kOtherField) {
            const auto length = static_cast<std::size_t>(stop - c);
            if (length > kMostValueLength)
                return false;  // the plain way says so
            copyValue(fields.values[piece.field], c, length, line);
        }
        c = stop;
    }
    fields.endLine = line;
    input.next = c;
    input.line = line;
    return true;
}

// ------------------------------------------------------------ the usual items, one by one

// A usual start tag at `at`, its '<', its name up to `nameEnd`: false,
// nothing taken, where it is not one. Whether it ended a record (an empty
// segment) in `ended`.
bool usualStartTag(OmmInput& input, XmlReading& xml, OmmFields& fields, const char* at,
                   const char* nameEnd, bool& ended)
{
    const char* const end = input.end;
    const char* const name = at + 1;
    const auto length = static_cast<std::size_t>(nameEnd - name);
    if (nameEnd >= end || length > kMostNameLength || xml.rootClosed || xml.depth == kMostXmlDepth)
        return false;
    std::size_t lines = 0;
    bool empty = false;
    const char* const c =
        *nameEnd == '>' ? nameEnd + 1 : pastUsualAttributes(nameEnd, end, lines, empty);
    if (c == nullptr)
        return false;
    // Taken: the name on the stack of open elements, as the plain way puts
    // it (sixteen bytes at once where it has no more: the stack and the
    // bytes shown have room behind them).
    char* const to = xml.names.data() + xml.nameStart[static_cast<std::size_t>(xml.depth)];
    if (length <= 16)
        std::memcpy(to, name, 16);
    else
        std::memcpy(to, name, length);
    ++xml.depth;
    xml.nameStart[static_cast<std::size_t>(xml.depth)] =
        xml.nameStart[static_cast<std::size_t>(xml.depth - 1)] + length;
    keepMarkup(xml.markup, at, static_cast<std::size_t>(c - at), lines);
    input.next = c;
    input.line += lines;
    openLocalElement(input, xml, fields, to, length);
    ended = empty && closeElement(input, xml, fields);
    return true;
}

// A usual end tag at `at`, its "</": the open element's name and '>'.
bool usualEndTag(OmmInput& input, XmlReading& xml, OmmFields& fields, const char* at, bool& ended)
{
    if (xml.depth == 0)
        return false;
    std::size_t length = 0;
    const char* const open = openName(xml, length);
    const char* const name = at + 2;
    if (name + length >= input.end || !sameName(name, open, length) || name[length] != '>')
        return false;
    keepMarkup(xml.markup, at, length + 3, 0);
    input.next = name + length + 1;
    ended = closeElement(input, xml, fields);
    return true;
}

// Usual text at `at`, up to the next '<': printable ASCII, tabs and line
// feeds, and CRs where it is read past; blank space alone outside the
// root element.
bool usualText(OmmInput& input, XmlReading& xml, const char* at)
{
    constexpr RunStops kTextStops = {'<', '&', ']', '<'};
    const char* const end = input.end;
    std::size_t lines = 0;
    const char* stop = firstStop(at, end, kTextStops);
    for (; stop < end && *stop != '<'; stop = firstStop(stop + 1, end, kTextStops)) {
        if (*stop == '\n')
            ++lines;
        else if (*stop != '\t' && (*stop != '\r' || xml.value != nullptr))
            return false;  // a reference, a ']', a byte from 0x80 up, a control byte
    }
    if (stop == end)
        return false;
    const auto length = static_cast<std::size_t>(stop - at);
    if (xml.depth == 0) {
        for (const char* c = at; c < stop; ++c)
            if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
                return false;
    } else if (xml.value != nullptr) {
        addToValue(input, *xml.value, xml.field, at, length);
    }
    xml.markup.taking = false;  // text that is no leaf's: not kept
    input.next = stop;
    input.line += lines;
    return true;
}

// Blank space at `at` up to the next '<', outside a value: a line end
// between two tags, an indentation. Read past as usualText reads it, a
// byte at a time: it is short.
bool usualBlank(OmmInput& input, XmlReading& xml, const char* at)
{
    std::size_t lines = 0;
    const char* c = at;
    for (; c < input.end; ++c) {
        if (*c == '\n')
            ++lines;
        else if (*c != ' ' && *c != '\t' && *c != '\r')
            break;
    }
    if (c == input.end || *c != '<')
        return false;
    keepMarkup(xml.markup, at, static_cast<std::size_t>(c - at), lines);
    input.next = c;
    input.line += lines;
    return true;
}

// A usual leaf element at `at`, its '<', its name up to `nameEnd`: a
// start tag of usual attributes or none, text of printable ASCII and
// blanks alone (no tab, no line end) or none, and right behind it "</",
// the name and '>'; the three items taken at once as usualStartTag,
// usualText and usualEndTag take them one after the other, the name never
// put on the stack, its field looked up once its end tag is seen. Nearly
// every element of a catalog is one: each field (with its units or not),
// and each field read past. None ends a record: a <segment>, an <omm> or
// the root go one item at a time.
// 13,040 to 12,181 instructions a record on bench/omm.sh's XML catalog.
bool usualLeaf(OmmInput& input, XmlReading& xml, OmmFields& fields, const char* at,
               const char* nameEnd)
{
    constexpr RunStops kTextStops = {'<', '&', ']', '<'};
    const char* const end = input.end;
    const char* const name = at + 1;
    const auto length = static_cast<std::size_t>(nameEnd - name);
    // Inside the root (behind its end stands at depth 0 alone), outside a
    // field.
    if (xml.depth == 0 || xml.depth == kMostXmlDepth || xml.fieldDepth != 0 || nameEnd >= end ||
        length > kMostNameLength)
        return false;
    std::size_t lines = 0;
    const char* text = nameEnd + 1;
    if (*nameEnd != '>') {
        bool empty = false;
        text = pastUsualAttributes(nameEnd, end, lines, empty);
        if (text == nullptr || empty)
            return false;
    }
    const char* const stop = firstStop(text, end, kTextStops);
    const char* const endName = stop + 2;
    if (*stop != '<' || stop[1] != '/' || endName + length >= end ||
        !sameName(endName, name, length) || endName[length] != '>')
        return false;
    OmmField field = kOtherField;
    if (xml.segmentDepth != 0) {
        field = ommFieldNamed(name, length);
        if (field != kOtherField) {
            OmmValue& value = fields.values[field];
            const auto textLength = static_cast<std::size_t>(stop - text);
            if (value.given || textLength > kMostValueLength)
                return false;  // given twice, or too long: the plain way says so
            // It starts on the line usualStartTag leaves the input on.
            copyValue(value, text, textLength, input.line + lines);
        }
    } else if (isNamed(name, length, "segment") || isNamed(name, length, "omm")) {
        return false;
    }
    keepMarkup(xml.markup, at, static_cast<std::size_t>(text - at), lines);
    keepSlot(xml.markup, field);
    keepMarkup(xml.markup, stop, length + 3, 0);
    input.next = endName + length + 1;
    input.line += lines;
    return true;
}

// The usual items from the next byte on: whether one of them ended a
// record. Stops at the first other item, or where the bytes shown end. A
// start tag's name is found once, for the leaf and the tag.
bool readUsualItems(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    for (;;) {
        if (bytesShown(input) < kMostAhead)
            (void)showMore(input, kMostAhead);
        const char* const at = input.next;
        if (at >= input.end)
            return false;
        bool ended = false;
        bool taken = false;
        if (*at != '<') {
            taken =
                (xml.value == nullptr && usualBlank(input, xml, at)) || usualText(input, xml, at);
        } else if (at[1] == '/') {
            taken = usualEndTag(input, xml, fields, at, ended);
        } else if (startsName(at[1])) {
            const char* const nameEnd = pastName(at + 1);
            taken = usualLeaf(input, xml, fields, at, nameEnd) ||
                    usualStartTag(input, xml, fields, at, nameEnd, ended);
        }
        if (!taken)
            return false;
        if (ended)
            return true;
    }
}

}  // namespace

void startXml(OmmInput& input, XmlReading& xml)
{
    xml.depth = 0;
    xml.ommDepth = xml.segmentDepth = xml.fieldDepth = 0;
    xml.field = kOtherField;
    xml.value = nullptr;
    xml.rootClosed = false;
    xml.nameStart[0] = 0;
    xml.markup.kept = xml.markup.taking = false;
    xml.markup.misses = 0;
    if (comesNext(input, "<?xml") && bytesShown(input) > 5 &&
        (isXmlSpace(input.next[5]) || input.next[5] == '?'))
        readDeclaration(input);
}

bool readXmlRecord(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    for (;;) {
        if (peekByte(input) == -1)
            return endOfText(input, xml);
        if (readItem(input, xml, fields))
            return true;
    }
}

bool readXmlRecordFast(OmmInput& input, XmlReading& xml, OmmFields& fields)
{
    if (readKeptMarkup(input, xml, fields)) {
        xml.markup.misses = 0;
        return true;
    }
    startMarkup(xml);
    for (;;) {
        if (readUsualItems(input, xml, fields)) {
            endMarkup(xml);
            return true;
        }
        xml.markup.taking = false;  // an item the plain way takes: not kept
        if (peekByte(input) == -1)
            return endOfText(input, xml);
        if (readItem(input, xml, fields))
            return true;
    }
}
