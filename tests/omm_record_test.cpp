// SPDX-License-Identifier: MIT
// What an OMM record's values give in the report, the form aside: CSV
// carries them here; each form's own spellings have their own tests.
#include "omm_csv.hpp"
#include "omm_documents.hpp"
#include "omm_fields.hpp"
#include "omm_record.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// VANGUARD 1's fields as python-sgp4's CSV sample holds them.
const std::vector<std::pair<std::string, std::string>> kVanguardFields = {
    {"OBJECT_NAME", "VANGUARD 1"},
    {"OBJECT_ID", "1958-002B"},
    {"EPOCH", "2020-10-13T04:52:48.472320"},
    {"MEAN_MOTION", "10.84869164"},
    {"ECCENTRICITY", ".1845686"},
    {"INCLINATION", "34.2443"},
    {"RA_OF_ASC_NODE", "225.5254"},
    {"ARG_OF_PERICENTER", "162.2516"},
    {"MEAN_ANOMALY", "205.2356"},
    {"EPHEMERIS_TYPE", "0"},
    {"CLASSIFICATION_TYPE", "U"},
    {"NORAD_CAT_ID", "5"},
    {"ELEMENT_SET_NO", "999"},
    {"REV_AT_EPOCH", "21814"},
    {"BSTAR", "-.22483E-4"},
    {"MEAN_MOTION_DOT", "-1.6E-7"},
    {"MEAN_MOTION_DDOT", "0"}};

// VANGUARD 1 as CSV with each change ("FIELD=value") made; "FIELD" alone
// leaves its column out.
std::string vanguardCsv(const std::vector<std::string>& changes)
{
    std::string header, row;
    for (const auto& [name, sample] : kVanguardFields) {
        std::string value = sample;
        bool leftOut = false;
        for (const std::string& change : changes) {
            const std::size_t equals = change.find('=');
            if (change.substr(0, equals) == name) {
                leftOut = equals == std::string::npos;
                value = leftOut ? "" : change.substr(equals + 1);
            }
        }
        if (leftOut)
            continue;
        header += "," + name;
        row += "," + value;
    }
    return header.substr(1) + "\r\n" + row.substr(1) + "\r\n";
}

struct ValueCase {
    std::vector<std::string> changes;
    std::vector<std::string> report;  // the lines that change
};

// The catalog number as columns 3-7 hold it, five digits with zeros in
// front; the longer numbers of today's catalog whole.
TEST(ReportOmmRecords, WritesTheCatalogNumberAsItsColumnsWouldHoldIt)
{
    const ValueCase cases[] = {
        {{"NORAD_CAT_ID=5"}, {"Catalog id 00005"}},
        {{"NORAD_CAT_ID=00005"}, {"Catalog id 00005"}},
        {{"NORAD_CAT_ID=0"}, {"Catalog id 00000"}},
        {{"NORAD_CAT_ID=25544"}, {"Catalog id 25544"}},
        {{"NORAD_CAT_ID=99999"}, {"Catalog id 99999"}},
        {{"NORAD_CAT_ID=100123"}, {"Catalog id 100123"}},
        {{"NORAD_CAT_ID=799501299"}, {"Catalog id 799501299"}},
        {{"NORAD_CAT_ID=000000100123"}, {"Catalog id 100123"}},
        {{"NORAD_CAT_ID= 42 "}, {"Catalog id 00042"}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.changes[0]);
        EXPECT_EQ(reportOfDocument(vanguardCsv(c.changes)), vanguardBlock(c.report));
    }
}

// The element set number as columns 65-68 hold it, cut to three; the
// revolution number right-aligned in five, longer ones whole; blank
// columns where either is missing or empty, and a drag of 0.
TEST(ReportOmmRecords, WritesTheCountsAsTheirColumnsWouldHoldThem)
{
    const ValueCase cases[] = {
        {{"ELEMENT_SET_NO=999"}, {"Element set 999"}},
        {{"ELEMENT_SET_NO=42"}, {"Element set  42"}},
        {{"ELEMENT_SET_NO=7"}, {"Element set   7"}},
        {{"ELEMENT_SET_NO=1234"}, {"Element set 123"}},
        {{"ELEMENT_SET_NO=0042"}, {"Element set  42"}},
        {{"ELEMENT_SET_NO="}, {"Element set    "}},
        {{"ELEMENT_SET_NO=  "}, {"Element set    "}},
        {{"ELEMENT_SET_NO"}, {"Element set    "}},
        {{"REV_AT_EPOCH=4217"}, {"Epoch Revolution:  4217"}},
        {{"REV_AT_EPOCH=0"}, {"Epoch Revolution:     0"}},
        {{"REV_AT_EPOCH=123456"}, {"Epoch Revolution: 123456"}},
        {{"REV_AT_EPOCH="}, {"Epoch Revolution:      "}},
        {{"REV_AT_EPOCH"}, {"Epoch Revolution:      "}},
        {{"MEAN_MOTION_DOT="}, {"Drag: 0.00000000 revs/day/day"}},
        {{"MEAN_MOTION_DOT"}, {"Drag: 0.00000000 revs/day/day"}},
        {{"MEAN_MOTION_DOT=-0"}, {"Drag: -0.00000000 revs/day/day"}},
        {{"MEAN_MOTION_DOT=0.000123456789"}, {"Drag: 0.00012346 revs/day/day"}},
        {{"MEAN_MOTION_DOT=123.5"}, {"Drag: 123.50000000 revs/day/day"}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.changes[0]);
        EXPECT_EQ(reportOfDocument(vanguardCsv(c.changes)), vanguardBlock(c.report));
    }
}

// The epoch as element line 1 holds it, in every form it is written in;
// a rounding up to the next day's .00000000 lands on the next day.
TEST(ReportOmmRecords, WritesTheEpochAsElementLine1WouldHoldIt)
{
    const ValueCase cases[] = {
        {{"EPOCH=2020-287T04:52:48.472320"}, {}},
        {{"EPOCH=2020-10-13T04:52:48.472320Z"}, {}},
        {{"EPOCH=2020-10-13T04:52:48.47232"}, {}},
        {{"EPOCH=2020-10-13T04:52:48"}, {"Epoch Day: 287.20333333"}},
        {{"EPOCH=2020-10-13T04:52:48.4723205"}, {}},  // rounds to the same eight decimals
        {{"EPOCH=2020-10-13T23:59:59.9996"}, {"Epoch Day: 288.00000000"}},
        {{"EPOCH=2019-12-31T23:59:59.9996"}, {"Epoch Year: 20", "Epoch Day:   1.00000000"}},
        {{"EPOCH=2000-01-01T12:00:00"}, {"Epoch Year:  0", "Epoch Day:   1.50000000"}},
        {{"EPOCH=2007-01-09T00:00:00"}, {"Epoch Year:  7", "Epoch Day:   9.00000000"}},
        {{"EPOCH=1957-10-04T19:28:34"}, {"Epoch Year: 57", "Epoch Day: 277.81150463"}},
        {{"EPOCH=2024-366T00:00:00"}, {"Epoch Year: 24", "Epoch Day: 366.00000000"}},
        {{"EPOCH=2056-12-31T23:59:59.9999Z"}, {"Epoch Year: 57", "Epoch Day:   1.00000000"}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.changes[0]);
        EXPECT_EQ(reportOfDocument(vanguardCsv(c.changes)), vanguardBlock(c.report));
    }
}

// Every spelling of the same number gives the same double: the same lines,
// the sizes too. An eccentricity of seven digits or fewer is the one its
// columns give.
TEST(ReportOmmRecords, ReadsEverySpellingOfANumberAsItsValue)
{
    const ValueCase cases[] = {
        {{"ECCENTRICITY=0.1845686"}, {}},
        {{"ECCENTRICITY=0.18456860"}, {}},
        {{"ECCENTRICITY=+.1845686"}, {}},
        {{"ECCENTRICITY=1.845686E-1"}, {}},
        {{"ECCENTRICITY=1845686e-7"}, {}},
        {{"MEAN_MOTION=1.084869164E+1"}, {}},
        {{"MEAN_MOTION=10.848691640000"}, {}},
        {{"MEAN_MOTION=+10.84869164"}, {}},
        {{"INCLINATION=34.24430", "RA_OF_ASC_NODE=2.255254e2", "ARG_OF_PERICENTER=162.2516"}, {}},
        {{"MEAN_ANOMALY=205.23560000000000000000000000000000000000000000000000000000000001"}, {}},
        {{"MEAN_MOTION_DOT=-.00000016"}, {}},
        {{"MEAN_MOTION_DOT=-0.00000016"}, {}},
        // The report rounds the double: 34.24435 lies a hair above it, 34.24445 below.
        {{"INCLINATION=34.24435"}, {"Inclination:  34.2443 degrees"}},
        {{"INCLINATION=34.24445"}, {"Inclination:  34.2445 degrees"}},
        {{"INCLINATION=-0.00001"}, {"Inclination:  -0.0000 degrees"}},
        {{"RA_OF_ASC_NODE=1e17"}, {"RA of Node: 100000000000000000 degrees"}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.changes[0]);
        EXPECT_EQ(reportOfDocument(vanguardCsv(c.changes)), vanguardBlock(c.report));
    }
}

// The name as the document holds it, however long, with no padding.
TEST(ReportOmmRecords, WritesTheNameWhole)
{
    const std::string longName(3000, 'N');
    const ValueCase cases[] = {
        {{"OBJECT_NAME="}, {"Satellite: "}},
        {{"OBJECT_NAME"}, {"Satellite: "}},
        {{"OBJECT_NAME=ISS (ZARYA)"}, {"Satellite: ISS (ZARYA)"}},
        {{"OBJECT_NAME= padded  "}, {"Satellite:  padded  "}},
        {{"OBJECT_NAME=\xe3\x81\xbf\xe3\x81\xa1\xe3\x81\xb3\xe3\x81\x8d"},
         {"Satellite: \xe3\x81\xbf\xe3\x81\xa1\xe3\x81\xb3\xe3\x81\x8d"}},
        {{"OBJECT_NAME=100% %s %n"}, {"Satellite: 100% %s %n"}},
        {{"OBJECT_NAME=" + longName}, {"Satellite: " + longName}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.changes[0].substr(0, 40));
        EXPECT_EQ(reportOfDocument(vanguardCsv(c.changes)), vanguardBlock(c.report));
    }
}

// Records in input order, every one whole, across the output's blocks.
TEST(ReportOmmRecords, WritesEveryRecordInInputOrder)
{
    const std::string document = vanguardCsv({});
    const std::string row = document.substr(document.find("\r\n") + 2);
    std::string many = document;
    std::string expected = vanguardBlock();
    for (int i = 1; i < 5000; ++i) {  // about 2.2 MB of report
        const std::string number = std::to_string(i + 100000);
        std::string numbered = row;
        numbered.replace(numbered.find(",U,5,") + 3, 1, number);
        many += numbered;
        expected += vanguardBlock({"Catalog id " + number});
    }
    EXPECT_EQ(reportOfDocument(many), expected);
}

// What the usual record's way makes of the CSV document's one record:
// false where it leaves the record to the fast way field by field, having
// written nothing; the report where it takes it.
bool usualReport(const std::string& document, std::string& report)
{
    MemoryInput memory(document);
    MemoryOutput written;
    static OmmFields fields;  // 48 KiB
    static CsvReading csv;
    OmmInput input;
    startOmmInput(input, *memory.input);
    startCsv(input, csv);
    EXPECT_TRUE(readCsvRecord(input, csv, fields));
    const bool usual = reportUsualOmmRecord(*written.output, fields);
    report = written.content();
    return usual;
}

// The usual record's way takes a record as publishers write it, the
// sample's own spellings too (".1845686", "-1.6E-7"), and as element sets
// write it, with the plain way's bytes; what it leaves, it leaves whole:
// an eccentricity of 1 or more or below 0, a mean motion not above zero,
// and what the field by field way says is wrong.
TEST(ReportUsualOmmRecord, TakesThePublishersSpellingsAndLeavesTheRest)
{
    const struct {
        std::vector<std::string> changes;
        bool usual;
    } cases[] = {
        {{}, true},
        {{"ECCENTRICITY=0.1845686", "MEAN_MOTION_DOT=-0.00000016"}, true},
        {{"INCLINATION=34.24", "RA_OF_ASC_NODE=225", "MEAN_ANOMALY=205."}, true},
        {{"MEAN_MOTION=10.8486916", "ECCENTRICITY=.18"}, true},
        {{"ECCENTRICITY=0", "MEAN_MOTION_DOT=0"}, true},
        {{"ARG_OF_PERICENTER=+162.2516", "MEAN_ANOMALY=2.052356E2"}, true},
        {{"INCLINATION=34.24435"}, true},  // more decimals: the double's text
        {{"ELEMENT_SET_NO", "REV_AT_EPOCH", "MEAN_MOTION_DOT"}, true},
        {{"NORAD_CAT_ID=799501299", "REV_AT_EPOCH=1234567"}, true},
        {{"ECCENTRICITY=.18456860", "MEAN_MOTION=+10.84869164"}, true},
        {{"ECCENTRICITY=1.845686E-1", "MEAN_MOTION=1.084869164E+1"}, true},
        {{"ECCENTRICITY=1.8456861E-1"}, true},  // no k x 10^-7: its own double
        {{"ECCENTRICITY=1"}, false},
        {{"ECCENTRICITY=1.0000000"}, false},
        {{"ECCENTRICITY=-0.1845686"}, false},
        {{"MEAN_MOTION=0.00000000"}, false},
        {{"ECCENTRICITY=-.1"}, false},
        {{"ECCENTRICITY=-0"}, false},
        {{"MEAN_MOTION=-10.84869164"}, false},
        {{"MEAN_MOTION=1E-400"}, false},  // zero as a double
        {{"MEAN_MOTION=0.0"}, false},     // stops the run, the other way
        {{"EPOCH=2020-287T04:52:48.472320", "MEAN_MOTION=10.84869164"}, true},
        {{"EPOCH=2020-10-13T04:52:48.47232Z"}, true},
        {{"EPOCH=2020-10-13T04:52:60"}, false},
        {{"NORAD_CAT_ID=+5"}, false},
        {{"OBJECT_NAME=VANGUARD\t1"}, false},
        {{"INCLINATION=34.2443x"}, false},
        {{"MEAN_MOTION_DOT=--1"}, false},
        {{"MEAN_ANOMALY"}, false},
        {{"INCLINATION="}, false},
    };
    for (const auto& c : cases) {
        const std::string document = vanguardCsv(c.changes);
        SCOPED_TRACE(document);
        std::string report;
        ASSERT_EQ(usualReport(document, report), c.usual);
        if (!c.usual) {
            EXPECT_EQ(report, "");
            continue;
        }
        MemoryInput memory(document);
        MemoryOutput plain;
        reportOmmRecordsPlain(*memory.input, *plain.output, InputForm::kCsv);
        EXPECT_EQ(report, plain.content());
    }
}

}  // namespace

namespace {

// Every field by its name exactly, and nothing else by a name near it.
TEST(OmmFieldNamed, FindsEachFieldByItsNameAlone)
{
    for (std::size_t field = 0; field < kOmmFieldCount; ++field) {
        const std::string name = kOmmFieldNames[field];
        EXPECT_EQ(ommFieldNamed(name.data(), name.size()), static_cast<OmmField>(field)) << name;
        std::string near = name;
        near.back() = near.back() == 'X' ? 'Y' : 'X';
        EXPECT_EQ(ommFieldNamed(near.data(), near.size()), kOtherField) << near;
        // The middle byte: the one the words compared at the front and
        // at the back of a name of 17 bytes both leave out.
        std::string middle = name;
        middle[name.size() / 2] = '#';
        EXPECT_EQ(ommFieldNamed(middle.data(), middle.size()), kOtherField) << middle;
        EXPECT_EQ(ommFieldNamed(name.data(), name.size() - 1), kOtherField) << name;
        const std::string lower =
            std::string(1, static_cast<char>(name[0] | 0x20)) + name.substr(1);
        EXPECT_EQ(ommFieldNamed(lower.data(), lower.size()), kOtherField) << lower;
    }
    for (const char* other : {"", "E", "EPOCHS", "MEAN_MOTION_DDOT", "BSTAR", "OBJECT_ID"})
        EXPECT_EQ(ommFieldNamed(other, std::strlen(other)), kOtherField) << other;
}

}  // namespace
