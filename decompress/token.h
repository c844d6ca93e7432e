#pragma once

#include <cstdint>

enum class tcTokenType : std::int32_t {
    Literal = 0,
    Copy = 1,
    EndOfStream = 2,
    EndOfInput = 3, // the stream ran out at the token's first bit, or inside a copy
};

// The length value that a copy code carries to mark the end of the stream.
inline constexpr std::uint32_t END_OF_STREAM_LENGTH = 519;
inline constexpr std::uint32_t LONGEST_COPY = END_OF_STREAM_LENGTH - 1;

// The low bits that follow a copy's distance code: the dictionary's, except
// that length-2 copies always take 2, so they reach at most 256 back.
constexpr std::uint32_t DistanceLowBits(std::uint32_t length, std::uint32_t dictionaryBits) {
    return length == 2 ? 2 : dictionaryBits;
}

// One decoded token. A field that a token type does not set keeps its value.
struct tcToken {
    tcTokenType nType;
    std::uint8_t nLiteral; // Literal
    std::uint32_t nLength; // Copy: 2 to 518; EndOfStream: 519
    // Copy: the first source byte lies nDistance + 1 bytes back.
    std::uint32_t nDistance;
};
