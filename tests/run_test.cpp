// SPDX-License-Identifier: MIT
#include "run.hpp"

#include "memory_files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The record ends with its own CR LF, so copies joined end to end form a longer input.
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
    // The first empty line closes a block, and the 4 keeps both CR LF pairs in it.
    const std::string block = report.substr(0, report.find("\r\n\r\n") + 4);
    EXPECT_EQ(report, block + block + "Satellite: THIRD\r\n");
    std::fclose(input->file);
}

TEST(ReportRecords, WritesEveryLineEndAsCrLf)
{
    // The last line ends in a bare LF, so its CR in the report cannot come from the input.
    MemoryInput memory(std::string(kRecord) + "NAME ONLY\n");
    MemoryOutput written;
    reportRecords(*memory.input, *written.output);
    const std::string report = written.content();
    std::size_t lineFeeds = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n') {
            ++lineFeeds;
            // Stops the test before i - 1 could wrap around at index 0.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(report[i - 1], '\r') << "at byte " << i;
        }
    }
    EXPECT_EQ(lineFeeds, 18u);  // 16 lines, the empty line, the second header
    // 22 bytes are 11 for "Satellite: ", 9 for the name and 2 for CR LF.
    EXPECT_EQ(report.substr(report.size() - 22), "Satellite: NAME ONLY\r\n");
}

}  // namespace
