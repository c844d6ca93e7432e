#pragma once

#include <cstdint>

// The fixed codes of lengths and distances decoded by arithmetic instead of
// a decision tree, for a cursor that holds every bit of the token: a tree's
// branch on data that no predictor foresees costs more than the arithmetic.
//
// Both codes are canonical: read first bit highest and left-justified, the
// codes of one length are consecutive numbers, counting down as the symbol
// counts up, and every shorter code lies above every longer one. So the
// code's length follows from the few thresholds where the length changes,
// and the symbol from the code's value: symbol = top - code, where top, fixed
// per code length, is the highest code of that length plus its symbol.
// decompressor.cpp checks at compile time that these decode every code of
// fixed_codes.h, as the trees do.

// The low 8 bits of `value` in reverse order: the products spread copies of
// the byte so that each bit lands once in its mirrored place, in 32 bits.
constexpr std::uint32_t ReverseByte(std::uint32_t value) {
    const std::uint32_t byte = value & 0xFFu;
    const std::uint32_t spread = ((byte * 0x0802u) & 0x22110u) | ((byte * 0x8020u) & 0x88440u);
    return ((spread * 0x10101u) >> 16) & 0xFFu;
}

// The length codes: 2 to 7 bits. The code's index among them, in the order
// of fixed_codes.h, gives the length: below 8 the lengths 3, 2, 4, 5 to 9;
// from 8 on, index 7 + k has k extra bits on a base of 8 + 2^k.
template <typename Bits> constexpr std::uint32_t DecodeLength(Bits& bits) {
    const std::uint32_t first = bits.Peek(8);
    const std::uint32_t code = ReverseByte(first) >> 1; // 7 bits, left-justified
    // overN: whether the code is longer than N bits, which its first bits
    // tell as read, without the reversal and with no branch: where the next
    // token starts waits only for these.
    const std::uint32_t over2 = (first & 3) != 3;
    const std::uint32_t over3 = ((first & 1) == 0) & ((first & 6) != 6);
    const std::uint32_t over4 = ((first & 3) == 0) & ((first & 0xC) != 0xC);
    const std::uint32_t over5 = (first & 0xF) == 0;
    const std::uint32_t over6 = (first & 0x3F) == 0;
    const std::uint32_t codeBits = 2 + over2 + over3 + over4 + over5 + over6;
    const std::uint32_t top = 3 + 3 * (over2 + over3 + over4) + 2 * over5 + over6;
    const std::uint32_t index = top - (code >> (7 - codeBits));
    bits.Take(codeBits);
    const bool withExtra = index >= 8;
    const std::uint32_t extraBits = withExtra ? index - 7 : 0;
    const std::uint32_t shortLength = index + 2 + (index == 0) - (index == 1);
    const std::uint32_t base = withExtra ? 8 + (1u << extraBits) : shortLength;
    return base + bits.Take(extraBits);
}

// The distance codes: 2 to 8 bits, the high code the code's index; the low
// bits follow.
template <typename Bits> constexpr std::uint32_t DecodeDistance(Bits& bits, std::uint32_t lowBits) {
    const std::uint32_t first = bits.Peek(14);
    const std::uint32_t code = ReverseByte(first); // 8 bits, left-justified
    // overN as in DecodeLength.
    const std::uint32_t over2 = (first & 3) != 3;
    const std::uint32_t over4 = ((first & 1) == 0) | ((first & 6) == 0);
    const std::uint32_t over5 = (first & 1) == 0;
    const std::uint32_t over6 = ((first & 1) == 0) & (((first & 2) == 0) | ((first & 0x3C) == 0));
    const std::uint32_t over7 = (first & 0xF) == 0;
    const std::uint32_t codeBits = 2 + 2 * over2 + over4 + over5 + over6 + over7;
    const std::uint32_t top = 3 + 9 * over2 + 10 * over4 + 16 * over5 + 17 * over6 + 8 * over7;
    const std::uint32_t high = top - (code >> (8 - codeBits));
    // One step past the code and its low bits, which the next token waits on.
    bits.Take(codeBits + lowBits);
    return (high << lowBits) | ((first >> codeBits) & ((1u << lowBits) - 1));
}
