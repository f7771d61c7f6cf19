// SPDX-License-Identifier: MIT
#include "report.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Every word of up to five characters from the ones that matter (the
// terminator, a line feed, a blank, a digit, a letter) in every width the
// report uses: putWord gives the plain twin's text, and writes nothing
// outside it that counts.
TEST(PutWord, WritesEveryWordAsThePlainTwin)
{
    const char kAlphabet[] = {'\0', '\n', ' ', '7', 'X'};
    for (int code = 0; code < 5 * 5 * 5 * 5 * 5; ++code) {
        Word word{};
        for (int i = 0, rest = code; i < 5; ++i, rest /= 5)
            word[static_cast<std::size_t>(i)] = kAlphabet[rest % 5];
        for (const std::size_t width : {std::size_t{0}, std::size_t{3}, std::size_t{5}}) {
            char fast[32];
            char plain[32];
            const char* const fastEnd = putWord(fast, word, width);
            const char* const plainEnd = putWordPlain(plain, word, width);
            ASSERT_EQ(std::string(static_cast<const char*>(fast), fastEnd),
                      std::string(static_cast<const char*>(plain), plainEnd))
                << "word " << code << " in " << width;
        }
    }
}

}  // namespace
