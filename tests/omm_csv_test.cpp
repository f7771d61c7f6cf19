// SPDX-License-Identifier: MIT
#include "omm_csv.hpp"
#include "omm_documents.hpp"
#include "omm_vanguard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field of a line quoted, each quote inside written twice.
std::string quoted(const std::string& line)
{
    // Only the outermost quotes are added here and at the return; the inner ones come from the
    // commas, so a,b turns into "a","b". The line must come without its line end, which would
    // otherwise land inside the last field.
    std::string out = "\"";
    // Splits at every comma without looking for quoting, so it suits only lines whose values hold
    // no comma.
    for (char c : line)
        out += c == ',' ? std::string("\",\"") : std::string(1, c);
    return out + "\"";
}

// What publishers write: LF or CR LF, quoted or not, columns in any order
// and beside others, the last line end or none; and what RFC 4180 allows.
TEST(ReadCsvRecord, ReadsWhatPublishersWrite)
{
    const std::string block = vanguardBlock();
    // Same satellite, so the same block is expected: the epoch's 04:52:48.472320 is day 287's
    // fraction .20333880 x 86400 s. Header and row must keep the same order, 16 fields each.
    const std::string otherOrder =
        "\"NORAD_CAT_ID\",\"CCSDS_OMM_VERS\",\"COMMENT\",\"MEAN_MOTION_DOT\",\"OBJECT_NAME\","
        "\"REV_AT_EPOCH\",\"EPOCH\",\"MEAN_MOTION\",\"ECCENTRICITY\",\"INCLINATION\","
        "\"RA_OF_ASC_NODE\",\"ARG_OF_PERICENTER\",\"MEAN_ANOMALY\",\"ELEMENT_SET_NO\","
        "\"DECAY_DATE\",\"TLE_LINE1\"\r\n"
        "\"5\",\"2.0\",\"GENERATED VIA SPACE-TRACK.ORG API\",\"-.00000016\",\"VANGUARD 1\","
        "\"21814\",\"2020-10-13T04:52:48.472320\",\"10.84869164\",\"0.18456860\",\"34.2443\","
        "\"225.5254\",\"162.2516\",\"205.2356\",\"999\",\"\","
        "\"1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998\"\r\n";
    // Each case holds a label, the document and the report expected from it, with one block per
    // record: two rows give block + block, a header alone an empty report. Where the name is
    // replaced, substr(10) cuts the ten characters of "VANGUARD 1" and keeps the comma behind
    // them, so the row has to begin with that name. A header with an added column needs a further
    // field in each row, hence the bare comma ending the second COMMENT row.
    const std::vector<DocumentCase> cases = {
        {"LF", kCsvHeader + "\n" + kCsvRow + "\n", block},
        {"CR LF", kCsvHeader + "\r\n" + kCsvRow + "\r\n", block},
        {"no last line end", kCsvHeader + "\n" + kCsvRow, block},
        {"every field quoted", quoted(kCsvHeader) + "\r\n" + quoted(kCsvRow) + "\r\n", block},
        {"another order, other columns", otherOrder, block},
        {"a byte-order mark and blank lines in front",
         "\xEF\xBB\xBF\r\n\r\n" + kCsvHeader + "\n" + kCsvRow, block},
        {"empty lines between and behind",
         kCsvHeader + "\n\n" + kCsvRow + "\r\n\r\n" + kCsvRow + "\n\n\n", block + block},
        {"a Ctrl-Z ends the text", kCsvHeader + "\n" + kCsvRow + "\r\n\x1a" + "garbage,\"\n",
         block},
        {"a Ctrl-Z as the last byte, without a line end", kCsvHeader + "\n" + kCsvRow + "\x1a",
         block},
        {"a header and no row", kCsvHeader + "\r\n", ""},
        {"a name with a comma and quotes",
         kCsvHeader + "\n\"VANGUARD, \"\"1\"\"\"" + kCsvRow.substr(10) + "\n",
         vanguardBlock({"Satellite: VANGUARD, \"1\""})},
        {"a quoted field with line ends, read past",
         kCsvHeader + ",COMMENT\n" + kCsvRow + ",\"two\r\nlines\nof it\"\n" + kCsvRow + ",\n",
         block + block},
        {"an empty quoted name", kCsvHeader + "\n\"\"" + kCsvRow.substr(10) + "\n",
         vanguardBlock({"Satellite: "})},
        {"a lone CR inside a field read past", kCsvHeader + ",X\n" + kCsvRow + ",a\rb\n", block},
    };
    expectReports(cases);
}

}  // namespace
