#pragma once

#include <cstdint>
#include <string_view>

// The format's fixed codes of lengths and distances, each code's bits in the
// order they are read. Nothing reads these while decoding: the trees of
// code_trees.h and the arithmetic of computed_codes.h decode them in code,
// and decompressor.cpp checks at compile time that both decode every code
// listed here, as the tests do at run time through the whole decoder.

// How many bits a code of these tables has.
constexpr std::uint32_t CodeBitCount(std::string_view code) {
    std::uint32_t count = 0;
    for (const char bit : code) {
        count += bit == '0' || bit == '1';
    }
    return count;
}

struct tcLengthCode {
    std::string_view bits;
    std::uint32_t base;      // the shortest length of the code
    std::uint32_t extraBits; // read after the code and added to the base
};

// 16 codes, a complete prefix code. The last with all 8 extra bits set (519)
// is the end-of-stream code.
inline constexpr tcLengthCode LENGTH_CODES[] = {
    {"1 1", 3, 0},
    {"1 0 1", 2, 0},
    {"1 0 0", 4, 0},
    {"0 1 1", 5, 0},
    {"0 1 0 1", 6, 0},
    {"0 1 0 0", 7, 0},
    {"0 0 1 1", 8, 0},
    {"0 0 1 0 1", 9, 0},
    {"0 0 1 0 0", 10, 1},
    {"0 0 0 1 1", 12, 2},
    {"0 0 0 1 0", 16, 3},
    {"0 0 0 0 1 1", 24, 4},
    {"0 0 0 0 1 0", 40, 5},
    {"0 0 0 0 0 1", 72, 6},
    {"0 0 0 0 0 0 1", 136, 7},
    {"0 0 0 0 0 0 0", 264, 8},
};

// The distance codes by high code, 0 to 63: a complete prefix code. The low
// bits follow.
inline constexpr std::string_view DISTANCE_CODES[64] = {
    "1 1",
    "1 0 1 1",
    "1 0 1 0",
    "1 0 0 1 1",
    "1 0 0 1 0",
    "1 0 0 0 1",
    "1 0 0 0 0",
    "0 1 1 1 1 1",
    "0 1 1 1 1 0",
    "0 1 1 1 0 1",
    "0 1 1 1 0 0",
    "0 1 1 0 1 1",
    "0 1 1 0 1 0",
    "0 1 1 0 0 1",
    "0 1 1 0 0 0",
    "0 1 0 1 1 1",
    "0 1 0 1 1 0",
    "0 1 0 1 0 1",
    "0 1 0 1 0 0",
    "0 1 0 0 1 1",
    "0 1 0 0 1 0",
    "0 1 0 0 0 1",
    "0 1 0 0 0 0 1",
    "0 1 0 0 0 0 0",
    "0 0 1 1 1 1 1",
    "0 0 1 1 1 1 0",
    "0 0 1 1 1 0 1",
    "0 0 1 1 1 0 0",
    "0 0 1 1 0 1 1",
    "0 0 1 1 0 1 0",
    "0 0 1 1 0 0 1",
    "0 0 1 1 0 0 0",
    "0 0 1 0 1 1 1",
    "0 0 1 0 1 1 0",
    "0 0 1 0 1 0 1",
    "0 0 1 0 1 0 0",
    "0 0 1 0 0 1 1",
    "0 0 1 0 0 1 0",
    "0 0 1 0 0 0 1",
    "0 0 1 0 0 0 0",
    "0 0 0 1 1 1 1",
    "0 0 0 1 1 1 0",
    "0 0 0 1 1 0 1",
    "0 0 0 1 1 0 0",
    "0 0 0 1 0 1 1",
    "0 0 0 1 0 1 0",
    "0 0 0 1 0 0 1",
    "0 0 0 1 0 0 0",
    "0 0 0 0 1 1 1 1",
    "0 0 0 0 1 1 1 0",
    "0 0 0 0 1 1 0 1",
    "0 0 0 0 1 1 0 0",
    "0 0 0 0 1 0 1 1",
    "0 0 0 0 1 0 1 0",
    "0 0 0 0 1 0 0 1",
    "0 0 0 0 1 0 0 0",
    "0 0 0 0 0 1 1 1",
    "0 0 0 0 0 1 1 0",
    "0 0 0 0 0 1 0 1",
    "0 0 0 0 0 1 0 0",
    "0 0 0 0 0 0 1 1",
    "0 0 0 0 0 0 1 0",
    "0 0 0 0 0 0 0 1",
    "0 0 0 0 0 0 0 0",
};
