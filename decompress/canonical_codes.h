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
// and the symbol from the code's value: symbol = C - code, where C, fixed per
// code length, is the last code of that length plus the symbol of its first.
// decompressor.cpp checks at compile time that these decode every code of
// fixed_codes.h, as the trees do.

// The low 8 bits of `value` in reverse order.
constexpr std::uint32_t ReverseByte(std::uint32_t value) {
    value = ((value & 0xF0u) >> 4) | ((value & 0x0Fu) << 4);
    value = ((value & 0xCCu) >> 2) | ((value & 0x33u) << 2);
    return ((value & 0xAAu) >> 1) | ((value & 0x55u) << 1);
}

// The length codes: 2 to 7 bits. The code's index among them, in the order
// of fixed_codes.h, gives the length: below 8 the lengths 3, 2, 4, 5 to 9;
// from 8 on, index 7 + k has k extra bits on a base of 8 + 2^k.
template <typename Bits> constexpr std::uint32_t DecodeLength(Bits& bits) {
    const std::uint32_t code = ReverseByte(bits.Peek(7)) >> 1; // 7 bits, left-justified
    const std::uint32_t below2 = code < 0x60, below3 = code < 0x30, below4 = code < 0x18,
                        below5 = code < 0x08, below6 = code < 0x02;
    const std::uint32_t codeBits = 2 + below2 + below3 + below4 + below5 + below6;
    const std::uint32_t last = 3 + 3 * (below2 + below3 + below4) + 2 * below5 + below6;
    const std::uint32_t index = last - (code >> (7 - codeBits));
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
    const std::uint32_t code = ReverseByte(bits.Peek(8)); // 8 bits, left-justified
    const std::uint32_t below2 = code < 0xC0, below4 = code < 0xA0, below5 = code < 0x80,
                        below6 = code < 0x44, below7 = code < 0x10;
    const std::uint32_t codeBits = 2 + 2 * below2 + below4 + below5 + below6 + below7;
    const std::uint32_t last =
        3 + 9 * below2 + 10 * below4 + 16 * below5 + 17 * below6 + 8 * below7;
    const std::uint32_t high = last - (code >> (8 - codeBits));
    bits.Take(codeBits);
    return (high << lowBits) | bits.Take(lowBits);
}
