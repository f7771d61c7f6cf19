// SPDX-License-Identifier: MIT
#include "report.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A word right-aligned in the report's widths, never cut.
TEST(PutWord, WritesTheWordRightAlignedAndWhole)
{
    struct WordCase {
        const char* word;
        std::size_t width;
        const char* expected;
    };
    // clang-format off
    const WordCase cases[] = {
        {"25544", 0, "25544"},   // the catalog id: no width
        {"",      0, ""},
        {"999",   3, "999"},     // the element set
        {"7",     3, "  7"},
        {"",      3, "   "},
        {"12345", 3, "12345"},   // longer than the width: whole
        {" 4221", 5, " 4221"},   // the revolution number, its blank kept
        {"42",    5, "   42"},
        {"X",     12, "           X"},
    };
    // clang-format on
    for (const WordCase& c : cases) {
        Word word{};
        word.length = std::strlen(c.word);
        std::memcpy(word.chars.data(), c.word, word.length);
        char text[32];
        const char* const end = putWord(text, word, c.width);
        EXPECT_EQ(std::string(static_cast<const char*>(text), end), c.expected)
            << "\"" << c.word << "\" in " << c.width;
    }
}

}  // namespace
