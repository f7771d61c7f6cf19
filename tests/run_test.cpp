// SPDX-License-Identifier: MIT
#include "run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// An input over bytes held in memory; InputFile is too large for the stack.
struct MemoryInput {
    std::string bytes;
    std::unique_ptr<InputFile> input = std::make_unique<InputFile>();

    explicit MemoryInput(std::string content) : bytes(std::move(content))
    {
        input->file = bytes.empty() ? std::fopen("/dev/null", "rb")
                                    : fmemopen(bytes.data(), bytes.size(), "rb");
        std::setvbuf(input->file, nullptr, _IONBF, 0);
    }
    ~MemoryInput() { std::fclose(input->file); }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;
};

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

// The same lines with a block read in front of them and plenty more input
// behind, where a line is taken sixteen characters at a time: every kind of
// line start and line end.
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

// Lines of every length from 0 to 90, each behind a longer one and with
// plenty more input behind it, where lines are taken sixteen characters at
// a time: after every read the whole buffer is what the plain twin leaves.
TEST(ReadLine, LeavesTheWholeBufferAsThePlainTwin)
{
    std::string bytes;
    for (std::size_t length = 0; length <= 90; ++length) {
        bytes += std::string(80, 'L') + "\r\n";
        bytes += std::string(length, static_cast<char>('a' + length % 26));
        bytes += length % 2 == 0 ? "\r\n" : "\n";
    }
    bytes += std::string(200, 'M');
    MemoryInput fast(bytes);
    MemoryInput plain(bytes);
    LineBuffer fastLine;
    LineBuffer plainLine;
    fastLine.fill('#');
    plainLine.fill('#');
    for (int read = 0;; ++read) {
        SCOPED_TRACE(read);
        const bool fastRead = readLine(*fast.input, fastLine);
        ASSERT_EQ(fastRead, readLinePlain(*plain.input, plainLine));
        ASSERT_EQ(std::string(fastLine.data(), fastLine.size()),
                  std::string(plainLine.data(), plainLine.size()));
        if (!fastRead)
            break;
    }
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

// An input that delivers `good` bytes in small chunks, then fails.
struct FailingSource {
    std::string bytes;
    std::size_t good;
    std::size_t given = 0;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size)
{
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->given >= source->good) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min({size, source->good - source->given, std::size_t{100}});
    std::memcpy(buffer, source->bytes.data() + source->given, count);
    source->given += count;
    return static_cast<ssize_t>(count);
}

std::FILE* openFailing(FailingSource& source)
{
    cookie_io_functions_t functions{};
    functions.read = readFailing;
    std::FILE* file = fopencookie(&source, "rb", functions);
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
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

// A report written into memory (std::tmpfile does not exist under WASI).
struct MemoryOutput {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::unique_ptr<OutputFile> output = std::make_unique<OutputFile>();

    MemoryOutput() { output->file = open_memstream(&bytes, &size); }
    ~MemoryOutput()
    {
        std::fclose(output->file);
        std::free(bytes);
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    // What the report holds once its collected text is written out.
    std::string content()
    {
        writeOut(*output);
        std::fflush(output->file);
        return std::string(bytes, size);
    }
};

const char kRecord[] = "EXAMPLESAT 3\r\n"
                       "1 90123U 23987C   24115.63428571  .00001946  00000-0  10231-3 0   422\r\n"
                       "2 90123  63.4172 118.0935 0123456 271.8840  86.9321 13.87654321 42171\r\n";

// A read that fails in the third record's line 1 leaves two whole reports
// and the third record's header.
TEST(ReportRecords, KeepsWhatWasWrittenBeforeAReadFails)
{
    const std::string two = std::string(kRecord) + kRecord;
    FailingSource source{two + "THIRD\r\n1 90123U 239", two.size() + 12};
    auto input = std::make_unique<InputFile>();
    input->file = openFailing(source);
    MemoryOutput memory;
    reportRecords(*input, *memory.output);
    EXPECT_TRUE(input->failed);
    const std::string report = memory.content();
    const std::string block = report.substr(0, report.find("\r\n\r\n") + 4);
    EXPECT_EQ(report, block + block + "Satellite: THIRD\r\n");
    std::fclose(input->file);
}

TEST(ReportRecords, WritesEveryLineEndAsCrLf)
{
    MemoryInput memory(std::string(kRecord) + "NAME ONLY\n");
    MemoryOutput written;
    reportRecords(*memory.input, *written.output);
    const std::string report = written.content();
    std::size_t lineFeeds = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n') {
            ++lineFeeds;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(report[i - 1], '\r') << "at byte " << i;
        }
    }
    EXPECT_EQ(lineFeeds, 18u);  // 16 lines, the empty line, the second header
    EXPECT_EQ(report.substr(report.size() - 22), "Satellite: NAME ONLY\r\n");
}

}  // namespace
