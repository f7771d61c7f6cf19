// SPDX-License-Identifier: MIT
#include "omm_form.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a text's first bytes decide whether it is read as XML, JSON, KVN, CSV or three-line
// records. The first test goes through a table of short texts, handed over whole by this helper;
// the second calls inputFormOf itself, to set how many bytes it may see. Three-line is the answer
// for whatever shows no OMM start, the empty text included.
InputForm formOf(const std::string& text) { return inputFormOf(text.data(), text.size()); }

struct FormCase {
    std::string text;
    InputForm expected;
};

// A byte order mark and blank space in front are passed over for each OMM form.
TEST(InputFormOf, TellsTheFormFromTheFirstBytes)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string header = "OBJECT_NAME,EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n";
    // JSON needs an opening brace with a quote as the next character that is not blank, so "{}"
    // and "[]" do not count. CSV needs NORAD_CAT_ID, EPOCH and MEAN_MOTION as whole names on the
    // first line: MEAN_MOTION_DOT does not stand in for MEAN_MOTION, and a blank behind a name
    // spoils it.
    const FormCase cases[] = {
        {"<?xml version=\"1.0\"?><ndm>", InputForm::kXml},
        {"<ndm xmlns:xsi=\"x\">", InputForm::kXml},
        {"<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">", InputForm::kXml},
        {bom + " \r\n\t<?xml", InputForm::kXml},
        {"[{\"OBJECT_NAME\":\"X\"}]", InputForm::kJson},
        {"[ \r\n {", InputForm::kJson},
        {"{\"NORAD_CAT_ID\":5}", InputForm::kJson},
        {"\n{ \"", InputForm::kJson},
        {bom + "[{", InputForm::kJson},
        {"CCSDS_OMM_VERS = 2.0\n", InputForm::kKvn},
        {"\n\nCCSDS_OMM_VERS = 3.0", InputForm::kKvn},
        {header + "X,2024-01-01T00:00:00,15,5\r\n", InputForm::kCsv},
        {"NORAD_CAT_ID,EPOCH,MEAN_MOTION\n", InputForm::kCsv},
        {"\"NORAD_CAT_ID\",\"EPOCH\",\"MEAN_MOTION\"\n", InputForm::kCsv},
        {"\"A,B\",NORAD_CAT_ID,EPOCH,MEAN_MOTION\n", InputForm::kCsv},  // a comma in quotes
        {bom + "\r\n" + header, InputForm::kCsv},
        {"NORAD_CAT_ID,EPOCH,MEAN_MOTION", InputForm::kCsv},  // the whole text, no line end
        // Three-line texts, and what comes near an OMM start.
        {"ISS (ZARYA)\r\n1 25544U", InputForm::kThreeLine},
        {"", InputForm::kThreeLine},
        {bom, InputForm::kThreeLine},
        {"  \r\n", InputForm::kThreeLine},
        {"<ndm", InputForm::kXml},
        {"<xml version", InputForm::kThreeLine},
        {"<NDM>", InputForm::kThreeLine},  // case counts
        {"[]", InputForm::kThreeLine},
        {"[1,{", InputForm::kThreeLine},
        {"{}", InputForm::kThreeLine},
        {"{ x", InputForm::kThreeLine},
        {"[", InputForm::kThreeLine},
        {"CCSDS_OMM_VER = 2.0", InputForm::kThreeLine},
        {"NORAD_CAT_ID,EPOCH\nMEAN_MOTION\n", InputForm::kThreeLine},  // the first line alone
        {"NORAD_CAT_ID EPOCH MEAN_MOTION\n", InputForm::kThreeLine},
        {"NORAD_CAT_ID,EPOCH,MEAN_MOTION_DOT\n", InputForm::kThreeLine},
        {" NORAD_CAT_ID,EPOCH,MEAN_MOTION\n", InputForm::kCsv},  // blank space in front
        {"NORAD_CAT_ID ,EPOCH,MEAN_MOTION\n", InputForm::kThreeLine},
        {"\"NORAD_CAT_ID,EPOCH,MEAN_MOTION\"\n", InputForm::kThreeLine},  // one quoted name
        // The text ends at a Ctrl-Z: nothing behind it counts.
        {"\x1a<?xml", InputForm::kThreeLine},
        {"  \x1a[{", InputForm::kThreeLine},
        {"NORAD_CAT_ID,EPOCH,MEAN\x1a_MOTION\n", InputForm::kThreeLine},
        {"NORAD_CAT_ID,EPOCH,MEAN_MOTION\x1a", InputForm::kCsv},
        {"CCSDS_OMM_VERS\x1a", InputForm::kKvn},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formOf(c.text), c.expected);
    }
}

// Only the bytes seen count: a header line that ends beyond them is none.
TEST(InputFormOf, TellsCsvOnlyFromAHeaderEndedWithinTheBytesSeen)
{
    // The three names needed fill the first 30 bytes, so only the missing line end can decide
    // against CSV.
    std::string header = "NORAD_CAT_ID,EPOCH,MEAN_MOTION";
    while (header.size() < kFormBytes)
        header += ",USER_DEFINED";
    // A shorter text without a line end is CSV in the table above, since there the text's end
    // closes the header. Here the bytes seen are used up, and the line may go on.
    EXPECT_EQ(inputFormOf(header.data(), kFormBytes), InputForm::kThreeLine);
    // Cutting may split the last USER_DEFINED, which does not matter: the names that count are at
    // the front.
    header.resize(kFormBytes - 1);
    header += '\n';  // the last byte seen
    EXPECT_EQ(inputFormOf(header.data(), kFormBytes), InputForm::kCsv);
}

}  // namespace
