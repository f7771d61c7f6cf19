// SPDX-License-Identifier: MIT
// The XML and JSON readers held against well-kept libraries: expat reads
// each document and nlohmann-json's SAX parser each JSON text, and a small
// model of the record rules over their events (what a record is, which
// fields it holds, the bounds) must find the same records, field by field,
// or refuse where the reader refuses. On every fixture, the golden
// catalogs in both publishers' styles, generated documents, and those
// documents with a few bytes changed. Built on the native host alone,
// where both libraries are.
#include "omm_convert.hpp"
#include "omm_fields.hpp"
#include "omm_form.hpp"
#include "omm_input.hpp"
#include "omm_json.hpp"
#include "omm_vanguard.hpp"
#include "omm_xml.hpp"

#include <expat.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A record as both sides find it: each field's text, or none.
using Record = std::array<std::optional<std::string>, kOmmFieldCount>;

// What a side makes of a document: its records in order, and whether it
// refused the document (after those records) or took it whole.
struct Reading {
    // Holds the records finished before a refusal too, so the two sides must also agree on how far
    // they got.
    std::vector<Record> records;
    bool refused = false;
};

// Makes the text shown when two readings differ. A field that is missing is left out, while one
// given without text shows as NAME=[], since the comparison tells these two apart.
std::string describe(const Reading& reading)
{
    std::string text = std::to_string(reading.records.size()) + " records" +
                       (reading.refused ? ", refused" : ", whole");
    for (const Record& record : reading.records) {
        text += "\n  {";
        for (std::size_t field = 0; field < kOmmFieldCount; ++field)
            if (record[field])
                text += std::string(kOmmFieldNames[field]) + "=[" + *record[field] + "] ";
        text += "}";
    }
    return text;
}

// ------------------------------------------------------------ orbsum's readers

std::jmp_buf readerFailed;
// Jumps back to the setjmp in orbsumReads, whose frame must still be active, and makes it return
// 1. The reader's failure callback must not return, and the message is dropped because only the
// fact of a refusal is compared.
[[noreturn]] void catchFailure(const char* /* message */) { std::longjmp(readerFailed, 1); }

// Copies the texts out, because the same OmmFields is handed to the reader again for the next
// record. A field given with length 0 becomes an empty string, not a missing one.
Record recordOf(const OmmFields& fields)
{
    Record record;
    for (std::size_t field = 0; field < kOmmFieldCount; ++field)
        if (fields.values[field].given)
            record[field] =
                std::string(fields.values[field].text.data(), fields.values[field].length);
    return record;
}

// The reader of `Reading` over the document, the records it delivers
// gathered until it ends or refuses. The frames it leaves through longjmp
// hold plain records and buffers alone.
template <typename FormReading>
Reading orbsumReads(const std::string& document, void (*start)(OmmInput&, FormReading&),
                    bool (*read)(OmmInput&, FormReading&, OmmFields&))
{
    // Static storage keeps these values defined after longjmp, where an automatic variable changed
    // since setjmp would be indeterminate. They outlive the call, once for each type of
    // FormReading, so what an earlier document left has to be cleared here, and the function
    // cannot be entered again while it runs.
    static Reading reading;
    static FormReading state;
    static OmmFields fields;
    static OmmInput input;
    static auto file = std::make_unique<InputFile>();  // a megabyte and more: made once
    reading = Reading{};
    file->next = file->end = 0;  // its state anew, its block as it is
    file->atEnd = file->textEnded = file->failed = false;
    // fmemopen may refuse a length of zero, so an empty document is read from /dev/null instead.
    // The const_cast only meets fmemopen's signature: the stream is opened for reading.
    file->file = document.empty()
                     ? std::fopen("/dev/null", "rb")
                     : fmemopen(const_cast<char*>(document.data()), document.size(), "rb");
    // setvbuf has to come before the first read from the stream.
    std::setvbuf(file->file, nullptr, _IONBF, 0);
    setOmmFailure(catchFailure);
    // The first pass returns 0 and reads the document. A failure in any of the calls below lands
    // here again with 1 and goes to the other branch, with the records already gathered still in
    // `reading`.
    if (setjmp(readerFailed) == 0) {
        startOmmInput(input, *file);
        passDocumentStart(input);
        start(input, state);
        // Each true result is one complete record, and false is the regular end of the document.
        // Counting up input.record is left to the caller of `read`.
        while (read(input, state, fields)) {
            reading.records.push_back(recordOf(fields));
            ++input.record;
        }
    } else {
        reading.refused = true;
    }
    // Reached after a full reading and after a refusal alike, so the stream is closed either way.
    std::fclose(file->file);
    return reading;
}

// ------------------------------------------------------------ the model's rules

// The text a reader reads: up to the first Ctrl-Z, behind a UTF-8
// byte-order mark and blank space, which orbsum takes in front of any form.
std::string textOf(const std::string& document)
{
    // Without a Ctrl-Z, find gives npos and substr keeps the whole document. The cut comes first,
    // so nothing behind the Ctrl-Z can count as content.
    std::string text = document.substr(0, document.find('\x1a'));
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr)
        ++at;
    return text.substr(at);
}

std::string localName(const std::string& name)
{
    // The text behind the last colon: "n:omm" gives "omm", and a name without a colon is returned
    // whole.
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A name that belongs to no field gives kOtherField, which both models take as a sign to read past
// the value.
OmmField fieldNamed(const std::string& name) { return ommFieldNamed(name.data(), name.size()); }

// ------------------------------------------------------------ expat

// The record rules over expat's events: the root <ndm> or <omm>, a
// segment inside an <omm> a record, a field element inside a segment a
// field holding text alone; no DTD, UTF-8 alone, and orbsum's bounds.
struct XmlModel {
    XML_Parser parser;
    Reading reading;
    std::vector<std::string> open;  // the open elements' names
    // The three depths tell at which level the open omm, segment or field element stands. The root
    // has depth 1, so 0 is free to mean that none is open.
    int ommDepth = 0;
    int segmentDepth = 0;
    int fieldDepth = 0;
    OmmField field = kOtherField;
    Record record;

    // Stopping for good makes XML_Parse return an error. Expat may still call some handlers after
    // the stop, which is why the element and text handlers first look at `refused`.
    void refuse()
    {
        reading.refused = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& model = *static_cast<XmlModel*>(data);
    if (model.reading.refused)
        return;
    // Adds up the lengths of the attribute names, with one byte more for each, to hold them
    // against the bound of 8192 below.
    std::size_t attributeNames = 0;
    // Expat passes names and values in turn and ends the list with a null pointer, so a step of
    // two goes from name to name.
    for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
        attributeNames += std::strlen(*attribute) + 1;
        if (std::strlen(*attribute) > kMostNameLength)
            return model.refuse();
    }
    // The size is checked before the element is added, so 64 open elements are accepted and the
    // next one is refused.
    if (std::strlen(name) > kMostNameLength || model.open.size() == 64 || attributeNames > 8192)
        return model.refuse();
    model.open.push_back(name);
    const int depth = static_cast<int>(model.open.size());
    const std::string local = localName(name);
    if (depth == 1 && local != "ndm" && local != "omm")
        return model.refuse();
    // Has to come before the segment's branch: a field stands inside a segment, and an element
    // within it would otherwise be taken for another field or read past.
    if (model.fieldDepth != 0)
        return model.refuse();  // a field holding an element
    // A field counts at any depth inside the segment, so it may stand in <metadata> or any other
    // element. Elements with other names change nothing, and their children are looked at in the
    // same way.
    if (model.segmentDepth != 0) {
        const OmmField field = fieldNamed(local);
        if (field != kOtherField) {
            if (model.record[field])
                return model.refuse();  // given twice
            // An element without text counts as given, with an empty value. Setting it at the
            // start tag also lets a second element of that name be refused even when the first was
            // empty.
            model.record[field] = std::string();
            model.field = field;
            model.fieldDepth = depth;
        }
    } else if (model.ommDepth != 0 && local == "segment") {
        model.record = Record{};
        model.segmentDepth = depth;
    } else if (model.ommDepth == 0 && local == "omm") {
        model.ommDepth = depth;
    }
}

void XMLCALL endElement(void* data, const XML_Char* /* name */)
{
    auto& model = *static_cast<XmlModel*>(data);
    if (model.reading.refused)
        return;
    // Taken before the pop, so it equals the depth startElement noted for the same element. With
    // ndm at 1, omm at 2, body at 3, segment at 4, metadata at 5 and a field at 6, each end tag
    // matches one branch at most.
    const int depth = static_cast<int>(model.open.size());
    model.open.pop_back();
    if (depth == model.fieldDepth) {
        model.fieldDepth = 0;
    } else if (depth == model.segmentDepth) {
        model.segmentDepth = 0;
        // The record is added at the end tag, so a segment cut off by an error leaves none.
        model.reading.records.push_back(model.record);
    } else if (depth == model.ommDepth) {
        model.ommDepth = 0;
    }
}

void XMLCALL characters(void* data, const XML_Char* text, int length)
{
    auto& model = *static_cast<XmlModel*>(data);
    if (model.reading.refused || model.fieldDepth == 0)
        return;
    // Expat may hand over one element's text in several pieces, and CDATA comes through here too,
    // so the pieces are joined: `5<!-- c -->x` gives "5x". The bound is checked against the joined
    // value, not the single piece.
    std::string& value = *model.record[model.field];
    value.append(text, static_cast<std::size_t>(length));
    if (value.size() > kMostValueLength)
        model.refuse();
}

void XMLCALL startDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<XmlModel*>(data)->refuse();  // no DTD is read
}

void XMLCALL xmlDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                            int /* standalone */)
{
    auto& model = *static_cast<XmlModel*>(data);
    // A version as XML writes one, 1.digits (expat takes others too), and
    // UTF-8 alone.
    const bool isVersion = version != nullptr && std::strncmp(version, "1.", 2) == 0 &&
                           version[2] != '\0' &&
                           std::strspn(version + 2, "0123456789") == std::strlen(version + 2);
    // "1.0" passes, while "2.0", "1." and "1.x" are refused.
    if (version != nullptr && !isVersion)
        model.refuse();
    // A declaration without an encoding is taken, and "utf-8" is as good as "UTF-8".
    if (encoding != nullptr && strcasecmp(encoding, "UTF-8") != 0)
        model.refuse();
}

Reading expatReads(const std::string& document)
{
    XmlModel model;
    // An encoding named here overrides the one the document declares, so expat would not object to
    // another name itself; xmlDeclaration has to look at it.
    model.parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(model.parser, &model);
    XML_SetElementHandler(model.parser, startElement, endElement);
    XML_SetCharacterDataHandler(model.parser, characters);
    XML_SetStartDoctypeDeclHandler(model.parser, startDoctype);
    XML_SetXmlDeclHandler(model.parser, xmlDeclaration);
    const std::string text = textOf(document);
    // The whole text goes in at once and is marked as the last piece, so elements still open at
    // its end are an error.
    const XML_Status status =
        XML_Parse(model.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    // Covers both expat's own errors and a stop asked for by refuse().
    if (status != XML_STATUS_OK)
        model.reading.refused = true;
    XML_ParserFree(model.parser);
    return model.reading;
}

// ------------------------------------------------------------ nlohmann-json

// Orbsum keeps a number's text as written; nlohmann-json gives a whole
// number's value alone, which the model marks: such a field is compared
// as orbsum's text's value (a text of the number's syntax, as the reader
// checked) against the library's.
constexpr char kWholeMark = '\x01';

bool sameField(const std::optional<std::string>& library, const std::optional<std::string>& orbsum)
{
    // Strings, missing fields and numbers kept as text must be equal byte for byte; only a marked
    // whole number goes on to the comparison by value.
    if (!library || !orbsum || library->empty() || (*library)[0] != kWholeMark)
        return library == orbsum;
    // strtoll and strtoull report an overflow through errno alone and do not clear it on success.
    errno = 0;
    char* end = nullptr;
    std::string value;
    // Negative numbers need the signed type, and the others the unsigned one for the upper half of
    // the 64-bit range. "-0" becomes 0 here, just as it does in the library's integer.
    if (!orbsum->empty() && (*orbsum)[0] == '-') {
        const long long number = std::strtoll(orbsum->c_str(), &end, 10);
        value = std::to_string(number);
    } else {
        const unsigned long long number = std::strtoull(orbsum->c_str(), &end, 10);
        value = std::to_string(number);
    }
    // The text must be used up to its end, so "12.5" does not match the whole number 12, for which
    // strtoull stops at the point.
    return errno == 0 && end != nullptr && *end == '\0' && library->substr(1) == value;
}

bool sameReading(const Reading& library, const Reading& orbsum)
{
    // Equal counts are needed before the loops, which use one index for both lists.
    if (library.refused != orbsum.refused || library.records.size() != orbsum.records.size())
        return false;
    for (std::size_t r = 0; r < library.records.size(); ++r)
        for (std::size_t field = 0; field < kOmmFieldCount; ++field)
            if (!sameField(library.records[r][field], orbsum.records[r][field]))
                return false;
    return true;
}

// The record rules over nlohmann-json's SAX events: an array of objects or
// one object, each a record; a member of a field's name holds a string, a
// number (its text as written) or null, which is none; orbsum's bounds.
struct JsonModel {
    Reading reading;
    int depth = 0;         // arrays and objects open
    bool inArray = false;  // the records stand in the top array
    int recordDepth = 0;   // the record object's depth
    OmmField field = kOtherField;
    Record record;
    std::string lastText;  // of the number being read, for a model of integers

    // Returns false because that is how a SAX handler tells nlohmann-json to stop, so a method can
    // refuse and return in one statement.
    bool refuse()
    {
        reading.refused = true;
        return false;
    }
    // True directly inside the record's object but not in anything nested in one of its members,
    // so a field's name further down means nothing.
    bool atRecordDepth() const { return recordDepth != 0 && depth == recordDepth; }
    // A scalar value: for a field, its text; at the top of the array, no record.
    bool scalar(std::optional<std::string> text, bool allowed)
    {
        if (depth == 1 && inArray)
            return refuse();  // an element of the array that is not an object
        if (atRecordDepth() && field != kOtherField) {
            if (!allowed || (text && text->size() > kMostValueLength))
                return refuse();
            // A null leaves the field missing and does not count as giving it, so a null and a
            // value for the same field do not clash.
            if (text) {
                if (record[field])
                    return refuse();  // given twice
                record[field] = *text;
            }
        }
        // `field` holds for the one value behind its key.
        field = kOtherField;
        return true;
    }
    bool container()
    {
        if (atRecordDepth() && field != kOtherField)
            return refuse();  // a field holding an array or an object
        field = kOtherField;
        // Raised before the check, so a depth of exactly kMostJsonDepth is still taken.
        if (++depth > kMostJsonDepth)
            return refuse();
        return true;
    }

    bool null() { return scalar(std::nullopt, true); }
    // A boolean is refused as a field's value but read past in other members; the empty text is
    // never stored.
    bool boolean(bool) { return scalar(std::string(), false); }
    // The library calls this for negative whole numbers and number_unsigned for the rest. Both
    // give the value without its spelling, so the text is marked for sameField.
    bool number_integer(std::int64_t value)
    {
        return scalar(kWholeMark + std::to_string(value), true);
    }
    bool number_unsigned(std::uint64_t value)
    {
        return scalar(kWholeMark + std::to_string(value), true);
    }
    // Here the library passes the number's text as well, so 1.084869164E+1 is compared as it was
    // written. Whole numbers too large for 64 bits also arrive this way.
    bool number_float(double, const std::string& text) { return scalar(text, true); }
    bool string(std::string& text) { return scalar(text, true); }
    bool binary(std::vector<std::uint8_t>&) { return refuse(); }
    bool start_object(std::size_t)
    {
        // Worked out before container() raises the depth: in an array a record opens at depth 1
        // and gets recordDepth 2, and alone it opens at 0 and gets 1.
        const bool isRecord = depth == (inArray ? 1 : 0);
        if (!container())
            return false;
        if (isRecord) {
            recordDepth = depth;
            this->record = Record{};
        }
        return true;
    }
    bool end_object()
    {
        // Must be asked before the depth goes down, while the closing object is still counted. An
        // object cut off by an error never gets here and leaves no record.
        if (atRecordDepth()) {
            reading.records.push_back(record);
            recordDepth = 0;
        }
        --depth;
        return true;
    }
    bool start_array(std::size_t)
    {
        // Only the outermost array holds the records; one inside a member leaves the flag alone.
        if (depth == 0)
            inArray = true;
        return container();
    }
    bool end_array()
    {
        --depth;
        return true;
    }
    bool key(std::string& name)
    {
        // The bound holds for names at every depth, also in objects that are read past.
        if (name.size() > kMostNameLength)
            return refuse();
        field = atRecordDepth() ? fieldNamed(name) : kOtherField;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return refuse();
    }
};

Reading nlohmannReads(const std::string& document)
{
    JsonModel model;
    const std::string text = textOf(document);
    // The last two arguments ask that nothing but blank space follow the value, and that comments
    // be errors. The result is false for a syntax error as well as for a handler that refused.
    const bool parsed =
        nlohmann::json::sax_parse(text, &model, nlohmann::json::input_format_t::json, true, false);
    if (!parsed)
        model.reading.refused = true;
    return model.reading;
}

// ------------------------------------------------------------ documents

std::string contentOf(const std::string& path)
{
    // Opened as binary so that CR LF and other bytes arrive as they are stored.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The golden catalogs turned into `form` in both publishers' styles.
std::vector<std::string> convertedCatalogs(omm_convert::Form form)
{
    std::vector<std::string> documents;
    for (const char* name :
         {"catalog-crlf", "example-record", "pow-disagreements", "mixed-catalog"}) {
        std::string text = contentOf(std::string(ORBSUM_GOLDEN) + "/" + name + ".tle");
        text = text.substr(0, text.find('\x1a'));
        // The catalog's lines without their CRs, so that a line ends in LF alone.
        std::string lines;
        for (char c : text)
            if (c != '\r')
                lines += c;
        for (const auto style :
             {omm_convert::Style::kTleFields, omm_convert::Style::kPublisherFields}) {
            std::string document = omm_convert::documentStart(form, style);
            std::size_t at = 0;
            std::size_t index = 0;
            std::vector<std::string> record;
            while (at < lines.size()) {
                // `end` lies just behind the LF, or at the end of the text when the last line has
                // none. A stretch over 80 bytes is cut, so a line of 200 bytes counts as three:
                // 80, 80 and 40.
                std::size_t end = lines.find('\n', at);
                end = end == std::string::npos ? lines.size() : end + 1;
                if (end - at > 80)
                    end = at + 80;
                record.push_back(lines.substr(at, end - at));
                at = end;
                // Lines are taken strictly by threes. Three that recordOf turns down are dropped
                // together and do not use up an index, and one or two left at the end are ignored.
                if (record.size() == 3) {
                    omm_convert::Record converted;
                    if (omm_convert::recordOf(record[0], record[1], record[2], converted))
                        document += omm_convert::recordText(form, style, converted, index++);
                    record.clear();
                }
            }
            documents.push_back(document + omm_convert::documentEnd(form, style));
        }
    }
    return documents;
}

// A value's text as a generated document may hold it: numbers, dates,
// names, junk, blank space around.
std::string generatedValue(std::mt19937& random)
{
    // The generators write these as text, in an element or a quoted string, so even "1e400" and
    // the twenty nines have to come through letter by letter rather than as numbers.
    static const char* const kValues[] = {"5",
                                          "25544",
                                          "0",
                                          "-0",
                                          "15.49876543",
                                          ".1845686",
                                          "1.6E-7",
                                          "+0.5",
                                          "13.8x",
                                          "",
                                          " 42 ",
                                          "2020-10-13T04:52:48.472320",
                                          "2020-287T04:52:48Z",
                                          "VANGUARD 1",
                                          "A&B",
                                          "<x>",
                                          "\"quoted\"",
                                          "tab\there",
                                          "line\nend",
                                          "\xc3\xa9t\xc3\xa9",
                                          "1e400",
                                          "99999999999999999999"};
    return kValues[random() % (sizeof kValues / sizeof *kValues)];
}

std::string xmlEscaped(const std::string& text, std::mt19937& random)
{
    // '&' and '<' must be escaped, or they would start markup; for the other characters an escape
    // is optional and drawn at random. "1e400" may thus be written as 1&#x65;400 and must read the
    // same.
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += random() % 2 == 0 ? "&amp;" : "&#38;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>' && random() % 2 == 0)
            out += "&gt;";
        else if (c == '"' && random() % 2 == 0)
            out += "&quot;";
        else if (c == 'e' && random() % 4 == 0)
            out += "&#x65;";
        else
            out += c;
    }
    return out;
}

std::string generatedXml(std::mt19937& random)
{
    std::string xml;
    if (random() % 4 != 0)
        xml += random() % 2 == 0 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 : "<?xml version='1.0' standalone='yes' ?>";
    if (random() % 4 == 0)
        xml += "<!-- before the root -->\n<?pi data?>";
    const bool ndm = random() % 3 != 0;
    // The prefix needs no declaration for expat, whose parser is created without namespace
    // processing and sees "n:omm" as a plain name.
    const std::string prefix = random() % 5 == 0 ? "n:" : "";
    if (ndm)
        xml += "<" + prefix + "ndm xmlns:xsi=\"https://www.w3.org/2001/XMLSchema-instance\" a='1'>";
    // Without <ndm> the <omm> is itself the root, and a document can have only one.
    const std::size_t omms = ndm ? 1 + random() % 3 : 1;
    for (std::size_t o = 0; o < omms; ++o) {
        xml += "<" + prefix +
               "omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"><header><CREATION_DATE/>"
               "</header><body>";
        const std::size_t segments = random() % 3;
        for (std::size_t g = 0; g < segments; ++g) {
            xml += "<" + prefix + "segment>\n<metadata>";
            // The four rounds past the fields add names that are no field's and may repeat freely.
            // Each field comes at most once in a segment, so the document is not refused for a
            // doubled field before its bytes are changed.
            for (std::size_t f = 0; f < kOmmFieldCount + 4; ++f) {
                const std::string name = f < kOmmFieldCount ? kOmmFieldNames[f]
                                         : f % 2 == 0       ? "OBJECT_ID"
                                                            : "USER_DEFINED";
                if (random() % 6 == 0)
                    continue;  // left out
                const std::string value = generatedValue(random);
                // Three of eight draws test special forms: an empty element, CDATA holding the
                // value unescaped, and text split by a comment with a blank in the end tag. The
                // remaining five write plain escaped text.
                switch (random() % 8) {
                case 0:
                    xml += "<" + name + "/>";
                    break;
                case 1:
                    xml += "<" + name + " units=\"deg\"><![CDATA[" + value + "]]></" + name + ">";
                    break;
                case 2:
                    xml += "<" + name + ">" + xmlEscaped(value, random) + "<!-- c -->x</" + name +
                           " >";
                    break;
                default:
                    xml += "<" + name + ">" + xmlEscaped(value, random) + "</" + name + ">";
                }
                if (random() % 5 == 0)
                    xml += random() % 2 == 0 ? "\r\n" : "<other a=\"b\"><deeper/></other>";
            }
            xml += "</metadata>\n</" + prefix + "segment>";
        }
        xml += "</body></" + prefix + "omm>\n";
    }
    if (ndm)
        xml += "</" + prefix + "ndm>";
    if (random() % 4 == 0)
        xml += "\n<!-- after -->\n";
    return xml;
}

std::string jsonEscaped(const std::string& text, std::mt19937& random)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += random() % 2 == 0 ? "\\t" : "\\u0009";
        else if (c == 'A' && random() % 3 == 0)
            out += "\\u0041";
        else
            out += c;
    }
    return out + "\"";
}

std::string generatedJson(std::mt19937& random)
{
    const bool array = random() % 4 != 0;
    std::string json = array ? "[" : "";
    const std::size_t objects = array ? 1 + random() % 3 : 1;
    for (std::size_t o = 0; o < objects; ++o) {
        json += o == 0 ? "{" : ",\n{";
        bool first = true;
        for (std::size_t f = 0; f < kOmmFieldCount + 3; ++f) {
            if (random() % 6 == 0)
                continue;
            // The comma depends on whether a member has been written, not on `f`, since the first
            // members may have been left out.
            json += first ? "" : random() % 2 == 0 ? "," : " ,\r\n ";
            first = false;
            const std::string name =
                f < kOmmFieldCount ? kOmmFieldNames[f] : "OTHER_" + std::to_string(f);
            json += "\"" + name + "\"" + (random() % 2 == 0 ? ":" : " : ");
            const std::string value = generatedValue(random);
            switch (random() % 7) {
            case 0:
                json += "null";
                break;
            case 1:
                // A nested array is given only to a member that is no field, because a field
                // holding one makes both sides refuse the document.
                json += f < kOmmFieldCount ? "12.5" : "[1, {\"a\": [true, false, null]}, \"x\"]";
                break;
            case 2:
                json += "-0.5e-3";
                break;
            default:
                json += jsonEscaped(value, random);
            }
        }
        json += "}";
    }
    return json + (array ? "]" : "") + (random() % 3 == 0 ? "\n" : "");
}

// A document with up to three bytes changed, inserted or taken out.
std::string mutated(std::string document, std::mt19937& random)
{
    // Holds the marks both syntaxes are built from, a control character, the Ctrl-Z that ends the
    // text, and bytes that break UTF-8. The literal is split because "\xff" followed directly by 0
    // would be read as one longer hex escape.
    const char kBytes[] = "<>/=\"'&;:,{}[]\\ \n\r\t\x01\x1a\xc3\xff"
                          "0.-eE#!?]x";
    const std::size_t edits = 1 + random() % 3;
    // An erasure may empty the document, and a remainder by a size of zero is undefined, so the
    // edits stop there.
    for (std::size_t i = 0; i < edits && !document.empty(); ++i) {
        const std::size_t at = random() % document.size();
        // The array's size less one leaves out the terminating null.
        const char byte = kBytes[random() % (sizeof kBytes - 1)];
        switch (random() % 3) {
        case 0:
            document[at] = byte;
            break;
        case 1:
            document.insert(at, 1, byte);
            break;
        default:
            document.erase(at, 1);
        }
    }
    return document;
}

// ------------------------------------------------------------ the comparison

struct Counts {
    std::size_t documents = 0;
    std::size_t records = 0;
    std::size_t refusedByBoth = 0;
};

void expectSame(const Reading& library, const Reading& orbsum, const std::string& document,
                Counts& counts)
{
    // Counted whether or not the readings agree, so the totals printed show how much was compared;
    // a difference is reported by the expectation, which lets the run go on.
    ++counts.documents;
    counts.records += orbsum.records.size();
    counts.refusedByBoth += orbsum.refused && library.refused ? 1 : 0;
    EXPECT_TRUE(sameReading(library, orbsum))
        << "the library: " << describe(library) << "\norbsum: " << describe(orbsum)
        << "\nthe document: [" << document.substr(0, 2000) << "]";
}

// Only a document orbsum takes for the form is one of that form: the
// first bytes tell.
bool isOfForm(const std::string& document, InputForm form)
{
    // Passes at most kFormBytes bytes, and fewer for a shorter document. A changed byte near the
    // start can make a document one of another form, which is then left out.
    return inputFormOf(document.data(),
                       document.size() < kFormBytes ? document.size() : kFormBytes) == form;
}

void checkXml(const std::string& document, Counts& counts)
{
    if (!isOfForm(document, InputForm::kXml))
        return;
    // The plain reader is held against the library first, then the fast one against the plain one,
    // so a fault in either shows up in its own check.
    expectSame(expatReads(document), orbsumReads(document, startXml, readXmlRecord), document,
               counts);
    const Reading fast = orbsumReads(document, startXml, readXmlRecordFast);
    const Reading plain = orbsumReads(document, startXml, readXmlRecord);
    EXPECT_TRUE(fast.refused == plain.refused && fast.records == plain.records);
}

void checkJson(const std::string& document, Counts& counts)
{
    if (!isOfForm(document, InputForm::kJson))
        return;
    expectSame(nlohmannReads(document), orbsumReads(document, startJson, readJsonRecord), document,
               counts);
    // Both sides are orbsum's here, so the records must match exactly as text; the allowance for
    // whole numbers applies to the library alone.
    const Reading fast = orbsumReads(document, startJson, readJsonRecordFast);
    const Reading plain = orbsumReads(document, startJson, readJsonRecord);
    EXPECT_TRUE(fast.refused == plain.refused && fast.records == plain.records);
}

void print(const char* what, const Counts& counts)
{
    std::printf("%s: %zu documents, %zu records read alike, %zu refused by both\n", what,
                counts.documents, counts.records, counts.refusedByBoth);
}

TEST(ReadXmlRecord, FindsTheRecordsExpatFinds)
{
    Counts counts;
    for (const char* fixture : {"/../omm/vanguard-1.xml"})
        checkXml(contentOf(std::string(ORBSUM_GOLDEN) + fixture), counts);
    checkXml(kXmlDeclaration + "<ndm>" + ommOf(kXmlSegment + kXmlSegment) + "</ndm>", counts);
    for (const std::string& document : convertedCatalogs(omm_convert::Form::kXml))
        checkXml(document, counts);
    print("fixtures and golden catalogs", counts);
    // The fixed seed gives the same documents on each run, so a failure can be seen again.
    std::mt19937 random(31);
    Counts generated;
    for (int i = 0; i < 3000; ++i) {
        const std::string document = generatedXml(random);
        checkXml(document, generated);
        // Each round changes the original document afresh, as mutated works on its own copy. With
        // the unchanged one that makes nine for each of 3000, up to 27000 documents.
        for (int j = 0; j < 8; ++j)
            checkXml(mutated(document, random), generated);
    }
    print("generated and changed documents", generated);
}

TEST(ReadJsonRecord, FindsTheRecordsNlohmannJsonFinds)
{
    Counts counts;
    checkJson("[" + kJsonNumbers + ",\n" + kJsonStrings + "]", counts);
    for (const std::string& document : convertedCatalogs(omm_convert::Form::kJson))
        checkJson(document, counts);
    print("fixtures and golden catalogs", counts);
    std::mt19937 random(32);
    Counts generated;
    // The same scheme as for XML, with a seed of its own: one generated document and eight changed
    // copies in each round.
    for (int i = 0; i < 3000; ++i) {
        const std::string document = generatedJson(random);
        checkJson(document, generated);
        for (int j = 0; j < 8; ++j)
            checkJson(mutated(document, random), generated);
    }
    print("generated and changed documents", generated);
}

}  // namespace
