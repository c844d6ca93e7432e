#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

// The fixed codes of lengths and distances computed instead of walked as a
// decision tree, for a cursor that holds every bit of the token: a tree's
// branch on data that no predictor foresees costs more than the arithmetic.
//
// A code's first few bits tell its shape: how many bits it has, and where
// its value comes from. The shapes are packed into constants, a few bits to
// each, which the arithmetic picks from with a shift; nothing is read from
// memory. decompressor.cpp checks at compile time that these decode every
// code of fixed_codes.h, as the trees do.

namespace computed_codes {

// Eight fields of 4 bits, the first lowest: one constant of 32 bits, which
// takes one shift on every machine. Other fields do not compile.
constexpr std::uint32_t Packed(std::initializer_list<std::uint32_t> fields) {
    if (fields.size() != 8) {
        throw std::invalid_argument("eight fields");
    }
    std::uint32_t packed = 0;
    std::uint32_t shift = 0;
    for (const std::uint32_t field : fields) {
        if (field > 0xF) {
            throw std::invalid_argument("a field of 4 bits");
        }
        packed |= field << shift;
        shift += 4;
    }
    return packed;
}

constexpr std::uint32_t Field(std::uint32_t packed, std::uint32_t at) {
    return (packed >> (4 * at)) & 0xFu;
}

// The low 3 bits of each index reversed.
inline constexpr std::uint32_t REVERSED_THREE = Packed({0, 4, 2, 6, 1, 5, 3, 7});

// The low 4 bits of `value` reversed: the first bit read of a group of up
// to 4 becomes its highest.
constexpr std::uint32_t ReverseNibble(std::uint32_t value) {
    return Field(REVERSED_THREE, value & 7) << 1 | ((value >> 3) & 1);
}

// The length codes, by their leading 0s (z, at most 7): the code's index in
// fixed_codes.h, its bit count, and its bit count with the extra bits, where
// the bit after the first 1 is a 1. For z up to 4 a 0 there picks the next
// index, which has one extra bit more or, for z up to 2, one code bit more;
// then for those a 0 in the bit after picks the next index again, which for
// z = 2 has an extra bit.
inline constexpr std::uint32_t LENGTH_INDEX = Packed({0, 3, 6, 9, 11, 13, 14, 15});
inline constexpr std::uint32_t LENGTH_CODE_BITS = Packed({2, 3, 4, 5, 6, 6, 7, 7});
inline constexpr std::uint32_t LENGTH_TOKEN_BITS = Packed({2, 3, 4, 7, 10, 12, 14, 15});
// The lengths of the first 8 indexes; from 8 on, index 7 + k has k extra
// bits on a base of 8 + 2^k.
inline constexpr std::uint32_t SHORT_LENGTHS = Packed({3, 2, 4, 5, 6, 7, 8, 9});

// The distance codes, by their first 3 bits: a prefix of P bits, then k
// bits b1..bk whose reverse r gives the high code TOP - r, with TOP as
// 16 times its high part plus its low one; P + k bits in all.
inline constexpr std::uint32_t DISTANCE_TOP_HIGH = Packed({3, 0, 1, 0, 2, 0, 1, 0});
inline constexpr std::uint32_t DISTANCE_TOP_LOW = Packed({15, 6, 6, 0, 7, 2, 6, 0});
inline constexpr std::uint32_t DISTANCE_PREFIX_BITS = Packed({4, 3, 2, 2, 3, 3, 2, 2});
inline constexpr std::uint32_t DISTANCE_SUFFIX_BITS = Packed({4, 2, 4, 0, 4, 1, 4, 0});
inline constexpr std::uint32_t DISTANCE_CODE_BITS = Packed({8, 5, 6, 2, 7, 4, 6, 2});

} // namespace computed_codes

// The length codes: 2 to 7 bits, then 0 to 8 extra bits. Where the next
// code starts comes first: the next token waits only for that, while the
// length itself is worked out beside it.
template <typename Bits> constexpr std::uint32_t DecodeLength(Bits& bits) {
    using namespace computed_codes;
    const std::uint32_t first = bits.Peek(16);
    const auto zeros = static_cast<std::uint32_t>(std::countr_zero(first | 0x80u));
    const std::uint32_t fromTheOne = first >> zeros;
    const std::uint32_t zeroAfter = (((fromTheOne >> 1) & 1) ^ 1) & (zeros <= 4);
    const std::uint32_t zeroThen = zeroAfter & (((fromTheOne >> 2) & 1) ^ 1) & (zeros <= 2);
    bits.Take(Field(LENGTH_TOKEN_BITS, zeros) + zeroAfter + (zeroThen & (zeros == 2)));
    const std::uint32_t index = Field(LENGTH_INDEX, zeros) + zeroAfter + zeroThen;
    const std::uint32_t codeBits = Field(LENGTH_CODE_BITS, zeros) + (zeroAfter & (zeros <= 2));
    const std::uint32_t extraBits = index >= 8 ? index - 7 : 0;
    const std::uint32_t base = index >= 8 ? 8 + (1u << extraBits) : Field(SHORT_LENGTHS, index);
    return base + ((first >> codeBits) & ((1u << extraBits) - 1));
}

// The distance codes: 2 to 8 bits, the high code the code's index; the low
// bits follow. The first 3 bits pick the shape, except that 0 0 0 1 has 3
// bits after its prefix, where 0 0 0 0 has 4, and that 0 1 0 0 0 0 has one
// bit more: 0 1 0 0 0 0 b is the high code 23 - b. As for the length,
// where the next token starts comes first.
template <typename Bits> constexpr std::uint32_t DecodeDistance(Bits& bits, std::uint32_t lowBits) {
    using namespace computed_codes;
    const std::uint32_t first = bits.Peek(14);
    const std::uint32_t key = first & 7;
    const std::uint32_t threeAfter = (first & 0xF) == 0b1000;
    const std::uint32_t oneBitMore = (first & 0x3F) == 0b000010;
    const std::uint32_t codeBits = Field(DISTANCE_CODE_BITS, key) - threeAfter + oneBitMore;
    bits.Take(codeBits + lowBits);
    const std::uint32_t suffixBits = Field(DISTANCE_SUFFIX_BITS, key) - threeAfter;
    // The reverse of the suffix's k bits is the high k of the 4 bits' reverse.
    const std::uint32_t reversed =
        ReverseNibble(first >> Field(DISTANCE_PREFIX_BITS, key)) >> (4 - suffixBits);
    const std::uint32_t high = 16 * (Field(DISTANCE_TOP_HIGH, key) - threeAfter) +
                               Field(DISTANCE_TOP_LOW, key) - reversed +
                               (oneBitMore & ((first >> 6) ^ 1));
    return (high << lowBits) | ((first >> codeBits) & ((1u << lowBits) - 1));
}
