// SPDX-License-Identifier: MIT
#include "omm_record.hpp"

#include "element_record.hpp"
#include "field_number.hpp"
#include "fixed_text.hpp"
#include "numbers.hpp"
#include "omm_csv.hpp"
#include "omm_date.hpp"
#include "omm_fields.hpp"
#include "omm_input.hpp"
#include "omm_json.hpp"
#include "omm_kvn.hpp"
#include "omm_number.hpp"
#include "omm_xml.hpp"
#include "power.hpp"

#include <cmath>
#include <cstring>

namespace {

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

OmmNumber requiredNumber(const OmmInput& input, const OmmFields& fields, OmmField field)
{
    return numberOf(input, required(input, fields, field), field);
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

// Whether a control byte (below 0x20, or 0x7F) stands among the eight
// bytes at `at`: each byte's top bit a mark, exactly (a byte below 0x20
// keeps it clear with its low seven bits plus 0x60, and a byte of 0x7F is
// a zero byte of the word's exclusive or with 0x7F, which keeps it clear
// with its low seven bits plus 0x7F; neither carries into the next byte).
bool eightHoldControl(const char* at)
{
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    const std::uint64_t eight = loadLittle(at);
    const std::uint64_t flipped = eight ^ kLow7;  // 0x7F bytes as zeros
    const std::uint64_t below = ~(((eight & kLow7) + kOnes * 0x60) | eight);
    return ((below | ~(((flipped & kLow7) + kLow7) | flipped)) & kHigh) != 0;
}

// Whether a control byte stands among the `length` bytes at `text`: eight
// at a time, the last eight overlapping those in front where eight or more
// are there, one at a time where fewer are.
bool holdsControl(const char* text, std::size_t length)
{
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 < length; at += 8)
            if (eightHoldControl(text + at))
                return true;
        return eightHoldControl(text + length - 8);
    }
    for (std::size_t at = 0; at < length; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// The name as the document holds it: no control byte (a line end among
// them) may stand in the header line.
void checkName(const OmmInput& input, const OmmValue& value)
{
    if (value.given && holdsControl(value.text.data(), value.length))
        failValue(input, kObjectName, value, "holds a control character");
}

// A record's values as scanned, each a number, a date or a word.
struct OmmCut {
    Word catalogId;
    Word elementSet;
    Word epochRevolution;
    OmmEpoch epoch;
    bool hasDrag;  // blank columns read as 0
    OmmNumber drag;
    OmmNumber inclination;
    OmmNumber raOfNode;
    OmmNumber eccentricity;
    std::int64_t eccentricityDigits;  // tenMillionthsOf, -1 where the number is none
    OmmNumber argumentPerigee;
    OmmNumber meanAnomaly;
    OmmNumber meanMotion;
};

// Every value of the record scanned, in the order of the report's lines:
// an OMM error where one is no value of its kind.
void cutOmmRecord(const OmmInput& input, const OmmFields& fields, OmmCut& cut)
{
    checkName(input, fields.values[kObjectName]);
    cut.catalogId = catalogIdOf(input, fields);
    cut.elementSet = elementSetOf(input, fields);
    const OmmValue& epoch = required(input, fields, kEpoch);
    cut.epoch = epochOf(epoch.text.data(), epoch.length);
    if (cut.epoch.year < 0)
        failValue(input, kEpoch, epoch, "is not a date");
    const OmmValue& drag = fields.values[kMeanMotionDot];
    cut.hasDrag = drag.given && holdsValue(drag);
    if (cut.hasDrag)
        cut.drag = numberOf(input, drag, kMeanMotionDot);
    cut.inclination = requiredNumber(input, fields, kInclination);
    cut.raOfNode = requiredNumber(input, fields, kRaOfAscNode);
    cut.eccentricity = requiredNumber(input, fields, kEccentricity);
    cut.eccentricityDigits = tenMillionthsOf(cut.eccentricity);
    cut.argumentPerigee = requiredNumber(input, fields, kArgOfPericenter);
    cut.meanAnomaly = requiredNumber(input, fields, kMeanAnomaly);
    cut.meanMotion = requiredNumber(input, fields, kMeanMotion);
    cut.epochRevolution = revolutionOf(input, fields);
}

// The eccentricity: where the number is k x 10^-7 for a whole k below
// 10^7, k x kEccentricityScale, the double columns 27-33 holding k give;
// otherwise the number's own.
double eccentricityOf(const OmmCut& cut)
{
    if (cut.eccentricityDigits < 0)
        return valueOf(cut.eccentricity);
    const auto digits = static_cast<double>(cut.eccentricityDigits);
    return (cut.eccentricity.negative ? -digits : digits) * kEccentricityScale;
}

// The eight digits of `fraction` (below 10^8) as characters, the first in
// the lowest byte: its two halves of four digits in the word's two 32-bit
// lanes, each split into pairs in 16-bit lanes, each pair into digits in
// bytes, all lanes at once. Exact: y x 5243 >> 19 is y / 100 for every y
// below 10^4 (and below 2^26, within its lane), z x 103 >> 10 is z / 10
// for every z below 100 (and below 2^14), both checked over every value.
std::uint64_t eightDigits(std::uint32_t fraction)
{
    std::uint64_t lanes = fraction / 10000 | std::uint64_t{fraction % 10000} << 32;
    std::uint64_t high = (lanes * 5243 >> 19) & 0x0000007F0000007FULL;
    lanes = high | (lanes - high * 100) << 16;
    high = (lanes * 103 >> 10) & 0x000F000F000F000FULL;
    lanes = high | (lanes - high * 10) << 8;
    return lanes + kOnes * '0';
}

// The epoch day as columns 21-32 hold it: the day in three places, blanks
// in front, and eight decimals ("  1.50000000", "287.20333880").
NumberText dayText(std::uint64_t dayUnits)
{
    NumberText text;  // only the first 12 characters are set
    const auto day = static_cast<std::uint32_t>(dayUnits / kDayUnits);  // 1 to 366
    storeLittle(text.chars.data() + 4,
                eightDigits(static_cast<std::uint32_t>(dayUnits % kDayUnits)));
    text.chars[3] = '.';
    text.chars[2] = static_cast<char>('0' + day % 10);
    text.chars[1] = day >= 10 ? static_cast<char>('0' + day / 10 % 10) : ' ';
    text.chars[0] = day >= 100 ? static_cast<char>('0' + day / 100) : ' ';
    text.length = 12;
    return text;
}

// The cut's values into the record, and its first three lines: the
// header and the identity lines, written before the sizes are derived.
void startReport(OutputFile& output, const OmmFields& fields, const OmmCut& cut,
                 ElementRecord& record)
{
    record.catalogId = cut.catalogId;
    record.elementSet = cut.elementSet;
    record.epochRevolution = cut.epochRevolution;
    record.eccentricity = eccentricityOf(cut);
    record.meanMotion = valueOf(cut.meanMotion);
    const OmmValue& name = fields.values[kObjectName];
    writeNameHeader(output, name.text.data(), name.given ? name.length : 0);
    writeIdentity(output, record);
}

// ------------------------------------------------------------ the report

// The plain way: every value a double, every text formatFixed's, each
// by its plain twin.
void reportOmmRecordPlain(OutputFile& output, const OmmInput& input, const OmmFields& fields)
{
    static OmmCut cut;
    static ElementRecord record;
    cutOmmRecord(input, fields, cut);
    startReport(output, fields, cut, record);
    record.epochYear = static_cast<double>(cut.epoch.year % 100);
    // The day's double is the one its columns' text gives.
    LineBuffer day{};
    const NumberText text = dayText(cut.epoch.dayUnits);
    std::memcpy(day.data(), text.chars.data(), text.length);
    record.epochDay = parseNumber(day, 0);
    record.drag = cut.hasDrag ? valueOf(cut.drag) : 0.0;
    record.inclination = valueOf(cut.inclination);
    record.raOfNode = valueOf(cut.raOfNode);
    record.argumentPerigee = valueOf(cut.argumentPerigee);
    record.meanAnomaly = valueOf(cut.meanAnomaly);
    deriveSizes(record, powerOneThirdPlain);
    writeElements(output, record, putFixedPlain);
}

// The text of a size, or of another number made from its value.
template <typename Format>
NumberText textOf(double value, const Format& format)
{
    NumberText text;  // only the first `length` characters are set
    const char* const end = putFixed(text.chars.data(), value, format.width, format.decimals);
    text.length = static_cast<std::size_t>(end - text.chars.data());
    return text;
}

// The report of a record the fast way has its values and texts of: the
// header and identity, then the sizes made and every text written.
void writeFastReport(OutputFile& output, const OmmValue& name, ElementRecord& record,
                     ElementTexts& texts)
{
    writeNameHeader(output, name.text.data(), name.given ? name.length : 0);
    writeIdentity(output, record);
    deriveSizes(record, powerOneThird);
    texts.semimajorAxis = textOf(record.semimajorAxis, kSizeFormat);
    texts.apogeeHeight = textOf(record.apogeeHeight, kSizeFormat);
    texts.perigeeHeight = textOf(record.perigeeHeight, kSizeFormat);
    writeElementTexts(output, texts, record.epochRevolution);
}

// A number field's usual number, its text in the report's `format`.
template <typename Format>
UsualNumber usualOf(const OmmValue& value, const Format& format)
{
    return usualNumber(value.text.data(), value.length, format.width, format.decimals);
}

// The fast way's conversions of a number of any spelling: a plain one by
// its usual number (usualNumber), any other by its scan. Each is false
// where the value is no number. Off the usual record's way (cold): that
// takes a value of its field's shape from its own characters at once.

// A number field's text into `text`.
template <typename Format>
__attribute__((cold, noinline)) bool spelledText(const OmmValue& value, const Format& format,
                                                 NumberText& text)
{
    const UsualNumber usual = usualOf(value, format);
    if (usual.text.length > 0) {
        text = usual.text;
        return true;
    }
    const OmmNumber number = scanOmmNumber(value.text.data(), value.length);
    if (number.isNumber)
        text = numberText(number, format.width, format.decimals, putFixed);
    return number.isNumber;
}

// The mean motion's text into `text` and its double into `motion`.
__attribute__((cold, noinline)) bool spelledMeanMotion(const OmmValue& value, NumberText& text,
                                                       double& motion)
{
    const UsualNumber usual = usualOf(value, kMeanMotionField);
    if (usual.text.length > 0) {
        text = usual.text;
        motion = valueOf(usual);
        return true;
    }
    const OmmNumber number = scanOmmNumber(value.text.data(), value.length);
    if (!number.isNumber)
        return false;
    text = numberText(number, kMeanMotionField.width, kMeanMotionField.decimals, putFixed);
    motion = valueOf(number);
    return true;
}

// The eccentricity's text into `text` and its double into `eccentricity`:
// k x kEccentricityScale where its value is k x 10^-7 for a whole k below
// 10^7, the double columns 27-33 holding k give; the number's own double
// where it is not.
__attribute__((cold, noinline)) bool spelledEccentricity(const OmmValue& value, NumberText& text,
                                                         double& eccentricity)
{
    const UsualNumber usual = usualOf(value, kEccentricityFormat);
    if (usual.text.length > 0) {
        text = usual.text;
        const std::uint64_t digits = digitsOf(usual);
        if (digits >= kPowersOfTen[usual.decimals]) {  // 1 or more
            eccentricity = valueOf(usual);
            return true;
        }
        // Below 1, of at most seven decimals: its digits filled to seven are k.
        const auto k = static_cast<double>(digits * kPowersOfTen[7 - usual.decimals]);
        eccentricity = (usual.negative ? -k : k) * kEccentricityScale;
        return true;
    }
    OmmCut cut{};
    cut.eccentricity = scanOmmNumber(value.text.data(), value.length);
    if (!cut.eccentricity.isNumber)
        return false;
    cut.eccentricityDigits = tenMillionthsOf(cut.eccentricity);
    eccentricity = eccentricityOf(cut);
    text = cut.eccentricityDigits >= 0 ? textOf(eccentricity, kEccentricityFormat)
                                       : numberText(cut.eccentricity, kEccentricityFormat.width,
                                                    kEccentricityFormat.decimals, putFixed);
    return true;
}

// A number field's text, an OMM error where the value is no number.
template <typename Format>
NumberText numberFieldText(const OmmInput& input, const OmmValue& value, OmmField field,
                           const Format& format)
{
    NumberText text;
    if (!spelledText(value, format, text))
        failValue(input, field, value, "is not a number");
    return text;
}

// The fast way: each number's text from its own digits where they are
// written as element sets write them (usualNumber), its double only where
// the sizes need one; the fast conversions for the rest. The same values
// are checked in the same order as on the plain way, so a record fails
// with the same message, and gives the same bytes where it does not.
void reportOmmRecordFast(OutputFile& output, const OmmInput& input, const OmmFields& fields)
{
    static ElementRecord record;
    ElementTexts texts;
    const OmmValue& name = fields.values[kObjectName];
    checkName(input, name);
    record.catalogId = catalogIdOf(input, fields);
    record.elementSet = elementSetOf(input, fields);
    const OmmValue& epochValue = required(input, fields, kEpoch);
    const OmmEpoch epoch = epochOf(epochValue.text.data(), epochValue.length);
    if (epoch.year < 0)
        failValue(input, kEpoch, epochValue, "is not a date");
    const auto year = static_cast<char>('0' + epoch.year % 100 / 10);
    texts.epochYear.chars[0] = year == '0' ? ' ' : year;  // as "%2d" writes it
    texts.epochYear.chars[1] = static_cast<char>('0' + epoch.year % 10);
    texts.epochYear.length = 2;
    texts.epochDay = dayText(epoch.dayUnits);
    const OmmValue& drag = fields.values[kMeanMotionDot];
    texts.drag = drag.given && holdsValue(drag)
                     ? numberFieldText(input, drag, kMeanMotionDot, kDragField)
                     : textOf(0.0, kDragField);  // blank columns read as 0
    texts.inclination = numberFieldText(input, required(input, fields, kInclination), kInclination,
                                        kInclinationField);
    texts.raOfNode =
        numberFieldText(input, required(input, fields, kRaOfAscNode), kRaOfAscNode, kRaOfNodeField);
    const OmmValue& eccentricity = required(input, fields, kEccentricity);
    if (!spelledEccentricity(eccentricity, texts.eccentricity, record.eccentricity))
        failValue(input, kEccentricity, eccentricity, "is not a number");
    texts.argumentPerigee = numberFieldText(input, required(input, fields, kArgOfPericenter),
                                            kArgOfPericenter, kArgumentPerigeeField);
    texts.meanAnomaly = numberFieldText(input, required(input, fields, kMeanAnomaly), kMeanAnomaly,
                                        kMeanAnomalyField);
    const OmmValue& meanMotion = required(input, fields, kMeanMotion);
    if (!spelledMeanMotion(meanMotion, texts.meanMotion, record.meanMotion))
        failValue(input, kMeanMotion, meanMotion, "is not a number");
    record.epochRevolution = revolutionOf(input, fields);

    writeFastReport(output, name, record, texts);
}

// ------------------------------------------------------------ the usual record
// Nearly every record of a catalog holds its values as element sets write
// their fields, or as publishers write the same numbers otherwise
// (".1845686", "51.64", "-1.6E-7"); the epoch in one of its forms; the
// counts as digits alone; the mean motion above zero and the
// eccentricity below 1. Such a record is converted and written at once,
// each text its value's own characters where the value has the field's
// shape, the other spellings by the fast way's conversions, kept out of
// the way (cold); any other record goes the fast way field by field,
// which says what is wrong.

// A number field's text, of the field's shape, into `text`.
template <typename Format>
bool fieldShaped(const OmmValue& value, const Format& format, NumberText& text)
{
    return value.given &&
           fieldShapedNumber(value.text.data(), value.length, format.width, format.decimals, text);
}

// A number field's text into `text`: the value's own characters where it
// has the field's shape, as nearly every catalog writes it, or
// spelledText's.
template <typename Format>
bool usualText(const OmmValue& value, const Format& format, NumberText& text)
{
    return fieldShaped(value, format, text) || (value.given && spelledText(value, format, text));
}

// The mean motion, above zero: its text and double.
bool meanMotionAtOnce(const OmmValue& value, NumberText& text, double& motion)
{
    if (fieldShaped(value, kMeanMotionField, text) && value.text[0] != '-') {
        // Exact: digits below 2^53 and 10^8 are doubles, and one operation
        // rounds once, to the double nearest the number, which parseNumber
        // gives.
        const std::uint64_t digits =
            fieldShapedDigits(value.text.data(), value.length, kMeanMotionField.decimals);
        motion = static_cast<double>(digits) / kExactPowersOfTen[kMeanMotionField.decimals];
        return digits > 0;
    }
    return value.given && spelledMeanMotion(value, text, motion) && motion > 0.0;
}

// The eccentricity, from 0 to below 1: its text and double.
bool eccentricityAtOnce(const OmmValue& value, NumberText& text, double& eccentricity)
{
    if (fieldShaped(value, kEccentricityFormat, text) && value.text[0] != '-') {
        // Its seven digits are k, as columns 27-33 hold them.
        const std::uint64_t k =
            fieldShapedDigits(value.text.data(), value.length, kEccentricityFormat.decimals);
        eccentricity = static_cast<double>(k) * kEccentricityScale;
        return k < kPowersOfTen[7];
    }
    return value.given && spelledEccentricity(value, text, eccentricity) &&
           !std::signbit(eccentricity) && eccentricity < 1.0;
}

// A count that may be missing: empty where it is; its digits, at most
// `kept` of them, where it is digits alone.
bool usualCount(const OmmValue& value, std::size_t kept, Word& word)
{
    word.length = 0;
    if (!value.given || value.length == 0)
        return true;
    word = wholeNumberOf(value.text.data(), value.length);
    if (word.length == 0 || value.text[0] == ' ')
        return false;  // blank, or what is wrong is said the other way
    word.length = word.length < kept ? word.length : kept;
    return true;
}

}  // namespace

bool reportUsualOmmRecord(OutputFile& output, const OmmFields& fields)
{
    if (!kDoubleEvaluation)
        return false;  // the doubles below are exact where one operation rounds once
    const OmmValue* const values = fields.values.data();
    static ElementRecord record;
    ElementTexts texts;
    const OmmValue& name = values[kObjectName];
    const OmmValue& catalog = values[kNoradCatId];
    const OmmValue& epochValue = values[kEpoch];
    if ((name.given && holdsControl(name.text.data(), name.length)) || !catalog.given ||
        !epochValue.given)
        return false;
    record.catalogId = wholeNumberOf(catalog.text.data(), catalog.length);
    if (record.catalogId.length == 0 || catalog.text[0] == ' ' ||
        !usualCount(values[kElementSetNo], 3, record.elementSet) ||
        !usualCount(values[kRevAtEpoch], kMostWholeDigits, record.epochRevolution))
        return false;
    if (record.catalogId.length < 5) {  // five digits, zeros in front, as columns 3-7 hold it
        const std::size_t zeros = 5 - record.catalogId.length;
        std::memmove(record.catalogId.chars.data() + zeros, record.catalogId.chars.data(), 5);
        std::memset(record.catalogId.chars.data(), '0', zeros);
        record.catalogId.length = 5;
    }
    const OmmEpoch epoch = epochOf(epochValue.text.data(), epochValue.length);
    const OmmValue& drag = values[kMeanMotionDot];
    if (epoch.year < 0 ||
        !meanMotionAtOnce(values[kMeanMotion], texts.meanMotion, record.meanMotion) ||
        !eccentricityAtOnce(values[kEccentricity], texts.eccentricity, record.eccentricity) ||
        !usualText(values[kInclination], kInclinationField, texts.inclination) ||
        !usualText(values[kRaOfAscNode], kRaOfNodeField, texts.raOfNode) ||
        !usualText(values[kArgOfPericenter], kArgumentPerigeeField, texts.argumentPerigee) ||
        !usualText(values[kMeanAnomaly], kMeanAnomalyField, texts.meanAnomaly) ||
        (drag.given && drag.length > 0 && !usualText(drag, kDragField, texts.drag)))
        return false;
    if (!drag.given || drag.length == 0)
        texts.drag = textOf(0.0, kDragField);  // blank columns read as 0
    const auto tens = static_cast<char>('0' + epoch.year % 100 / 10);
    texts.epochYear.chars[0] = tens == '0' ? ' ' : tens;  // as "%2d" writes it
    texts.epochYear.chars[1] = static_cast<char>('0' + epoch.year % 10);
    texts.epochYear.length = 2;
    texts.epochDay = dayText(epoch.dayUnits);

    writeFastReport(output, name, record, texts);
    return true;
}

namespace {

// The fast way's report of a record: the usual record at once, any other
// field by field.
void reportOmmRecordFastest(OutputFile& output, const OmmInput& input, const OmmFields& fields)
{
    if (!reportUsualOmmRecord(output, fields))
        reportOmmRecordFast(output, input, fields);
}

using ReportRecord = void (*)(OutputFile&, const OmmInput&, const OmmFields&);

// Every record a reader delivers, reported and counted.
template <typename Reading>
void reportEvery(OmmInput& input, Reading& reading, OutputFile& output, OmmFields& fields,
                 bool (*read)(OmmInput&, Reading&, OmmFields&), ReportRecord report)
{
    while (read(input, reading, fields)) {
        report(output, input, fields);
        ++input.record;
    }
}

// The fast ways of the reading and the report, or the plain ones alone.
struct OmmWays {
    bool (*readCsv)(OmmInput&, CsvReading&, OmmFields&);
    bool (*readJson)(OmmInput&, JsonReading&, OmmFields&);
    bool (*readXml)(OmmInput&, XmlReading&, OmmFields&);
    bool (*readKvn)(OmmInput&, KvnReading&, OmmFields&);
    ReportRecord report;
};
constexpr OmmWays kFastWays = {readCsvRecordFast, readJsonRecordFast, readXmlRecordFast,
                               readKvnRecordFast, reportOmmRecordFastest};
constexpr OmmWays kPlainWays = {readCsvRecord, readJsonRecord, readXmlRecord, readKvnRecord,
                                reportOmmRecordPlain};

void reportOmm(InputFile& file, OutputFile& output, InputForm form, const OmmWays& ways)
{
    const ReportRecord report = ways.report;
    static OmmFields fields;  // kept off the stack: 48 KiB
    static OmmInput input;
    startOmmInput(input, file);
    passDocumentStart(input);
    switch (form) {
    case InputForm::kCsv: {
        static CsvReading csv;
        startCsv(input, csv);
        reportEvery(input, csv, output, fields, ways.readCsv, report);
        break;
    }
    case InputForm::kJson: {
        static JsonReading json;
        startJson(input, json);
        reportEvery(input, json, output, fields, ways.readJson, report);
        break;
    }
    case InputForm::kXml: {
        static XmlReading xml;
        startXml(input, xml);
        reportEvery(input, xml, output, fields, ways.readXml, report);
        break;
    }
    case InputForm::kKvn: {
        static KvnReading kvn;
        startKvn(input, kvn);
        reportEvery(input, kvn, output, fields, ways.readKvn, report);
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
    reportOmm(input, output, form, kPlainWays);
}
