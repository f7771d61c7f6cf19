// SPDX-License-Identifier: MIT
// What the line reading, the field conversions, the number texts and the
// power share: the powers of ten, wide products, and two facts about the
// host that decide which fast paths are exact.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

// 10^0 to 10^19, every power that fits in 64 bits.
// clang-format off
inline constexpr std::uint64_t kPowersOfTen[] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};
// clang-format on

// 10^0 to 10^22 as doubles: every power of ten a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxExactPower = 22;

// Doubles are evaluated as doubles (no x87 excess precision), so one
// operation on two doubles rounds once, to the nearest.
inline constexpr bool kDoubleEvaluation = FLT_EVAL_METHOD == 0;

// Characters are looked at eight at a time in a 64-bit word. Byte order is
// decided here and nowhere else: loadLittle puts the first character in the
// word's lowest byte on every host (a big-endian one swaps the bytes), so
// "the next character" is always 8 bits up, and storeLittle writes such a
// word back in character order.
inline constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;  // a one in every byte

inline std::uint64_t loadLittle(const void* from)
{
    std::uint64_t word = 0;
    std::memcpy(&word, from, 8);
    return kLittleEndian ? word : __builtin_bswap64(word);
}

inline void storeLittle(void* to, std::uint64_t word)
{
    word = kLittleEndian ? word : __builtin_bswap64(word);
    std::memcpy(to, &word, 8);
}

// A product of two 64-bit integers in two 64-bit halves: every host has
// these, 32-bit ones included, which have no 128-bit integer type.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

// a x b in full, from four products of 32-bit halves.
inline Wide multiplyWide(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t kHalf = 0xFFFFFFFFULL;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & kHalf);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
}
