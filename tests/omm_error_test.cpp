// SPDX-License-Identifier: MIT
// OMM documents that cannot be reported, run through the built program as
// a user runs it: one message on standard error that names the record,
// its line, the field and what is wrong, exit status 4, and the report of
// every record in front of it whole, nothing of the failing one.
#include "omm_vanguard.hpp"
#include "program_run.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks what the built program does with damaged OMM documents in the CSV, JSON, XML and KVN
// forms. Each document is put together from a good text by changing one place in it, often behind
// an untouched record, so that the line, the record number and the blocks kept can be told in
// advance. The tests pass tables of such cases to expectErrors, which writes, runs and compares
// them one by one. The fixture lends them a fresh directory and the golden block of one record.
// The last test runs the program itself, since its failure has another exit status and leaves part
// of a record in the report.
const std::string kGolden = ORBSUM_GOLDEN;

class OmmError : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orbsum-omm-XXXXXX";
        // A failed ASSERT leaves SetUp at once: dir stays empty and GoogleTest skips the test's
        // body, but TearDown still runs.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // One record's whole block, blank line at its end included, so the report of n good
        // records is this text n times over.
        block = contentOf(kGolden + "/vanguard-1.rpt");
    }
    // Runs after a failed test too, and takes the document and the report in the directory with
    // it. The quotes keep the path one word for the shell.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string dir, block;
};

// A document, the message it gives and how many of VANGUARD 1's blocks
// the report keeps in front of it.
struct ErrorCase {
    std::string document;
    // All of standard error, compared byte for byte: the program ends the message without a line
    // end, so none belongs here.
    std::string message;
    // The number of good records in front of the broken one, thus one less than the record number
    // in the message. With 0 the report must exist as an empty text.
    int blocksKept;
};

// Runs the program once for each case and compares status, both output streams and the report. The
// expectations do not stop the loop, so one run of the test shows every case that fails.
void expectErrors(const std::string& dir, const std::string& block,
                  const std::vector<ErrorCase>& cases)
{
    // All cases of a test share these two paths. A report left by the case before would differ
    // from what is expected, so the program has to replace it and not add to it.
    const std::string input = dir + "/document";
    const std::string output = dir + "/report.rpt";
    for (const ErrorCase& c : cases) {
        // The messages differ from case to case, which makes them fit to name the failing one in
        // the test's output.
        SCOPED_TRACE(c.message);
        writeFile(input, c.document);
        // Fetched anew for each case, because the two paths are appended to it; a command kept
        // over the loop would grow by two arguments each time.
        std::vector<std::string> command = programCommand();
        command.insert(command.end(), {input, output});
        const Outcome outcome = run(command, dir);
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.message);
        // Built from whole blocks only, so a single line written of the failing record makes the
        // comparison fail.
        std::string kept;
        for (int i = 0; i < c.blocksKept; ++i)
            kept += block;
        EXPECT_EQ(contentOf(output), kept);
    }
}

// Here the document's structure is sound and one field's value is not. The message then names the
// field and quotes the value, and the kinds of value differ in what they take: numbers, whole
// numbers of at most 15 digits, dates, and text without control characters.
TEST_F(OmmError, ReportsWhatIsWrongWithAValue)
{
    const std::string csv = kCsvHeader + "\r\n" + kCsvRow + "\r\n";
    // Gives the good row with one value exchanged. Short values are passed with their commas, as
    // in ",5,", so that the match is the whole field and not a digit 5 inside another number.
    const auto row = [](const std::string& from, const std::string& to) {
        return with(kCsvRow, from, to) + "\r\n";
    };
    const std::vector<ErrorCase> cases = {
        {csv + row("10.84869164", "13.8x"),
         "OMM error: record 2 (line 3): MEAN_MOTION: \"13.8x\" is not a number", 1},
        {csv + row("10.84869164", ""),
         "OMM error: record 2 (line 3): MEAN_MOTION: \"\" is not a number", 1},
        {csv + row(".1845686", "0.18 45686"),
         "OMM error: record 2 (line 3): ECCENTRICITY: \"0.18 45686\" is not a number", 1},
        {csv + row("34.2443", "inf"),
         "OMM error: record 2 (line 3): INCLINATION: \"inf\" is not a number", 1},
        {csv + row(",5,", ",-5,"),
         "OMM error: record 2 (line 3): NORAD_CAT_ID: \"-5\" is not a whole number of at most 15 "
         "digits",
         1},
        {csv + row(",5,", ",A0056,"),
         "OMM error: record 2 (line 3): NORAD_CAT_ID: \"A0056\" is not a whole number of at most "
         "15 "
         "digits",
         1},
        {csv + row(",5,", ",1234567890123456,"),
         "OMM error: record 2 (line 3): NORAD_CAT_ID: \"1234567890123456\" is not a whole number "
         "of at "
         "most 15 digits",
         1},
        {csv + row(",999,", ",9.5,"),
         "OMM error: record 2 (line 3): ELEMENT_SET_NO: \"9.5\" is not a whole number of at most "
         "15 "
         "digits",
         1},
        {csv + row("21814", "2e4"),
         "OMM error: record 2 (line 3): REV_AT_EPOCH: \"2e4\" is not a whole number of at most 15 "
         "digits",
         1},
        {csv + row("-1.6E-7", "x"),
         "OMM error: record 2 (line 3): MEAN_MOTION_DOT: \"x\" is not a number", 1},
        {csv + row("2020-10-13T04:52:48.472320", "2020-10-13T23:59:60.5"),
         "OMM error: record 2 (line 3): EPOCH: \"2020-10-13T23:59:60.5\" is not a date", 1},
        {csv + row("2020-10-13T04:52:48.472320", "2023-02-29T00:00:00"),
         "OMM error: record 2 (line 3): EPOCH: \"2023-02-29T00:00:00\" is not a date", 1},
        {csv + row("VANGUARD 1", "\"VAN\tGUARD\r\n1\""),
         "OMM error: record 2 (line 3): OBJECT_NAME: \"VAN\\x09GUARD\\x0D\\x0A1\" holds a control "
         "character",
         1},
        {csv + row("10.84869164", std::string(100, '9') + "x"),
         "OMM error: record 2 (line 3): MEAN_MOTION: \"" + std::string(64, '9') +
             "...\" is not a number",
         1},
        {csv + row("10.84869164", std::string(5000, '1')),
         "OMM error: record 2 (line 3): MEAN_MOTION: longer than 4096 bytes", 1},
        {csv + csv.substr(csv.find('\n') + 1) + row(".1845686", ""),
         "OMM error: record 3 (line 4): ECCENTRICITY: \"\" is not a number", 2},
    };
    expectErrors(dir, block, cases);
}

// A missing field shows only once the record has ended, so the line reported can lie far behind
// the record's start.
TEST_F(OmmError, ReportsAFieldTheReportNeedsMissing)
{
    // The column goes from the header and from the row alike. Taken from one of them only, the row
    // would fail earlier, for its count of fields.
    const std::string csvWithout =
        with(kCsvHeader, ",ECCENTRICITY", "") + "\n" + with(kCsvRow, ",.1845686", "") + "\n";
    const std::string kvnWithout =
        kKvnMessage + with(kKvnMessage, "EPOCH = 2020-10-13T04:52:48.472320\n", "");
    const std::vector<ErrorCase> cases = {
        {csvWithout, "OMM error: record 1 (line 2): ECCENTRICITY: missing", 0},
        {"[" + kJsonNumbers + "," + with(kJsonNumbers, "\"NORAD_CAT_ID\":5,", "") + "]",
         "OMM error: record 2 (line 1): NORAD_CAT_ID: missing", 1},
        {"[" + kJsonNumbers + ",\n{}\n]", "OMM error: record 2 (line 2): NORAD_CAT_ID: missing", 1},
        {"[" + kJsonNumbers + ",\n" + with(kJsonNumbers, "10.84869164", "null") + "]",
         "OMM error: record 2 (line 2): MEAN_MOTION: missing", 1},
        {ommOf(kXmlSegment + "\n<segment>\n<data>\n</data>\n</segment>"),
         "OMM error: record 2 (line 5): NORAD_CAT_ID: missing", 1},
        {ommOf(kXmlSegment + with(kXmlSegment, "<MEAN_ANOMALY>205.2356</MEAN_ANOMALY>", "")),
         "OMM error: record 2 (line 1): MEAN_ANOMALY: missing", 1},
        {kvnWithout, "OMM error: record 2 (line 53): EPOCH: missing", 1},
    };
    expectErrors(dir, block, cases);
}

// Faults of the rows and quotes themselves, found before a value is looked at: these messages name
// no field, except for the column named twice.
TEST_F(OmmError, ReportsABrokenCsvDocument)
{
    const std::string csv = kCsvHeader + "\r\n" + kCsvRow + "\r\n";
    const std::vector<ErrorCase> cases = {
        {csv + with(kCsvRow, ",U,", ",") + "\r\n",
         "OMM error: record 2 (line 3): a row of 16 fields; the header has 17", 1},
        {csv + kCsvRow + ",extra\r\n",
         "OMM error: record 2 (line 3): a row of 18 fields; the header has 17", 1},
        {csv + "   \r\n", "OMM error: record 2 (line 3): a row of 1 fields; the header has 17", 1},
        {csv + with(kCsvRow, "VANGUARD 1", "VAN\"GUARD") + "\n",
         "OMM error: record 2 (line 3): a quote inside a field that does not begin with one", 1},
        {csv + with(kCsvRow, "VANGUARD 1", "\"VANGUARD\" 1") + "\n",
         "OMM error: record 2 (line 3): a character behind a field's closing quote", 1},
        {csv + with(kCsvRow, "VANGUARD 1", "\"VANGUARD\n1\n"),
         "OMM error: record 2 (line 3): the text ends inside a quoted field", 1},
        {csv + kCsvRow.substr(0, 40) + "\x1a" + kCsvRow.substr(40) + "\r\n",
         "OMM error: record 2 (line 3): a row of 3 fields; the header has 17", 1},
        // A header of as many columns as a header may have, and a row of one
        // more: the fast way must not look up a column behind the header's.
        {kCsvHeader + std::string(1007, ',') + "\n" + kCsvRow + std::string(1008, ',') + "\n",
         "OMM error: record 1 (line 2): a row of 1025 fields; the header has 1024", 0},
        {kCsvHeader + ",EPOCH\n" + kCsvRow + ",x\n",
         "OMM error: record 1 (line 1): EPOCH: named twice in the header", 0},
    };
    expectErrors(dir, block, cases);
}

// Covers the JSON grammar first of all, then values that are good JSON but that the field cannot
// take.
TEST_F(OmmError, ReportsABrokenJsonDocument)
{
    const std::string one = "[" + kJsonNumbers + ",\n";
    const std::vector<ErrorCase> cases = {
        {one + with(kJsonNumbers, ",\"OBJECT_ID\"", " \"OBJECT_ID\"") + "]",
         "OMM error: record 2 (line 2): expected ',' or '}'", 1},
        {one + with(kJsonNumbers, "\"MEAN_MOTION_DDOT\":0", "") + "]",
         "OMM error: record 2 (line 2): expected a name in double quotes", 1},
        {one + with(kJsonNumbers, "1958-002B\"", "1958-002B"),
         "OMM error: record 2 (line 2): expected ',' or '}'",
         1},  // the string ends at the next quote
        {one + with(kJsonNumbers, "\"EPOCH\":", "\"EPOCH\""),
         "OMM error: record 2 (line 2): expected ':' behind a name", 1},
        {one + kJsonNumbers.substr(0, 300),
         "OMM error: record 2 (line 2): the text ends inside the document", 1},
        {one + kJsonNumbers + "\n",
         "OMM error: record 3 (line 3): the text ends inside the document", 2},
        {one + "5]", "OMM error: record 2 (line 2): an element of the array that is not an object",
         1},
        {"[" + kJsonNumbers + "] []",
         "OMM error: record 2 (line 1): text behind the end of the document", 1},
        {kJsonNumbers + kJsonNumbers,
         "OMM error: record 2 (line 1): text behind the end of the document", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "VAN\\qGUARD") + "]",
         "OMM error: record 2 (line 2): a backslash that begins none of JSON's escapes", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "VAN\\u00GUARD") + "]",
         "OMM error: record 2 (line 2): a \\u escape without four hexadecimal digits", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "\\ud83d") + "]",
         "OMM error: record 2 (line 2): a \\u escape of half a surrogate pair", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "VAN\tGUARD") + "]",
         "OMM error: record 2 (line 2): a control character inside a string", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "VAN\xc3GUARD") + "]",
         "OMM error: record 2 (line 2): bytes that are not UTF-8", 1},
        {one + with(kJsonNumbers, "VANGUARD 1", "\\u0000") + "]",
         "OMM error: record 2 (line 2): OBJECT_NAME: \"\\x00\" holds a control character", 1},
        {one + with(kJsonNumbers, "10.84869164", "010.84869164") + "]",
         "OMM error: record 2 (line 2): expected ',' or '}'", 1},
        {one + with(kJsonNumbers, "10.84869164", ".5") + "]",
         "OMM error: record 2 (line 2): expected a value", 1},
        {one + with(kJsonNumbers, "10.84869164", "1.") + "]",
         "OMM error: record 2 (line 2): a number without a digit behind its point", 1},
        {one + with(kJsonNumbers, "10.84869164", "true") + "]",
         "OMM error: record 2 (line 2): MEAN_MOTION: holds true or false, not a value", 1},
        {one + with(kJsonNumbers, "10.84869164", "[10.8]") + "]",
         "OMM error: record 2 (line 2): MEAN_MOTION: holds an array or an object, not a value", 1},
        {one + with(kJsonNumbers, "\"EPHEMERIS_TYPE\"", "\"MEAN_MOTION\":1,\"EPHEMERIS_TYPE\"") +
             "]",
         "OMM error: record 2 (line 2): MEAN_MOTION: given twice", 1},
        {one + with(kJsonNumbers, ":5,", ":5.0,") + "]",
         "OMM error: record 2 (line 2): NORAD_CAT_ID: \"5.0\" is not a whole number of at most 15 "
         "digits",
         1},
        {one +
             with(kJsonNumbers, "\"OBJECT_ID\":\"1958-002B\"",
                  "\"X\":" + std::string(64, '[') + std::string(64, ']')) +
             "]",
         "OMM error: record 2 (line 2): arrays and objects nested more than 64 deep", 1},
        {one + with(kJsonNumbers, "\"MEAN_MOTION_DDOT\":0", "\"X\":nul") + "]",
         "OMM error: record 2 (line 2): expected a value", 1},
    };
    expectErrors(dir, block, cases);
}

// Both the tags and the text between them are checked, and a fault in either ends the run even
// where no field of the report is touched, as in a comment or behind the root element.
TEST_F(OmmError, ReportsABrokenXmlDocument)
{
    const std::string one = kXmlDeclaration + "<ndm>\n" + ommOf(kXmlSegment) + "\n";
    const std::string second = ommOf(kXmlSegment);
    // Cases without the good message in front are record 1 and keep no block. They are the faults
    // of the document's head or root, such as a DTD, another encoding or a wrong root element, and
    // the omm whose segment is empty.
    const std::vector<ErrorCase> cases = {
        {one, "OMM error: record 2 (line 4): the text ends before the end tag of <ndm>", 1},
        {one + second.substr(0, 400),
         "OMM error: record 2 (line 4): the text ends before the end tag of <MEAN_MOTION>", 1},
        {one + with(second, "</MEAN_MOTION>", "</MEAN_MOTIO>") + "</ndm>",
         "OMM error: record 2 (line 4): an end tag where the end tag of <MEAN_MOTION> belongs", 1},
        {kXmlDeclaration + "<!DOCTYPE ndm [<!ENTITY x \"y\">]>\n<ndm/>",
         "OMM error: record 1 (line 2): a DTD (<!DOCTYPE), which is not read", 0},
        {one + with(second, "VANGUARD 1", "&x;") + "</ndm>",
         "OMM error: record 2 (line 4): an entity that is none of XML's five (&lt; &gt; &amp; "
         "&apos; "
         "&quot;)",
         1},
        {one + with(second, "VANGUARD 1", "&#0;") + "</ndm>",
         "OMM error: record 2 (line 4): a character reference to a character that XML does not "
         "allow",
         1},
        {one + with(second, "VANGUARD 1", "&#xZ;") + "</ndm>",
         "OMM error: record 2 (line 4): a character reference that is not &#digits; or &#xdigits;",
         1},
        {one + with(second, "VANGUARD 1", "V & G") + "</ndm>",
         "OMM error: record 2 (line 4): an entity that is none of XML's five (&lt; &gt; &amp; "
         "&apos; "
         "&quot;)",
         1},
        {one + with(second, "id=\"CCSDS_OMM_VERS\"", "id=\"a\" id=\"b\"") + "</ndm>",
         "OMM error: record 2 (line 4): the attribute id given twice in one start tag", 1},
        {one + with(second, "id=\"CCSDS_OMM_VERS\"", "id=\"a<b\"") + "</ndm>",
         "OMM error: record 2 (line 4): a '<' inside an attribute value", 1},
        {one + with(second, "id=\"CCSDS_OMM_VERS\"", "id=CCSDS") + "</ndm>",
         "OMM error: record 2 (line 4): an attribute value not in quotes", 1},
        {one + with(second, "10.84869164", "<value>10.84869164</value>") + "</ndm>",
         "OMM error: record 2 (line 4): MEAN_MOTION: holds an element, not a value", 1},
        {one + with(second, "VANGUARD 1", "VAN\x01GUARD") + "</ndm>",
         "OMM error: record 2 (line 4): a character that XML does not allow", 1},
        {one +
             with(second, "VANGUARD 1",
                  "VAN\xff"
                  "GUARD") +
             "</ndm>",
         "OMM error: record 2 (line 4): bytes that are not UTF-8", 1},
        {one + with(second, "VANGUARD 1", "a]]>b") + "</ndm>",
         "OMM error: record 2 (line 4): ']]>' in text", 1},
        {one + "<!-- a -- b -->" + "</ndm>", "OMM error: record 2 (line 4): '--' inside a comment",
         1},
        {one + "</ndm>\n<ndm/>", "OMM error: record 2 (line 5): a second root element", 1},
        {one + "</ndm>\ntext", "OMM error: record 2 (line 5): text outside the root element", 1},
        {kXmlDeclaration + "<omm><segment/></omm>",
         "OMM error: record 1 (line 2): NORAD_CAT_ID: missing", 0},
        {kXmlDeclaration + "\n", "OMM error: record 1 (line 3): no root element", 0},
        {kXmlDeclaration + "<ndm><x>" + std::string(63 * 3, ' ') + "</x></ndm>" +
             [] {
                 // The root element is closed before these tags, so the first <a> is refused as a
                 // second root and the depth limit is not reached.
                 std::string deep;
                 for (int i = 0; i < 64; ++i)
                     deep += "<a>";
                 return deep;
             }(),
         "OMM error: record 1 (line 2): a second root element", 0},
        {kXmlDeclaration + "<ndm>" +
             [] {
                 // Inside the open <ndm> the 64th <a> is the 65th element deep, one more than the
                 // limit.
                 std::string deep;
                 for (int i = 0; i < 64; ++i)
                     deep += "<a>";
                 return deep;
             }(),
         "OMM error: record 1 (line 2): elements nested more than 64 deep", 0},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ndm/>",
         "OMM error: record 1 (line 1): the encoding ISO-8859-1, which is not read: UTF-8 alone is",
         0},
        {"<?xml version=\"2.0\"?><ndm/>",
         "OMM error: record 1 (line 1): an XML declaration that is not <?xml version=\"1.x\" ... "
         "?>",
         0},
        {kXmlDeclaration + "<data/>",
         "OMM error: record 1 (line 2): the root element is neither <ndm> nor <omm>", 0},
        {one + "<?xml version=\"1.0\"?></ndm>",
         "OMM error: record 2 (line 4): an XML declaration that is not at the document's start", 1},
    };
    expectErrors(dir, block, cases);
}

TEST_F(OmmError, ReportsABrokenKvnDocument)
{
    // Keywords must be in capitals. A keyword given twice is reported on the line of the second,
    // here 50. A unit is taken off the value only in brackets: "34.2443 deg" stays whole and is no
    // number, while "[deg]" leaves an empty value.
    const std::vector<ErrorCase> cases = {
        {kKvnMessage + with(kKvnMessage, "EPOCH = ", "EPOCH 2020"),
         "OMM error: record 2 (line 40): a line that is none of KEYWORD = value, COMMENT, a "
         "delimiter "
         "and blank",
         1},
        {kKvnMessage + with(kKvnMessage, "INCLINATION", "inclination"),
         "OMM error: record 2 (line 43): a line that is none of KEYWORD = value, COMMENT, a "
         "delimiter "
         "and blank",
         1},
        {kKvnMessage +
             with(kKvnMessage, "NORAD_CAT_ID = 5\n", "NORAD_CAT_ID = 5\nNORAD_CAT_ID = 6\n"),
         "OMM error: record 2 (line 50): NORAD_CAT_ID: given twice", 1},
        {kKvnMessage + with(kKvnMessage, "34.2443", "34.2443 deg"),
         "OMM error: record 2 (line 43): INCLINATION: \"34.2443 deg\" is not a number", 1},
        {kKvnMessage + with(kKvnMessage, "34.2443", "[deg]"),
         "OMM error: record 2 (line 43): INCLINATION: \"\" is not a number", 1},
    };
    expectErrors(dir, block, cases);
}

// A floating-point failure on the OMM way ends the run as on the
// three-line way: after the failing record's first three lines.
TEST_F(OmmError, EndsOnAFloatingPointFailureAfterThreeLines)
{
    // A mean motion of 0 is a well-formed number, so the reader accepts it and the failure comes
    // later, in the arithmetic.
    writeFile(dir + "/zero.csv",
              kCsvHeader + "\n" + kCsvRow + "\n" + with(kCsvRow, "10.84869164", "0") + "\n");
    std::vector<std::string> command = programCommand();
    command.insert(command.end(), {dir + "/zero.csv", dir + "/report.rpt"});
    const Outcome outcome = run(command, dir);
    // Status 3 tells a failed calculation from the 4 of a document that cannot be read.
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "Floating point error: Singularity (or div by zero).");
    // Unlike an OMM error, this failure leaves the beginning of the failing record in the report,
    // behind the good record's whole block.
    EXPECT_EQ(contentOf(dir + "/report.rpt"),
              block + "Satellite: VANGUARD 1\r\nCatalog id 00005\r\nElement set 999\r\n");
}

}  // namespace
