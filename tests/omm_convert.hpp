// SPDX-License-Identifier: MIT
// Three-line records turned into OMM documents of each form, with exact
// digits: every value the OMM record holds is the decimal number its
// columns hold, and the epoch the date and time whose day fraction is the
// columns' eight decimals exactly. So the OMM record's report is the
// three-line record's, its name's padding aside. Only records in the shape
// publishers write convert (a name of printable ASCII, element lines of 69
// columns with every field where it belongs); any other is left out.
//
// Each form comes in both publishers' styles: the one whose catalog holds
// only the TLE's fields (CSV unquoted, JSON numbers as numbers) and the one
// that adds its own (every value a string, every CSV field quoted, units,
// comments). Within a style the spellings vary from record to record, as
// their number says: ".1845686" and "0.18456860", "1.6E-7", an epoch with
// or without its fraction's zeros and Z, in the day-of-year form, entities
// and character references, CDATA, comments.
//
// Shares no code with orbsum: the tests hold the program to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace omm_convert {

enum class Form { kCsv, kJson, kXml, kKvn };
enum class Style { kTleFields, kPublisherFields };

// A record's values as an OMM record holds them, each the columns'
// decimal text with the blanks around it dropped.
struct Record {
    std::string name;  // without the padding behind it
    std::string catalog;
    int year;  // the whole year: 57 to 99 are 1957 to 1999, 00 to 56 2000 to 2056
    int dayOfYear;
    std::int64_t dayFraction;  // the eight decimals, in 10^-8 days
    std::string drag, inclination, raOfNode, eccentricity, argumentPerigee, meanAnomaly;
    std::string meanMotion;
    std::string elementSet;  // empty where the columns are blank
    std::string revolution;  // empty where the columns are blank
    std::string designator, classification, ephemerisType, bstar, secondDerivative;
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Columns `from` to `to` (counted from 1) of a line.
inline std::string columns(const std::string& line, std::size_t from, std::size_t to)
{
    return line.substr(from - 1, to - from + 1);
}

inline std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blanks, then digits: a number written without zeros in front (but a
// last 0), or blanks alone where `blankAllowed`.
inline bool isRightAlignedCount(const std::string& field, bool blankAllowed)
{
    const std::string digits = trimmed(field);
    if (digits.empty())
        return blankAllowed && field.find_first_not_of(' ') == std::string::npos;
    if (field.find_last_not_of(' ') != field.size() - 1)
        return false;
    for (char c : digits)
        if (!isDigit(c))
            return false;
    return digits.size() == 1 || digits[0] != '0';
}

// Blanks, then digits with the point `decimals` from the end and a digit
// in front of it: "  0.1234", "51.6393".
inline bool isFixedPoint(const std::string& field, std::size_t decimals)
{
    const std::size_t point = field.size() - decimals - 1;
    if (field[point] != '.' || point == 0 || !isDigit(field[point - 1]))
        return false;
    std::size_t i = 0;
    while (i < point && field[i] == ' ')
        ++i;
    for (; i < field.size(); ++i)
        if (i != point && !isDigit(field[i]))
            return false;
    return true;
}

inline bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The record of a name line and two element lines as orbsum reads them
// (CRs dropped, each line with its line feed, line 2's missing at the
// text's end), where they are in the publishers' shape.
inline bool recordOf(const std::string& nameLine, const std::string& line1,
                     const std::string& line2, Record& record)
{
    if (nameLine.empty() || nameLine.back() != '\n' || line1.size() != 70 || line1[69] != '\n' ||
        !(line2.size() == 69 || (line2.size() == 70 && line2[69] == '\n')))
        return false;
    std::string name = nameLine.substr(0, nameLine.size() - 1);
    for (char c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    if (name.find_last_not_of(' ') == std::string::npos)
        name.clear();
    if (!name.empty() && name[0] == ' ')
        return false;  // KVN drops blanks in front of a value
    record.name = name;

    const std::string& a = line1;
    const std::string& b = line2;
    const std::string catalog = columns(a, 3, 7);
    const std::string yearDigits = columns(a, 19, 20);
    const std::string day = columns(a, 21, 32);
    const std::string drag = columns(a, 34, 43);
    bool shaped = a[0] == '1' && a[1] == ' ' && b[0] == '2' && b[1] == ' ' && a[8] == ' ' &&
                  a[17] == ' ' && a[32] == ' ' && a[43] == ' ' && a[52] == ' ' && a[61] == ' ' &&
                  a[63] == ' ' && b[7] == ' ' && b[16] == ' ' && b[25] == ' ' && b[33] == ' ' &&
                  b[42] == ' ' && b[51] == ' ' && isDigit(a[62]) && a[7] >= 'A' && a[7] <= 'Z';
    for (char c : catalog + yearDigits + columns(b, 27, 33))
        shaped = shaped && isDigit(c);
    shaped = shaped && isFixedPoint(day, 8) && day[0] != ' ' &&
             (drag[0] == ' ' || drag[0] == '-') && drag[1] == '.' &&
             isFixedPoint(" 0" + drag.substr(1), 8);
    shaped = shaped && isFixedPoint(columns(b, 9, 16), 4) && isFixedPoint(columns(b, 18, 25), 4) &&
             isFixedPoint(columns(b, 35, 42), 4) && isFixedPoint(columns(b, 44, 51), 4) &&
             isFixedPoint(columns(b, 53, 63), 8);
    shaped = shaped && isRightAlignedCount(columns(a, 65, 68), true) &&
             isRightAlignedCount(columns(b, 64, 68), true);
    if (!shaped)
        return false;

    const int yy = (yearDigits[0] - '0') * 10 + (yearDigits[1] - '0');
    record.year = yy >= 57 ? 1900 + yy : 2000 + yy;
    record.dayOfYear = std::stoi(day.substr(0, 3));
    record.dayFraction = std::stoll(day.substr(4));
    if (record.dayOfYear < 1 || record.dayOfYear > (isLeapYear(record.year) ? 366 : 365))
        return false;  // no date has that day

    std::size_t zeros = 0;
    while (zeros < 4 && catalog[zeros] == '0')
        ++zeros;
    record.catalog = catalog.substr(zeros);
    record.drag = (drag[0] == '-' ? "-0" : "0") + drag.substr(1);
    record.inclination = trimmed(columns(b, 9, 16));
    record.raOfNode = trimmed(columns(b, 18, 25));
    record.eccentricity = "0." + columns(b, 27, 33);
    record.argumentPerigee = trimmed(columns(b, 35, 42));
    record.meanAnomaly = trimmed(columns(b, 44, 51));
    record.meanMotion = trimmed(columns(b, 53, 63));
    record.elementSet = trimmed(columns(a, 65, 68));
    record.revolution = trimmed(columns(b, 64, 68));
    record.designator = trimmed(columns(a, 10, 17));
    record.classification = std::string(1, a[7]);
    record.ephemerisType = std::string(1, a[62]);
    record.bstar = columns(a, 54, 61);
    record.secondDerivative = columns(a, 45, 52);
    return true;
}

// ------------------------------------------------------------ spellings

// A decimal text ("-0.00000052", "51.6393") spelt otherwise with the same
// value: `way` 0 as it is, 1 without the zeros at the end, 2 without the
// zero in front of the point, 3 in exponent form, 4 with a plus sign.
inline std::string spelt(const std::string& text, int way)
{
    if (text.empty())
        return text;
    const bool negative = text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    const std::string sign = negative ? "-" : "";
    switch (way) {
    case 1: {
        if (digits.find('.') == std::string::npos)
            return text;
        std::size_t last = digits.find_last_not_of('0');
        if (digits[last] == '.')
            --last;
        return sign + digits.substr(0, last + 1);
    }
    case 2:
        if (digits.size() > 2 && digits[0] == '0' && digits[1] == '.')
            return sign + digits.substr(1);
        return text;
    case 3: {
        // d.ddd x 10^e from the significant digits.
        const std::size_t point = digits.find('.');
        std::string all = digits;
        if (point != std::string::npos)
            all.erase(point, 1);
        const int integerDigits =
            static_cast<int>(point == std::string::npos ? digits.size() : point);
        const std::size_t first = all.find_first_not_of('0');
        if (first == std::string::npos)
            return sign + "0E0";
        const int exponent = integerDigits - static_cast<int>(first) - 1;
        std::string mantissa = all.substr(first, 1);
        if (first + 1 < all.size())
            mantissa += "." + all.substr(first + 1);
        return sign + mantissa + (way % 2 == 0 ? "E" : "e") + std::to_string(exponent);
    }
    case 4:
        return negative ? text : "+" + text;
    default:
        return text;
    }
}

inline std::string twoDigits(int n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; }

// The epoch's date and time: the day's fraction x 86400 s has six decimals
// exactly (86400 x 10^-8 s is 864 us). `way` 0 with six decimals, 1 with the
// zeros behind dropped and a Z, 2 in the day-of-year form, 3 with more zeros.
inline std::string epochText(const Record& record, int way)
{
    std::string date = std::to_string(record.year);
    date.insert(0, 4 - date.size(), '0');
    if (way == 2) {
        std::string day = std::to_string(record.dayOfYear);
        date += "-" + std::string(3 - day.size(), '0') + day;
    } else {
        constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        int day = record.dayOfYear;
        for (; month < 12; ++month) {
            const int days = kDaysIn[month] + (month == 1 && isLeapYear(record.year) ? 1 : 0);
            if (day <= days)
                break;
            day -= days;
        }
        date += "-" + twoDigits(month + 1) + "-" + twoDigits(day);
    }
    const std::int64_t micro = record.dayFraction * 864;  // in 10^-6 s
    const auto seconds = static_cast<int>(micro / 1000000);
    std::string fraction = std::to_string(micro % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    if (way == 1) {
        fraction.erase(fraction.find_last_not_of('0') + 1);
    } else if (way == 3) {
        fraction += "000";
    }
    std::string text = date + "T" + twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) +
                       ":" + twoDigits(seconds % 60);
    if (!fraction.empty())
        text += "." + fraction;
    return way == 1 ? text + "Z" : text;
}

// The international designator as OBJECT_ID writes it: "98067A" is 1998-067A.
inline std::string objectId(const Record& record)
{
    const std::string& d = record.designator;
    if (d.size() < 5 || !isDigit(d[0]) || !isDigit(d[1]))
        return "";
    for (char c : d)
        if (!(isDigit(c) || (c >= 'A' && c <= 'Z')))
            return "";
    const int yy = (d[0] - '0') * 10 + (d[1] - '0');
    return std::to_string(yy >= 57 ? 1900 + yy : 2000 + yy) + "-" + d.substr(2);
}

// Columns 54-61's " 30063-3" as a decimal: 0.30063E-3.
inline std::string packedExponent(const std::string& field)
{
    if (field.size() < 8)
        return "0";
    std::string digits = field.substr(1, 5);
    for (char c : digits)
        if (!isDigit(c))
            return "0";
    return std::string(field[0] == '-' ? "-" : "") + "0." + digits + "E" +
           (field[6] == '-' ? "-" : "") + field.substr(7, 1);
}

// ------------------------------------------------------------ the forms

// One field of a record: its name and value, and how the value is written.
struct Field {
    const char* name;
    std::string value;
    bool number;  // a number in JSON's own syntax (written without quotes where the style says)
};

inline std::vector<Field> fieldsOf(const Record& r, Style style, std::size_t variant, bool varied)
{
    const int way = static_cast<int>(variant % 5);
    const auto number = [&](const std::string& text, int shift) {
        return varied ? spelt(text, (way + shift) % 5) : text;
    };
    std::vector<Field> fields;
    const bool publisher = style == Style::kPublisherFields;
    if (publisher) {
        fields.push_back({"CCSDS_OMM_VERS", "2.0", false});
        fields.push_back({"COMMENT", "GENERATED VIA THE CATALOG'S API", false});
        fields.push_back({"CREATION_DATE", "2026-12-20T06:12:10", false});
        fields.push_back({"ORIGINATOR", "18 SPCS", false});
    }
    fields.push_back({"OBJECT_NAME", r.name, false});
    fields.push_back({"OBJECT_ID", objectId(r), false});
    if (publisher) {
        fields.push_back({"CENTER_NAME", "EARTH", false});
        fields.push_back({"REF_FRAME", "TEME", false});
        fields.push_back({"TIME_SYSTEM", "UTC", false});
        fields.push_back({"MEAN_ELEMENT_THEORY", "SGP4", false});
    }
    fields.push_back({"EPOCH", epochText(r, varied ? static_cast<int>(variant % 4) : 0), false});
    fields.push_back({"MEAN_MOTION", number(r.meanMotion, 0), true});
    fields.push_back({"ECCENTRICITY", number(r.eccentricity, 1), true});
    fields.push_back({"INCLINATION", number(r.inclination, 2), true});
    fields.push_back({"RA_OF_ASC_NODE", number(r.raOfNode, 3), true});
    fields.push_back({"ARG_OF_PERICENTER", number(r.argumentPerigee, 4), true});
    fields.push_back({"MEAN_ANOMALY", number(r.meanAnomaly, 0), true});
    fields.push_back({"EPHEMERIS_TYPE", r.ephemerisType, true});
    fields.push_back({"CLASSIFICATION_TYPE", r.classification, false});
    fields.push_back({"NORAD_CAT_ID", r.catalog, true});
    // Blank columns: an empty value, which each form writes its own way.
    fields.push_back({"ELEMENT_SET_NO", r.elementSet, true});
    fields.push_back({"REV_AT_EPOCH", r.revolution, true});
    fields.push_back({"BSTAR", packedExponent(r.bstar), true});
    fields.push_back({"MEAN_MOTION_DOT", number(r.drag, 1), true});
    fields.push_back({"MEAN_MOTION_DDOT", packedExponent(r.secondDerivative), true});
    if (publisher) {
        fields.push_back({"SEMIMAJOR_AXIS", "6797.516", true});
        fields.push_back({"OBJECT_TYPE", "PAYLOAD", false});
        fields.push_back({"DECAY_DATE", "", false});
        fields.push_back({"GP_ID", std::to_string(200000000 + variant), true});
    }
    return fields;
}

// JSON's numbers: the same values in JSON's own syntax.
inline std::string jsonNumber(const std::string& text)
{
    std::string t = text[0] == '+' ? text.substr(1) : text;
    const bool negative = t[0] == '-';
    std::string digits = negative ? t.substr(1) : t;
    if (digits[0] == '.')
        digits = "0" + digits;
    return (negative ? "-" : "") + digits;
}

inline std::string jsonString(const std::string& text, std::size_t index)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '/' && index % 2 == 1)
            out += "\\/";
        else if (c == ' ' && index % 7 == 3)
            out += "\\u0020";
        else
            out += c;
    }
    return out + "\"";
}

inline std::string xmlText(const std::string& text, std::size_t index)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += index % 2 == 0 ? "&gt;" : ">";
            break;
        case '"':
            out += index % 3 == 0 ? "&quot;" : "\"";
            break;
        case '\'':
            out += index % 3 == 1 ? "&apos;" : "'";
            break;
        case ' ':
            out += index % 11 == 5 ? "&#32;" : index % 11 == 6 ? "&#x20;" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline std::string csvField(const std::string& text, bool quoted)
{
    if (!quoted && text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The units KVN may write behind a value.
inline const char* unitOf(const std::string& name)
{
    if (name == "MEAN_MOTION")
        return "rev/day";
    if (name == "INCLINATION" || name == "RA_OF_ASC_NODE" || name == "ARG_OF_PERICENTER" ||
        name == "MEAN_ANOMALY")
        return "deg";
    if (name == "MEAN_MOTION_DOT")
        return "rev/day**2";
    return nullptr;
}

// The document's text in front of its first record.
inline std::string documentStart(Form form, Style style)
{
    const bool publisher = style == Style::kPublisherFields;
    switch (form) {
    case Form::kCsv: {
        std::string header;
        for (const Field& field : fieldsOf(Record{}, style, 0, false))
            header += (header.empty() ? "" : ",") + csvField(field.name, publisher);
        return header + (publisher ? "\r\n" : "\n");
    }
    case Form::kJson:
        return publisher ? "[" : "[\n";
    case Form::kXml:
        return publisher ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"http://example.org/ndmxml-2.0.xsd\">\n"
                         : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm "
                           "xmlns:xsi=\"https://www.w3.org/2001/XMLSchema-instance\">\n";
    case Form::kKvn:
        return "";
    }
    return "";
}

// One record's text; `index` counts the records from 0. Its spellings
// vary as `variant` (`index` where none is given) says where `varied`;
// otherwise they are the ones its publishers write.
inline std::string recordText(Form form, Style style, const Record& record, std::size_t index,
                              bool varied = true, std::size_t variantGiven = SIZE_MAX)
{
    const std::size_t variant = !varied ? 0 : variantGiven != SIZE_MAX ? variantGiven : index;
    const bool publisher = style == Style::kPublisherFields;
    const std::vector<Field> fields = fieldsOf(record, style, variant, varied);
    std::string out;
    switch (form) {
    case Form::kCsv:
        for (const Field& field : fields)
            out += (&field == &fields.front() ? "" : ",") + csvField(field.value, publisher);
        return out + (publisher ? "\r\n" : "\n");
    case Form::kJson:
        out = index == 0 ? "{" : publisher ? ",{" : ",\n{";
        for (const Field& field : fields) {
            if (field.value.empty() && field.number && !publisher)
                continue;  // left out
            out += out.back() != '{' ? (publisher ? "," : ", ") : "";
            out += "\"" + std::string(field.name) + "\":" + (publisher ? "" : " ");
            if (field.value.empty() && (publisher || field.number))
                out += "null";
            else if (field.number && !publisher)
                out += jsonNumber(field.value);
            else
                out += jsonString(field.value, variant);
        }
        return out + "}";
    case Form::kXml: {
        out = "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n<header>";
        std::size_t at = 0;
        if (publisher) {
            for (; at < 4; ++at)
                out += "<" + std::string(fields[at].name) + ">" +
                       xmlText(fields[at].value, variant) + "</" + fields[at].name + ">";
        }
        out += "</header>\n<body>\n<segment>\n<metadata>";
        for (; at < fields.size(); ++at) {
            const std::string name = fields[at].name;
            if (name == "EPOCH")
                out += "</metadata>\n<data>\n<meanElements>";
            if (name == "EPHEMERIS_TYPE")
                out += "</meanElements>\n<tleParameters>";
            if (name == "SEMIMAJOR_AXIS")
                out += "</tleParameters>\n<userDefinedParameters>";
            if (variant % 13 == 7 && name == "INCLINATION")
                out += "<!-- the orbit's plane -->";
            if (at >= fields.size() - 4 && publisher) {
                out += "<USER_DEFINED parameter=\"" + name + "\">" +
                       xmlText(fields[at].value, variant) + "</USER_DEFINED>";
                continue;
            }
            if (fields[at].value.empty()) {
                if (publisher || !fields[at].number)
                    out += variant % 2 == 0 ? "<" + name + "/>" : "<" + name + "></" + name + ">";
                continue;
            }
            const char* unit = unitOf(name);
            out += "<" + name +
                   (publisher && unit != nullptr ? " units=\"" + std::string(unit) + "\"" : "") +
                   ">";
            if (name == "OBJECT_NAME" && variant % 9 == 4 &&
                fields[at].value.find("]]>") == std::string::npos)
                out += "<![CDATA[" + fields[at].value + "]]>";
            else
                out += xmlText(fields[at].value, variant);
            out += "</" + name + ">";
        }
        out += publisher ? "</userDefinedParameters>" : "</tleParameters>";
        return out + "\n</data>\n</segment>\n</body>\n</omm>\n";
    }
    case Form::kKvn:
        if (!publisher)
            out = "CCSDS_OMM_VERS = 2.0\n";
        for (const Field& field : fields) {
            const std::string name = field.name;
            if (field.value.empty() && field.number && variant % 2 == 0)
                continue;  // left out, or written with an empty value
            if (name == "COMMENT") {
                out += "COMMENT " + field.value + "\r\n";
                continue;
            }
            out += name + std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') + "= " +
                   field.value;
            const char* unit = unitOf(name);
            if (unit != nullptr && (publisher || variant % 3 == 1))
                out += std::string(" [") + unit + "]";
            out += publisher ? "\r\n" : "\n";
            if (name == "MEAN_ELEMENT_THEORY" || (name == "OBJECT_ID" && variant % 4 == 2))
                out += "\n";
        }
        return out;
    }
    return out;
}

inline std::string documentEnd(Form form, Style style)
{
    switch (form) {
    case Form::kJson:
        return style == Style::kPublisherFields ? "]" : "\n]\n";
    case Form::kXml:
        return "</ndm>\n";
    default:
        return "";
    }
}

}  // namespace omm_convert
