// SPDX-License-Identifier: MIT
#include "line_reading.hpp"

#include "memory_files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every line readLine delivers, each up to its terminator.
std::vector<std::string> linesOf(const std::string& bytes)
{
    MemoryInput memory(bytes);
    std::vector<std::string> lines;
    LineBuffer line{};
    while (readLine(*memory.input, line))
        lines.emplace_back(line.data());
    return lines;
}

using Lines = std::vector<std::string>;

struct LinesCase {
    const char* what;
    std::string bytes;
    Lines expected;
};

TEST(ReadLine, ReadsDosText)
{
    const std::string x79(79, 'x'), x80(80, 'x');
    const LinesCase cases[] = {
        {"CR LF ends", "AB\r\nCD\r\n", {"AB\n", "CD\n"}},
        {"LF ends", "AB\nCD\n", {"AB\n", "CD\n"}},
        {"no final line end", "AB\nCD", {"AB\n", "CD"}},
        {"a CR alone is dropped", "A\rB\r\n\rC\n", {"AB\n", "C\n"}},
        {"empty lines", "\n\r\n", {"\n", "\n"}},
        {"79 characters come whole", x79 + "\n", {x79 + "\n"}},
        {"80 characters leave the LF alone", x80 + "\n", {x80, "\n"}},
        {"85 characters come in two pieces", x80 + "12345\n", {x80, "12345\n"}},
        {"CRs do not count towards 80", std::string(100, '\r') + x79 + "\r\n", {x79 + "\n"}},
        {"a final Ctrl-Z is dropped", "AB\r\n\x1a", {"AB\n"}},
        {"the text ends at the first Ctrl-Z",
         "AB\x1a"
         "CD\nEF\n",
         {"AB"}},
        {"only a Ctrl-Z", "\x1a", {}},
        {"only CRs", std::string(300, '\r'), {}},
        {"empty", "", {}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesOf(c.bytes), c.expected);
    }
}

// The same lines with a line in front of them and plenty more input
// behind: every kind of line start and line end.
TEST(ReadLine, ReadsTheSameWithMoreToCome)
{
    std::string more;
    Lines moreLines;
    for (int i = 0; i < 40; ++i) {
        more += "MORE TO COME\r\n";
        moreLines.emplace_back("MORE TO COME\n");
    }
    const std::string x15(15, 'x'), x16(16, 'x'), x79(79, 'x'), x80(80, 'x');
    const LinesCase cases[] = {
        {"CR LF", "AB\r\n", {"AB\n"}},
        {"LF", "AB\n", {"AB\n"}},
        {"CR LF at the end of a group", x15 + "\r\n", {x15 + "\n"}},
        {"CR LF after a group", x16 + "\r\n", {x16 + "\n"}},
        {"79 characters", x79 + "\r\n", {x79 + "\n"}},
        {"80 characters", x80 + "\r\n", {x80, "\n"}},
        {"85 characters", x80 + "12345\n", {x80, "12345\n"}},
        {"empty with CR LF", "\r\n", {"\n"}},
        {"a CR alone inside", "A\rB\r\n", {"AB\n"}},
        {"two CRs before the LF", "AB\r\r\n", {"AB\n"}},
        {"CRs in front", std::string(100, '\r') + "AB\n", {"AB\n"}},
        {"a tab in front", "\tAB\r\n", {"\tAB\n"}},
        {"a tab inside", x16 + "\tAB\r\n", {x16 + "\tAB\n"}},
        {"a zero byte inside", std::string("A\0B\r\n", 5), {"A"}},
        {"a tab before the line end", x16 + "AB\t\n", {x16 + "AB\t\n"}},
        {"a CR early, 85 characters behind it",
         "A\r" + x80 + "12345\r\n",
         {"A" + x80.substr(1), "x12345\n"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        Lines expected{"FIRST\n"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.insert(expected.end(), moreLines.begin(), moreLines.end());
        EXPECT_EQ(linesOf("FIRST\n" + c.bytes + more), expected);
    }
    EXPECT_EQ(linesOf("FIRST\nAB\x1a" + more), (Lines{"FIRST\n", "AB"}));
    EXPECT_EQ(linesOf("FIRST\n" + x16 + "\x1a" + more), (Lines{"FIRST\n", x16}));
    EXPECT_EQ(linesOf("FIRST\n" + x16 + "AB\x1a\n" + more), (Lines{"FIRST\n", x16 + "AB"}));
    EXPECT_EQ(linesOf("FIRST\n\x1a" + more), Lines{"FIRST\n"});
}

// Lines run across the input's blocks, and a Ctrl-Z far into the file still
// ends the text.
TEST(ReadLine, ReadsAcrossBlocks)
{
    const std::string record = std::string(67, '7') + "\r\n";  // 69 bytes: not a divisor of a block
    std::string bytes;
    Lines expected;
    while (bytes.size() < 3 * kInputBlockSize) {
        bytes += record;
        expected.push_back(std::string(67, '7') + "\n");
    }
    EXPECT_EQ(linesOf(bytes), expected);
    EXPECT_EQ(linesOf(bytes + "\x1a" + record), expected);
    // Nothing behind a Ctrl-Z is read, however many blocks follow it.
    EXPECT_EQ(linesOf("AB\r\n\x1a" + bytes), Lines{"AB\n"});
    EXPECT_EQ(linesOf(std::string(67, '7') + "\x1a" + bytes), Lines{std::string(67, '7')});
}

// A file that ends a few bytes into its second block, without a line end:
// the last line is what those bytes hold, never what the first block left
// behind them in the buffer. The last line starts `lead` bytes before the
// second block, or behind a short line in it.
TEST(ReadLine, ReadsALastLineAFewBytesIntoTheNextBlock)
{
    for (const std::size_t lead : {std::size_t{0}, std::size_t{55}}) {
        for (const std::size_t behind :
             {std::size_t{1}, std::size_t{3}, std::size_t{20}, std::size_t{70}}) {
            SCOPED_TRACE(testing::Message() << lead << " in front, " << behind << " behind");
            // Lines of 62 characters and CR LF fill the first block up to
            // the last line, behind one line that makes them fit.
            const std::size_t fill = kInputBlockSize - lead;
            const std::size_t first = fill % 64 < 3 ? fill % 64 + 64 : fill % 64;
            std::string bytes = std::string(first - 2, '6') + "\r\n";
            Lines expected{std::string(first - 2, '6') + "\n"};
            while (bytes.size() < fill) {
                bytes += std::string(62, '7') + "\r\n";
                expected.push_back(std::string(62, '7') + "\n");
            }
            if (lead == 0) {
                bytes += "SHORT\r\n";
                expected.emplace_back("SHORT\n");
            }
            const std::string last = std::string(lead, 'A') + std::string(behind, 'Z');
            for (std::size_t piece = 0; piece < last.size(); piece += 80)
                expected.push_back(last.substr(piece, 80));  // a longer line in pieces of 80
            EXPECT_EQ(linesOf(bytes + last), expected);
        }
    }
}

TEST(ReadLine, StoresAZeroByteLikeAnyOther)
{
    MemoryInput memory(std::string("A\0B\n", 4));
    LineBuffer line;
    line.fill('M');
    ASSERT_TRUE(readLine(*memory.input, line));
    EXPECT_EQ(std::string(line.data(), 5), std::string("A\0B\n\0", 5));
}

// Nothing of a longer earlier line shows behind a short one.
TEST(ReadLine, ClearsTheBufferBehindTheLine)
{
    MemoryInput memory(std::string(70, 'L') + "\nS\n");
    LineBuffer line{};
    ASSERT_TRUE(readLine(*memory.input, line));
    ASSERT_TRUE(readLine(*memory.input, line));
    EXPECT_EQ(std::string(line.data(), 2), "S\n");
    for (std::size_t i = 2; i < line.size(); ++i)
        EXPECT_EQ(line[i], '\0') << "position " << i;
}

// The bytes in front of the first that ends a line's text, of every kind
// and at every place, with ordinary ones behind it: the other control
// bytes (a tab) are ordinary, and so are a DEL and the bytes from 0x80 up.
TEST(OrdinaryLength, StopsAtTheFirstByteThatEndsTheText)
{
    const char kEnds[] = {'\n', '\r', '\x1a', '\0'};
    const char kOrdinary[] = {'\t', '\x01', '\x19', '\x1b', '\x7f', '\xff'};
    for (const std::size_t most : {std::size_t{80}, std::size_t{11}}) {
        for (std::size_t at = 0; at <= most; ++at) {
            for (const char end : kEnds) {
                SCOPED_TRACE(testing::Message()
                             << "byte " << int{end} << " at " << at << " of " << most);
                std::string line(96, 'x');
                for (std::size_t i = 0; i < at; i += 3)
                    line[i] = kOrdinary[i % sizeof kOrdinary];
                line[at] = end;
                EXPECT_EQ(ordinaryLength(line.data(), most), std::min(at, most));
            }
        }
    }
    EXPECT_EQ(ordinaryLength(std::string(80, '\t').data(), 80), 80u);
}

// At the end of the input, or of the text at a Ctrl-Z with more behind it.
TEST(ReadLine, LeavesTheBufferUntouchedAtTheEnd)
{
    for (const std::string& bytes : {std::string("AB\n"), "AB\n\x1a" + std::string(200, 'Z')}) {
        SCOPED_TRACE(bytes.size());
        MemoryInput memory(bytes);
        LineBuffer line{};
        ASSERT_TRUE(readLine(*memory.input, line));
        EXPECT_FALSE(memory.input->atEnd);
        line.fill('M');
        EXPECT_FALSE(readLine(*memory.input, line));
        EXPECT_TRUE(memory.input->atEnd);
        for (char c : line)
            EXPECT_EQ(c, 'M');
    }
}

// The end-of-input indicator is set by the read that looked past the last
// character, so a last line without a line end sets it itself.
TEST(ReadLine, SetsTheEndIndicatorOnlyWhenItLooksPastTheEnd)
{
    MemoryInput withLineEnd("AB\n");
    MemoryInput without("AB");
    LineBuffer line{};
    ASSERT_TRUE(readLine(*withLineEnd.input, line));
    EXPECT_FALSE(withLineEnd.input->atEnd);
    ASSERT_TRUE(readLine(*without.input, line));
    EXPECT_TRUE(without.input->atEnd);
}

TEST(ReadLine, DeliversNothingOnceAReadFails)
{
    FailingSource source{"AB\nCD\nEF\n", 4};
    auto input = std::make_unique<InputFile>();
    input->file = openFailing(source);
    LineBuffer line{};
    ASSERT_TRUE(readLine(*input, line));
    EXPECT_FALSE(readLine(*input, line));  // "C" was stored, but is not delivered
    EXPECT_EQ(std::string(line.data()), "C");
    EXPECT_TRUE(input->failed);
    source.good = source.bytes.size();  // even when the host would go on
    EXPECT_FALSE(readLine(*input, line));
    std::fclose(input->file);
}

}  // namespace
