// SPDX-License-Identifier: MIT
#include "omm_record.hpp"

#include "element_record.hpp"
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "omm_csv.hpp"
#include "omm_date.hpp"
#include "omm_fields.hpp"
#include "omm_input.hpp"
#include "omm_json.hpp"
#include "omm_kvn.hpp"
#include "omm_number.hpp"
#include "omm_xml.hpp"
#include "power.hpp"

#include <cstring>

namespace {

// The conversions of a record's sizes and numbers, as on the three-line
// way: the fast ways, or the plain twins alone.
struct Conversions {
    double (*power)(double);
    PutFixed putFixed;
};
constexpr Conversions kFastWays = {powerOneThird, putFixed};
constexpr Conversions kPlainTwins = {powerOneThirdPlain, putFixedPlain};

// ------------------------------------------------------------ the values
// Each field's value as the report takes it, or the OMM error that says
// why it cannot.

const char* nameOf(OmmField field) { return kOmmFieldNames[field]; }

[[noreturn]] void failValue(const OmmInput& input, OmmField field, const OmmValue& value,
                            const char* what)
{
    failOmmField(input, value.line, nameOf(field), value.text.data(), value.length, what);
}

// Whether a field the report can do without is given a value: a missing
// one and an empty or blank one are the same.
bool holdsValue(const OmmValue& value)
{
    for (std::size_t i = 0; i < value.length; ++i) {
        const char c = value.text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return true;
    }
    return false;
}

const OmmValue& required(const OmmInput& input, const OmmFields& fields, OmmField field)
{
    const OmmValue& value = fields.values[field];
    if (!value.given)
        failOmmField(input, fields.endLine, nameOf(field), nullptr, 0, "missing");
    return value;
}

OmmNumber numberOf(const OmmInput& input, const OmmValue& value, OmmField field)
{
    const OmmNumber number = scanOmmNumber(value.text.data(), value.length);
    if (!number.isNumber)
        failValue(input, field, value, "is not a number");
    return number;
}

double requiredNumber(const OmmInput& input, const OmmFields& fields, OmmField field)
{
    return valueOf(numberOf(input, required(input, fields, field), field));
}

Word wholeNumber(const OmmInput& input, const OmmValue& value, OmmField field)
{
    const Word word = wholeNumberOf(value.text.data(), value.length);
    if (word.length == 0)
        failValue(input, field, value, "is not a whole number of at most 15 digits");
    return word;
}

// The catalog number as columns 3-7 hold it: five digits, zeros in front;
// more where it has more.
Word catalogIdOf(const OmmInput& input, const OmmFields& fields)
{
    const Word digits = wholeNumber(input, required(input, fields, kNoradCatId), kNoradCatId);
    if (digits.length >= 5)
        return digits;
    Word word{};
    word.length = 5;
    std::memset(word.chars.data(), '0', 5 - digits.length);
    std::memcpy(word.chars.data() + 5 - digits.length, digits.chars.data(), digits.length);
    return word;
}

// The element set number as columns 65-68 hold it and element line 1's
// cut takes it: its first three digits (42 gives 42, 1234 gives 123).
Word elementSetOf(const OmmInput& input, const OmmFields& fields)
{
    const OmmValue& value = fields.values[kElementSetNo];
    if (!value.given || !holdsValue(value))
        return Word{};  // blank columns: an empty element set
    Word word = wholeNumber(input, value, kElementSetNo);
    word.length = word.length < 3 ? word.length : 3;
    return word;
}

// The revolution number as it stands: the report right-aligns it in five.
Word revolutionOf(const OmmInput& input, const OmmFields& fields)
{
    const OmmValue& value = fields.values[kRevAtEpoch];
    if (!value.given || !holdsValue(value))
        return Word{};  // blank columns
    return wholeNumber(input, value, kRevAtEpoch);
}

// The epoch day as columns 21-32 hold it: the day in three places, blanks
// in front, and eight decimals ("  1.50000000", "287.20333880").
NumberText dayText(std::uint64_t dayUnits)
{
    NumberText text{};
    std::uint64_t day = dayUnits / kDayUnits;
    std::uint64_t fraction = dayUnits % kDayUnits;
    for (int place = 11; place > 3; --place, fraction /= 10)
        text.chars[static_cast<std::size_t>(place)] = static_cast<char>('0' + fraction % 10);
    text.chars[3] = '.';
    for (int place = 2; place >= 0; --place, day /= 10)
        text.chars[static_cast<std::size_t>(place)] =
            place < 2 && day == 0 ? ' ' : static_cast<char>('0' + day % 10);
    text.length = 12;
    return text;
}

// The name as the document holds it: no control byte (a line end among
// them) may stand in the header line.
void checkName(const OmmInput& input, const OmmValue& value)
{
    for (std::size_t i = 0; i < value.length; ++i) {
        const auto c = static_cast<unsigned char>(value.text[i]);
        if (c < 0x20 || c == 0x7F)
            failValue(input, kObjectName, value, "holds a control character");
    }
}

// Every value of the record, converted: an OMM error where one cannot be.
void cutOmmRecord(const OmmInput& input, const OmmFields& fields, ElementRecord& record)
{
    checkName(input, fields.values[kObjectName]);
    record.catalogId = catalogIdOf(input, fields);
    record.elementSet = elementSetOf(input, fields);

    const OmmValue& epochValue = required(input, fields, kEpoch);
    const OmmEpoch epoch = epochOf(epochValue.text.data(), epochValue.length);
    if (epoch.year < 0)
        failValue(input, kEpoch, epochValue, "is not a date");
    record.epochYear = static_cast<double>(epoch.year % 100);
    // The day's double is the one its columns' text gives.
    LineBuffer day{};
    const NumberText text = dayText(epoch.dayUnits);
    std::memcpy(day.data(), text.chars.data(), text.length);
    record.epochDay = parseNumber(day, 0);

    const OmmValue& drag = fields.values[kMeanMotionDot];
    record.drag = drag.given && holdsValue(drag) ? valueOf(numberOf(input, drag, kMeanMotionDot))
                                                 : 0.0;  // blank columns read as 0
    record.inclination = requiredNumber(input, fields, kInclination);
    record.raOfNode = requiredNumber(input, fields, kRaOfAscNode);
    const OmmNumber eccentricity =
        numberOf(input, required(input, fields, kEccentricity), kEccentricity);
    const std::int64_t k = tenMillionthsOf(eccentricity);
    if (k >= 0) {  // what columns 27-33 holding k give
        const double digits = static_cast<double>(k);
        record.eccentricity = (eccentricity.negative ? -digits : digits) * kEccentricityScale;
    } else {
        record.eccentricity = valueOf(eccentricity);
    }
    record.argumentPerigee = requiredNumber(input, fields, kArgOfPericenter);
    record.meanAnomaly = requiredNumber(input, fields, kMeanAnomaly);
    record.meanMotion = requiredNumber(input, fields, kMeanMotion);
    record.epochRevolution = revolutionOf(input, fields);
}

// ------------------------------------------------------------ the report

void reportOmmRecord(OutputFile& output, const OmmInput& input, const OmmFields& fields,
                     const Conversions& ways)
{
    static ElementRecord record;
    cutOmmRecord(input, fields, record);
    const OmmValue& name = fields.values[kObjectName];
    writeNameHeader(output, name.text.data(), name.given ? name.length : 0);
    writeIdentity(output, record);
    deriveSizes(record, ways.power);
    writeElements(output, record, ways.putFixed);
}

// Every record a reader delivers, reported and counted.
template <typename Reading>
void reportEvery(OmmInput& input, Reading& reading, OutputFile& output, OmmFields& fields,
                 bool (*read)(OmmInput&, Reading&, OmmFields&), const Conversions& ways)
{
    while (read(input, reading, fields)) {
        reportOmmRecord(output, input, fields, ways);
        ++input.record;
    }
}

void reportOmm(InputFile& file, OutputFile& output, InputForm form, const Conversions& ways)
{
    static OmmFields fields;  // kept off the stack: 48 KiB
    static OmmInput input;
    startOmmInput(input, file);
    passDocumentStart(input);
    switch (form) {
    case InputForm::kCsv: {
        static CsvReading csv;
        startCsv(input, csv);
        reportEvery(input, csv, output, fields, readCsvRecord, ways);
        break;
    }
    case InputForm::kJson: {
        static JsonReading json;
        startJson(input, json);
        reportEvery(input, json, output, fields, readJsonRecord, ways);
        break;
    }
    case InputForm::kXml: {
        static XmlReading xml;
        startXml(input, xml);
        reportEvery(input, xml, output, fields, readXmlRecord, ways);
        break;
    }
    case InputForm::kKvn: {
        static KvnReading kvn;
        startKvn(input, kvn);
        reportEvery(input, kvn, output, fields, readKvnRecord, ways);
        break;
    }
    case InputForm::kThreeLine:
        break;  // not OMM: never handed here
    }
    takeBytes(file, static_cast<std::size_t>(input.next - input.shown));
}

}  // namespace

void reportOmmRecords(InputFile& input, OutputFile& output, InputForm form)
{
    reportOmm(input, output, form, kFastWays);
}

void reportOmmRecordsPlain(InputFile& input, OutputFile& output, InputForm form)
{
    reportOmm(input, output, form, kPlainTwins);
}
