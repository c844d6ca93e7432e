#pragma once

#include <cstdint>
#include <random>

// Hands `tokens` (anything with Literal(byte) and Copy(length, distance),
// such as tcImplodeWriter) `count` random tokens for the window of
// `dictionaryBits`: a third of them literals of any byte, the rest copies
// of every length, each reaching anywhere its length may, a length-2 copy
// 256 bytes back at most.
template <typename Tokens>
void PutRandomTokens(Tokens& tokens, std::uint8_t dictionaryBits, int count, std::mt19937& engine) {
    const std::uint32_t window = 1u << (dictionaryBits + 6);
    const auto random = [&] { return static_cast<std::uint32_t>(engine()); };
    for (int token = 0; token < count; ++token) {
        if (random() % 3 == 0) {
            tokens.Literal(static_cast<std::uint8_t>(random()));
        } else {
            const std::uint32_t length = 2 + random() % 517;
            tokens.Copy(length, random() % (length == 2 ? 256 : window));
        }
    }
}
