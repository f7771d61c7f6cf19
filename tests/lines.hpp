// SPDX-License-Identifier: MIT
// Line buffers for the unit tests.
#pragma once

#include "text.hpp"

#include <algorithm>
#include <cstring>
#include <string>

// A LineBuffer as readLine leaves it: the text from position 0, zeros behind.
inline LineBuffer lineHolding(const std::string& text)
{
    LineBuffer line{};
    std::memcpy(line.data(), text.data(), std::min(text.size(), line.size() - 1));
    return line;
}
