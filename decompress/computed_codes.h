#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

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

// `fields` packed into one constant, `width` bits to each, the first lowest.
constexpr std::uint64_t Packed(std::uint32_t width, std::initializer_list<std::uint32_t> fields) {
    std::uint64_t packed = 0;
    std::uint32_t shift = 0;
    for (const std::uint32_t field : fields) {
        packed |= std::uint64_t{field} << shift;
        shift += width;
    }
    return packed;
}

constexpr std::uint32_t Field(std::uint64_t packed, std::uint32_t width, std::uint32_t at) {
    return static_cast<std::uint32_t>(packed >> (width * at)) & ((1u << width) - 1);
}

// Each nibble reversed: the first bit read of a group of up to 4 becomes
// its highest.
inline constexpr std::uint64_t REVERSED_NIBBLES =
    Packed(4, {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15});

// The length codes, by their leading 0s (z, at most 7) and the bit after
// the first 1 (a), as key 2z + a: the code's index in fixed_codes.h, its
// bit count, and its bit count with the extra bits. The first three keys
// with a = 0 have one bit more, which picks the next index when it is 0;
// of those only key 4 then has an extra bit.
inline constexpr std::uint64_t LENGTH_INDEX =
    Packed(4, {1, 0, 4, 3, 7, 6, 10, 9, 12, 11, 13, 13, 14, 14, 15, 15});
inline constexpr std::uint64_t LENGTH_CODE_BITS =
    Packed(4, {3, 2, 4, 3, 5, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7});
inline constexpr std::uint64_t LENGTH_TOKEN_BITS =
    Packed(4, {3, 2, 4, 3, 5, 4, 8, 7, 11, 10, 12, 12, 14, 14, 15, 15});
inline constexpr std::uint32_t LENGTH_ONE_BIT_MORE = 0b10101;
inline constexpr std::uint32_t LENGTH_KEY_WITH_EXTRA = 4;
// The lengths of the first 8 indexes; from 8 on, index 7 + k has k extra
// bits on a base of 8 + 2^k.
inline constexpr std::uint64_t SHORT_LENGTHS = Packed(4, {3, 2, 4, 5, 6, 7, 8, 9});

// The distance codes, by their first 3 bits: a prefix of P bits, then k
// bits b1..bk whose reverse r gives the high code TOP - r; P + k bits in all.
inline constexpr std::uint64_t DISTANCE_TOP = Packed(8, {63, 6, 22, 0, 39, 2, 22, 0});
inline constexpr std::uint64_t DISTANCE_PREFIX_BITS = Packed(4, {4, 3, 2, 2, 3, 3, 2, 2});
inline constexpr std::uint64_t DISTANCE_SUFFIX_BITS = Packed(4, {4, 2, 4, 0, 4, 1, 4, 0});
inline constexpr std::uint64_t DISTANCE_CODE_BITS = Packed(4, {8, 5, 6, 2, 7, 4, 6, 2});

} // namespace computed_codes

// The length codes: 2 to 7 bits, then 0 to 8 extra bits. Where the next
// code starts comes first, from the key alone: the next token waits only
// for that, while the length itself is worked out beside it.
template <typename Bits> constexpr std::uint32_t DecodeLength(Bits& bits) {
    using namespace computed_codes;
    const std::uint32_t first = bits.Peek(16);
    const auto zeros = static_cast<std::uint32_t>(std::countr_zero(first | 0x80u));
    const std::uint32_t fromTheOne = first >> zeros;
    const std::uint32_t key = 2 * zeros + ((fromTheOne >> 1) & 1);
    const std::uint32_t zeroAfter = ((fromTheOne >> 2) & 1) ^ 1;
    bits.Take(Field(LENGTH_TOKEN_BITS, 4, key) + ((key == LENGTH_KEY_WITH_EXTRA) & zeroAfter));
    const std::uint32_t oneBitMore = (LENGTH_ONE_BIT_MORE >> key) & 1;
    const std::uint32_t index = Field(LENGTH_INDEX, 4, key) + (oneBitMore & zeroAfter);
    const std::uint32_t codeBits = Field(LENGTH_CODE_BITS, 4, key);
    const std::uint32_t extraBits = index >= 8 ? index - 7 : 0;
    const std::uint32_t base = index >= 8 ? 8 + (1u << extraBits) : Field(SHORT_LENGTHS, 4, index);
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
    const std::uint32_t codeBits = Field(DISTANCE_CODE_BITS, 4, key) - threeAfter + oneBitMore;
    bits.Take(codeBits + lowBits);
    const std::uint32_t prefixBits = Field(DISTANCE_PREFIX_BITS, 4, key);
    const std::uint32_t suffixBits = Field(DISTANCE_SUFFIX_BITS, 4, key) - threeAfter;
    const std::uint32_t suffix = (first >> prefixBits) & ((1u << suffixBits) - 1);
    const std::uint32_t reversed = Field(REVERSED_NIBBLES, 4, suffix) >> (4 - suffixBits);
    const std::uint32_t high = Field(DISTANCE_TOP, 8, key) - 16 * threeAfter - reversed +
                               (oneBitMore & ((first >> 6) ^ 1));
    return (high << lowBits) | ((first >> codeBits) & ((1u << lowBits) - 1));
}
