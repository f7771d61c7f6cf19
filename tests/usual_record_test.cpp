// SPDX-License-Identifier: MIT
#include "usual_record.hpp"

#include "memory_files.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kName = "EXAMPLESAT 3";
const std::string kLine1 = "1 90123U 23987C   24115.63428571  .00001946  00000-0  10231-3 0   422";
const std::string kLine2 = "2 90123  63.4172 118.0935 0123456 271.8840  86.9321 13.87654321 42171";

// The line with `text` written over it from column `column` on.
std::string withColumns(std::string line, std::size_t column, const std::string& text)
{
    return line.replace(column - 1, text.size(), text);
}

struct RecordCase {
    const char* what;
    std::string name;
    std::string line1;
    std::string line2;
    bool usual;
    std::string lineEnd = "\r\n";
    // The plain way stops the run on it: a line of 80 characters leaves
    // line 2 empty, its mean motion zero. Only the first part holds then.
    bool stopsTheRun = false;
};

const std::string kRecord = kName + "\r\n" + kLine1 + "\r\n" + kLine2 + "\r\n";

// The record with one in front of it and three behind it.
std::string catalogOf(const RecordCase& c)
{
    return kRecord + c.name + c.lineEnd + c.line1 + c.lineEnd + c.line2 + c.lineEnd + kRecord +
           kRecord + kRecord;
}

// Reads past the record in front, the plain way, and returns how many
// records the usual record's way takes from there; the input and the
// report as it leaves them.
std::size_t usualTakenBehindTheFirst(MemoryInput& memory, MemoryOutput& written)
{
    LineBuffer line{};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readLine(*memory.input, line));
    return reportUsualRecords(*memory.input, *written.output);
}

// The whole report of the bytes, through `loop`: reportRecords, where
// usual records go the fast way, or reportRecordsPlain.
std::string reportOf(const std::string& bytes, void (*loop)(InputFile&, OutputFile&))
{
    MemoryInput memory(bytes);
    MemoryOutput written;
    loop(*memory.input, *written.output);
    return written.content();
}

// The next line the input holds, as readLine delivers it.
std::string nextLine(MemoryInput& memory)
{
    LineBuffer line{};
    return readLine(*memory.input, line) ? std::string(line.data()) : "(none)";
}

// What the usual record's way takes, and what only looks like it: each
// record gives the same report both ways, and one that is not usual is
// left to the plain way whole, nothing taken and nothing written.
TEST(ReportUsualRecords, TakesTheUsualShapeAndLeavesTheRestToThePlainWay)
{
    const std::string x79(79, 'x');
    // clang-format off
    const RecordCase cases[] = {
        {"the example", kName, kLine1, kLine2, true},
        {"line feeds alone", kName, kLine1, kLine2, true, "\n"},
        {"an empty name", "", kLine1, kLine2, true},
        {"a name of 79 characters", x79, kLine1, kLine2, true},
        {"a name of 80 characters", x79 + "y", kLine1, kLine2, false},
        {"a name in UTF-8 and a DEL", "\xc3\x89TOILE \x7f", kLine1, kLine2, true},
        {"a tab in the name", "A\tB", kLine1, kLine2, true},
        {"a name of tabs and control bytes", "\t\x01\x19\x1b\t", kLine1, kLine2, true},
        {"a zero byte in the name", std::string("A\0B", 3), kLine1, kLine2, false},
        {"a CR inside the name", "A\rB", kLine1, kLine2, false},
        {"a Ctrl-Z in the name", "A\x1a", kLine1, kLine2, false},
        // Line ends: CR LF, LF, any run of CRs before the LF up to seven.
        {"CR CR LF line ends", kName, kLine1, kLine2, true, "\r\r\n"},
        {"seven CRs before each LF", kName, kLine1, kLine2, true, "\r\r\r\r\r\r\r\n"},
        {"eight CRs before each LF", kName, kLine1, kLine2, false, "\r\r\r\r\r\r\r\r\n"},
        // Element lines of 68 to 79 columns, anything ordinary behind column 68.
        {"element line 1 of 70 columns", kName, kLine1 + " ", kLine2, true},
        {"element line 2 of 72 columns", kName, kLine1, kLine2 + "   ", true},
        {"a digit in column 70", kName, kLine1 + "7", kLine2 + "7", true},
        {"both lines padded to 79 columns", kName, kLine1 + std::string(10, ' '), kLine2 + std::string(10, ' '), true},
        {"element line 1 of 80 columns", kName, kLine1 + std::string(11, ' '), kLine2, false, "\r\n", true},
        {"element line 2 of 80 columns", kName, kLine1, kLine2 + std::string(11, ' '), false, "\r\n", true},
        {"no checksum on either line", kName, kLine1.substr(0, 68), kLine2.substr(0, 68), true},
        {"no checksum on line 1", kName, kLine1.substr(0, 68), kLine2, true},
        {"element line 1 of 67 columns", kName, kLine1.substr(0, 67), kLine2, false},
        {"element line 2 of 67 columns", kName, kLine1, kLine2.substr(0, 67), false},
        {"a tab and bytes above 0x7F behind column 69", kName, kLine1 + "\t\xc3\xa9", kLine2 + "\t", true},
        {"a CR inside the columns behind", kName, kLine1 + "\rX", kLine2, false},
        {"a Ctrl-Z behind column 69", kName, kLine1 + "\x1a", kLine2, false},
        {"a zero byte behind column 69", kName, kLine1, kLine2 + std::string(1, '\0'), false},
        {"a tab in a column never read", kName, withColumns(kLine1, 10, "\t"), kLine2, false},
        {"a zero byte in a column never read", kName, kLine1, withColumns(kLine2, 5, std::string(1, '\0')), false},
        {"a byte above 0x7F in a column never read", kName, withColumns(kLine1, 12, "\xe9"), kLine2, true},
        // The words: blanks, then characters from 0x21 to 0x7F.
        {"catalog number with blanks in front", kName, withColumns(kLine1, 3, "    5"), kLine2, true},
        {"catalog number with a letter", kName, withColumns(kLine1, 3, "A0056"), kLine2, true},
        {"catalog number of blanks", kName, withColumns(kLine1, 3, "     "), kLine2, true},
        {"catalog number with a DEL", kName, withColumns(kLine1, 3, "12\x7f" "45"), kLine2, true},
        {"catalog number with a blank inside", kName, withColumns(kLine1, 3, "12 34"), kLine2, false},
        {"catalog number with a blank behind", kName, withColumns(kLine1, 3, "1234 "), kLine2, false},
        {"catalog number with a byte above 0x7F", kName, withColumns(kLine1, 3, "1234\x80"), kLine2, false},
        {"element set of four digits", kName, withColumns(kLine1, 65, "1234"), kLine2, true},
        {"element set of one digit", kName, withColumns(kLine1, 65, "   5"), kLine2, true},
        {"element set of blanks", kName, withColumns(kLine1, 65, "    "), kLine2, true},
        {"element set with blanks behind", kName, withColumns(kLine1, 65, "45  "), kLine2, false},
        // The numbers: blanks, digits, the point where the layout has it.
        {"epoch year 07", kName, withColumns(kLine1, 19, "07"), kLine2, true},
        {"epoch year blank and 7", kName, withColumns(kLine1, 19, " 7"), kLine2, true},
        {"epoch year 7 and blank", kName, withColumns(kLine1, 19, "7 "), kLine2, false},
        {"epoch day below 100", kName, withColumns(kLine1, 21, "001.50000000"), kLine2, true},
        {"epoch day with blanks in front", kName, withColumns(kLine1, 21, "  1.50000000"), kLine2, true},
        {"epoch day with a minus", kName, withColumns(kLine1, 21, "-01.50000000"), kLine2, false},
        {"epoch day with the point elsewhere", kName, withColumns(kLine1, 21, "1154.6342857"), kLine2, false},
        {"a negative drag", kName, withColumns(kLine1, 34, "-.00003141"), kLine2, true},
        {"a negative zero drag", kName, withColumns(kLine1, 34, "-.00000000"), kLine2, true},
        {"a drag with a plus", kName, withColumns(kLine1, 34, "+.00003141"), kLine2, false},
        {"a drag with a ones digit", kName, withColumns(kLine1, 34, "1.00003141"), kLine2, false},
        {"a drag in exponent form", kName, withColumns(kLine1, 34, "     1e-5 "), kLine2, false},
        {"an inclination below 10", kName, kLine1, withColumns(kLine2, 9, "  5.1234"), true},
        {"an inclination with zeros in front", kName, kLine1, withColumns(kLine2, 9, "005.1234"), true},
        {"an inclination below 1", kName, kLine1, withColumns(kLine2, 9, "  0.0312"), true},
        {"an inclination with no ones digit", kName, kLine1, withColumns(kLine2, 9, "   .0312"), false},
        {"an inclination with a blank inside", kName, kLine1, withColumns(kLine2, 9, "5 1.6416"), false},
        {"a negative inclination", kName, kLine1, withColumns(kLine2, 9, " -1.6416"), false},
        {"an inclination with a tab", kName, kLine1, withColumns(kLine2, 9, "\t51.6416"), false},
        {"an inclination of 1000 degrees", kName, kLine1, withColumns(kLine2, 9, "1234.567"), false},
        {"a node with a comma", kName, kLine1, withColumns(kLine2, 18, "118,0935"), false},
        {"an eccentricity with a blank in front", kName, kLine1, withColumns(kLine2, 27, " 123456"), false},
        {"an eccentricity with a point", kName, kLine1, withColumns(kLine2, 27, "123456."), false},
        {"an eccentricity of 9999999", kName, kLine1, withColumns(kLine2, 27, "9999999"), true},
        {"an argument of perigee with a colon", kName, kLine1, withColumns(kLine2, 35, "27:.8840"), false},
        {"a mean anomaly of blanks", kName, kLine1, withColumns(kLine2, 44, "        "), false},
        {"a mean motion below 10", kName, kLine1, withColumns(kLine2, 53, " 1.00273000"), true},
        {"a mean motion of 0.00000001", kName, kLine1, withColumns(kLine2, 53, "00.00000001"), true},
        {"a mean motion of one more digit", kName, kLine1, withColumns(kLine2, 53, "123.4567890"), false},
        {"a revolution number with a DEL", kName, kLine1, withColumns(kLine2, 64, "4\x7f" "171"), true},
        {"a revolution number of blanks", kName, kLine1, withColumns(kLine2, 64, "     "), true},
    };
    // clang-format on
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = catalogOf(c);
        MemoryInput memory(bytes);
        MemoryOutput written;
        EXPECT_EQ(usualTakenBehindTheFirst(memory, written) > 0, c.usual);
        if (!c.usual) {  // the name line is the next line to read
            const std::string name =
                c.name.substr(0, c.name.find_first_of(std::string("\r\0\x1a", 3)));
            EXPECT_EQ(nextLine(memory).substr(0, name.size()), name);
            EXPECT_EQ(written.content(), "");
        }
        if (!c.stopsTheRun) {
            EXPECT_EQ(reportOf(bytes, reportRecords), reportOf(bytes, reportRecordsPlain));
        }
    }
}

// A zero mean motion stops the run after the record's first three lines,
// which the plain way writes: the usual record's way leaves the record to
// it whole.
TEST(ReportUsualRecords, LeavesAZeroMeanMotionToThePlainWay)
{
    for (const char* motion : {"00.00000000", " 0.00000000"}) {
        SCOPED_TRACE(motion);
        const RecordCase zero = {"", kName, kLine1, withColumns(kLine2, 53, motion), false};
        MemoryInput memory(catalogOf(zero));
        MemoryOutput written;
        EXPECT_EQ(usualTakenBehindTheFirst(memory, written), 0u);
        EXPECT_EQ(nextLine(memory), kName + "\n");
        EXPECT_EQ(written.content(), "");
    }
}

// Usual records on both sides of the block boundaries, where the lines
// near the end of a block go the plain way and the next block is read.
TEST(ReportRecords, GivesThePlainReportAcrossBlocks)
{
    const std::string& record = kRecord;
    const std::string shifted =
        kName + "\n" + kLine1 + "\n" + kLine2 + "\n";  // one byte less a line
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 2 * kInputBlockSize + 500; ++i)
        bytes += i % 7 == 3 ? shifted : record;
    EXPECT_EQ(reportOf(bytes, reportRecords), reportOf(bytes, reportRecordsPlain));
    EXPECT_EQ(reportOf(bytes + "\x1a", reportRecords), reportOf(bytes, reportRecordsPlain));
}

// A record of its own values, sizes and length: the name, the catalog
// number, the eccentricity and the mean motion differ from one `i` to the
// next.
std::string recordNumbered(int i)
{
    char catalog[16];
    char eccentricity[16];
    char motion[32];
    std::snprintf(catalog, sizeof catalog, "%05d", 10000 + i);
    std::snprintf(eccentricity, sizeof eccentricity, "%07d", 1234567 * i % 9000000);
    std::snprintf(motion, sizeof motion, "%11.8f", 1.0 + 1.37 * i);
    const std::string line1 = withColumns(kLine1, 3, catalog);
    const std::string line2 = withColumns(withColumns(kLine2, 27, eccentricity), 53, motion);
    return kName + std::string(static_cast<std::size_t>(i), '+') + "\r\n" + line1 + "\r\n" + line2 +
           "\r\n";
}

// Usual records are taken together, as many as follow each other: each
// keeps its own values and sizes in its own place, and the first record
// that is not usual stops them, left to the plain way with all behind it.
TEST(ReportUsualRecords, TakesARunOfRecordsUpToTheFirstOtherOne)
{
    for (const int other : {0, 1, 2, 7, 8, 9, 17, -1}) {  // -1: none
        SCOPED_TRACE(other);
        std::string bytes = kRecord;
        for (int i = 0; i < 20; ++i) {
            if (i == other)
                bytes += "A\rB\r\n" + kLine1 + "\r\n" + kLine2 + "\r\n";  // a CR inside the name
            else
                bytes += recordNumbered(i);
        }
        bytes += kRecord + kRecord;
        EXPECT_EQ(reportOf(bytes, reportRecords), reportOf(bytes, reportRecordsPlain));

        // Run after run, the usual way stops in front of the other record.
        if (other < 0)
            continue;
        MemoryInput memory(bytes);
        MemoryOutput written;
        std::size_t taken = usualTakenBehindTheFirst(memory, written);
        for (std::size_t run = taken; run > 0;) {
            run = reportUsualRecords(*memory.input, *written.output);
            taken += run;
        }
        EXPECT_EQ(taken, static_cast<std::size_t>(other));
        EXPECT_EQ(nextLine(memory), "AB\n");
    }
}

// Records beside the usual shape, each between two usual ones: what the
// report prints of them, line by line, and the same from the plain twins
// alone. Each row is a shape the usual way must leave to the plain way, or
// take only as the plain way reads it.
struct PrintedCase {
    const char* what;
    std::string name;
    std::string line1;
    std::string line2;
    std::vector<std::string> lines;  // each stands whole in the record's block
};

TEST(ReportRecords, PrintsWhatTheColumnsHoldBesideTheUsualShape)
{
    const std::string line1 = kLine1;
    const std::string line2 = kLine2;
    // clang-format off
    const PrintedCase cases[] = {
        {"a catalog number of blanks, a blank classification", kName,
         withColumns(line1, 3, "      "), line2, {"Catalog id "}},
        {"an element set of blanks, a blank checksum", kName,
         withColumns(line1, 65, "     "), line2, {"Element set    "}},
        {"a slash where the epoch day's point stands", kName,
         withColumns(line1, 21, "115/63428571"), line2, {"Epoch Day: 115.00000000"}},
        {"a slash where the inclination's point stands", kName, line1,
         withColumns(line2, 9, " 63/4172"), {"Inclination:  63.0000 degrees"}},
        {"a colon first in the inclination", kName, line1,
         withColumns(line2, 9, ":63.4172"), {"Inclination:   0.0000 degrees"}},
        {"an exclamation mark first in the inclination", kName, line1,
         withColumns(line2, 9, "!63.4172"), {"Inclination:   0.0000 degrees"}},
        {"two points in the drag", kName, withColumns(line1, 34, "..00001946"), line2,
         {"Drag: 0.00000000 revs/day/day"}},
        {"a digit where the drag's point stands", kName, withColumns(line1, 34, " 500001946"),
         line2, {"Drag: 500001946.00000000 revs/day/day"}},
        {"an exclamation mark last in the drag", kName, withColumns(line1, 34, " .0000194!"),
         line2, {"Drag: 0.00001940 revs/day/day"}},
        {"zeros behind the point and a large exponent", kName,
         withColumns(line1, 34, " .0E400   "), line2, {"Drag: 0.00000000 revs/day/day"}},
        {"a blank epoch year", kName, withColumns(line1, 19, "  "), line2, {"Epoch Year:  0"}},
        {"the epoch day ends at its last column", kName,
         withColumns(line1, 21, "2411.56342857"), line2, {"Epoch Day: 2411.56342850"}},
        {"the drag ends at its last column", kName, withColumns(line1, 34, "  1.2345678"),
         line2, {"Drag: 1.23456700 revs/day/day"}},
        {"the argument of perigee ends at its last column", kName, line1,
         withColumns(line2, 35, " 271.8845"), {"Argument Perigee: 271.8840 degrees"}},
        {"a CR in column 1 of element line 1", kName, withColumns(line1, 1, "\r"), line2,
         {"Catalog id 0123U", "Epoch Year: 41"}},
        {"sizes of 16 characters", kName, line1,
         withColumns(withColumns(line2, 27, "9999999"), 53, "00.00000001"),
         {"Mean Motion:  0.00000001 revs/day", "Apogee height: 18201014511.6847 km"}},
    };
    // clang-format on
    for (const PrintedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes =
            kRecord + c.name + "\r\n" + c.line1 + "\r\n" + c.line2 + "\r\n" + kRecord;
        const std::string report = reportOf(bytes, reportRecords);
        const std::string block = reportOf(kRecord, reportRecordsPlain);
        ASSERT_GT(report.size(), 2 * block.size());
        ASSERT_EQ(report.substr(0, block.size()), block);
        ASSERT_EQ(report.substr(report.size() - block.size()), block);
        const std::string middle =
            "\r\n" + report.substr(block.size(), report.size() - 2 * block.size());
        for (const std::string& line : c.lines)
            EXPECT_NE(middle.find("\r\n" + line + "\r\n"), std::string::npos) << line;
        EXPECT_EQ(report, reportOf(bytes, reportRecordsPlain));
    }
}

// Two element lines with no line end between them make one line of 138
// columns, read as an 80-column line 1 and the rest as line 2; a Ctrl-Z
// first on element line 2 ends the text there, after line 1's report.
TEST(ReportRecords, ReadsLinesWhereTheirLineEndsAre)
{
    const std::string joined = kRecord + kName + "\r\n" + kLine1 + kLine2 + "\r\n" + kRecord;
    const std::string report = reportOf(joined, reportRecords);
    EXPECT_NE(report.find("\r\nRA of Node: 23456.0000 degrees\r\n"), std::string::npos);
    EXPECT_EQ(report, reportOf(joined, reportRecordsPlain));

    const std::string cut = kRecord + kName + "\r\n" + kLine1 + "\r\n" +
                            withColumns(kLine2, 1, "\x1a") + "\r\n" + kRecord;
    const std::string block = reportOf(kRecord, reportRecordsPlain);
    EXPECT_EQ(reportOf(cut, reportRecords),
              block + "Satellite: " + kName + "\r\nCatalog id 90123\r\nElement set  42\r\n");
}

// A file of a whole input block and a few records more, whose last record
// stops inside element line 2, starting at several places around the
// block's end, across it, or behind it: the report is that of the records
// in front of it and then of the last record alone, from the bytes the
// file has, never from what the first block left in the buffer, and no
// record twice.
TEST(ReportRecords, ReportsALastRecordCutShortAroundABlockEnd)
{
    const std::size_t wholeRecords = kInputBlockSize / kRecord.size();
    for (const std::size_t cutAfter :
         {std::size_t{60}, std::size_t{68}, std::size_t{69}, std::size_t{70}}) {
        for (std::size_t records = wholeRecords - 3; records <= wholeRecords + 1; ++records) {
            SCOPED_TRACE(testing::Message() << "cut after column " << cutAfter << ", behind "
                                            << records << " records");
            std::string front;
            for (std::size_t i = 0; i < records; ++i)
                front += kRecord;
            const std::string last =
                "LAST\r\n" + kLine1 + "\r\n" + (kLine2 + " ").substr(0, cutAfter);
            EXPECT_EQ(reportOf(front + last, reportRecords),
                      reportOf(front, reportRecords) + reportOf(last, reportRecordsPlain));
        }
    }
}

}  // namespace
