#pragma once

#include <cstdint>

enum : std::int32_t {
    TOKEN_LITERAL = 0,
    TOKEN_COPY = 1,
    TOKEN_END_OF_STREAM = 2,
    TOKEN_END_OF_INPUT = 3,
};

// The length value that a copy code carries to mark the end of the stream.
inline constexpr std::uint32_t END_OF_STREAM_LENGTH = 519;

// One decoded token. A field that a token type does not set keeps its value.
struct tcToken {
    std::int32_t nType;
    std::uint8_t nLiteral; // TOKEN_LITERAL
    std::uint32_t nLength; // TOKEN_COPY: 2 to 518; TOKEN_END_OF_STREAM: 519
    // TOKEN_COPY: the first source byte lies nDistance + 1 bytes back.
    std::uint32_t nDistance;
};
