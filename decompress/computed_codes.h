#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

// The fixed codes of lengths and distances computed instead of walked as a
// decision tree, for the fast loop, where every bit of a copy is in hand: a
// tree's branch on data that no predictor foresees costs more than the
// arithmetic.
//
// What a code's first bits tell of it is packed into constants, a field of
// 4 or 8 bits to each case, which the arithmetic picks from with a shift:
// where such a shift is one instruction, nothing is read from memory. The
// tables below give each constant's fields. decompressor.cpp checks at
// compile time that these decode every code of fixed_codes.h, as the trees
// do.

namespace computed_codes {

// Fields of `width` bits, the first lowest, in one constant of 64 bits.
// Fields that do not fit do not compile.
constexpr std::uint64_t Packed(std::uint32_t width, std::initializer_list<std::uint32_t> fields) {
    if (fields.size() * width > 64) {
        throw std::invalid_argument("fields beyond 64 bits");
    }
    std::uint64_t packed = 0;
    std::uint32_t shift = 0;
    for (const std::uint32_t field : fields) {
        if (field >> width != 0) {
            throw std::invalid_argument("a field too wide");
        }
        packed |= std::uint64_t{field} << shift;
        shift += width;
    }
    return packed;
}

// Whether a 64-bit shift by a count known only at run time is one
// instruction: on machines of 64-bit words, and in WebAssembly, whose 32-bit
// build still has 64-bit integers of its own. Elsewhere (the Windows build,
// armhf) it takes several instructions and a test, which made the whole
// decoder 1.18 times slower there.
#if UINTPTR_MAX > 0xFFFFFFFFu || defined(__wasm__)
inline constexpr bool WIDE_SHIFTS = true;
#else
inline constexpr bool WIDE_SHIFTS = false;
#endif

// The fields of PACKED, one to a byte.
template <std::uint32_t WIDTH, std::uint64_t PACKED> struct tcFieldBytes {
    std::uint8_t fields[64 / WIDTH] = {};

    constexpr tcFieldBytes() {
        for (std::uint32_t at = 0; at < 64 / WIDTH; ++at) {
            fields[at] = static_cast<std::uint8_t>((PACKED >> (WIDTH * at)) & ((1u << WIDTH) - 1));
        }
    }
};
template <std::uint32_t WIDTH, std::uint64_t PACKED>
inline constexpr tcFieldBytes<WIDTH, PACKED> FIELD_BYTES{};

// Field `at` of WIDTH bits of PACKED. Without wide shifts, a constant whose
// fields fit in 32 bits is shifted as one of 32 bits; a wider one is read
// from its fields laid out as bytes, a load of one instruction where
// picking its half and shifting took six, which made the Windows build's
// decoder 1.04 times slower.
template <std::uint32_t WIDTH, std::uint64_t PACKED>
constexpr std::uint32_t FieldOf(std::uint32_t at) {
    constexpr std::uint32_t MASK = (1u << WIDTH) - 1;
    if constexpr (WIDE_SHIFTS) {
        return static_cast<std::uint32_t>(PACKED >> (WIDTH * at)) & MASK;
    } else if constexpr ((PACKED >> 32) == 0) {
        return (static_cast<std::uint32_t>(PACKED) >> (WIDTH * at)) & MASK;
    } else {
        return FIELD_BYTES<WIDTH, PACKED>.fields[at];
    }
}

template <std::uint64_t PACKED> constexpr std::uint32_t Field4(std::uint32_t at) {
    return FieldOf<4, PACKED>(at);
}

template <std::uint64_t PACKED> constexpr std::uint32_t Field8(std::uint32_t at) {
    return FieldOf<8, PACKED>(at);
}

// The length codes, by z, the 0s read before the first 1 (7 for the code of
// seven 0s). After that 1, each group tells its codes apart by the bits
// that follow: "1" picks its first code, "0 1" the second, "0 0" the third.
// A group of fewer codes reads fewer of those two bits; the bits it does not
// read are taken as set, so that they pick its first codes.
//
//   z   codes, each with its index in LENGTH_CODES      first index  set
//   0   1 1 (0)          1 0 1 (1)       1 0 0 (2)            0       -
//   1   0 1 1 (3)        0 1 0 1 (4)     0 1 0 0 (5)          3       -
//   2   0 0 1 1 (6)      0 0 1 0 1 (7)   0 0 1 0 0 (8)        6       -
//   3   0 0 0 1 1 (9)    0 0 0 1 0 (10)                       9       2nd
//   4   0 0 0 0 1 1 (11) 0 0 0 0 1 0 (12)                     11      2nd
//   5   0 0 0 0 0 1 (13)                                      13      both
//   6   0 0 0 0 0 0 1 (14)                                    14      both
//   7   0 0 0 0 0 0 0 (15)                                    15      both
inline constexpr std::uint64_t LENGTH_FIRST_INDEX = Packed(4, {0, 3, 6, 9, 11, 13, 14, 15});
inline constexpr std::uint64_t LENGTH_SET_AFTER = Packed(4, {0, 0, 0, 2, 2, 3, 3, 3});
// The step from the group's first index, by the two bits after the 1, the
// first of them lowest: 0 0 -> 2, 1 0 -> 0, 0 1 -> 1, 1 1 -> 0.
inline constexpr auto LENGTH_STEP = static_cast<std::uint32_t>(Packed(2, {2, 0, 1, 0}));
//
// Then by index, with `extra` bits read after the code and added to its
// base, and the base less 2^extra (the first 8 codes have no extra bits; from
// index 8 on the base is 8 + 2^extra):
//
//   index               0 1 2 3 4 5 6 7  8  9 10 11 12 13  14  15
//   length (base)       3 2 4 5 6 7 8 9 10 12 16 24 40 72 136 264
//   code bits           2 3 3 3 4 4 4 5  5  5  5  6  6  6   7   7
//   extra bits          0 0 0 0 0 0 0 0  1  2  3  4  5  6   7   8
//   base - 2^extra      2 1 3 4 5 6 7 8  8  8  8  8  8  8   8   8
inline constexpr std::uint64_t LENGTH_CODE_BITS =
    Packed(4, {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7});
inline constexpr std::uint64_t LENGTH_EXTRA_BITS =
    Packed(4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
inline constexpr std::uint64_t LENGTH_BASE_BELOW =
    Packed(4, {2, 1, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8});
//
// Where the distance code starts, though, is worked out from z and the bit
// after the 1 alone, j = 2z + that bit, without waiting for the index: the
// next token waits for this, and the index takes a few steps more. The bits
// of the code and its extra bits are the same for each code that j leaves
// open, but that 0 0 1 0 0 has one bit more than 0 0 1 0 1, its extra bit:
//
//   j            0 1 2 3 4 5 6 7  8  9 10 11 12 13 14 15
//   token bits   3 2 4 3 5 4 8 7 11 10 12 12 14 14 15 15
inline constexpr std::uint64_t LENGTH_TOKEN_BITS =
    Packed(4, {3, 2, 4, 3, 5, 4, 8, 7, 11, 10, 12, 12, 14, 14, 15, 15});

// The distance codes. Read first bit highest, the code is canonical: the
// longer a code, the lower its value, and within one code length the high
// codes fall as the values rise. So with v the first 8 bits read, first bit
// highest, and a code of 8 - s bits, its value is v >> s and its high code
// TOP(s) - (v >> s):
//
//   code bits   value, first bit highest       high codes   s   TOP(s)
//   2           1 1                            0            6   3
//   4           1 0 1 x                        1 to 2       4   12
//   5           1 0 0 x x                      3 to 6       3   22
//   6           0 1 x x x x, but 0 1 0 0 0 0   7 to 21      2   38
//   7           0 1 0 0 0 0 x, 0 0 1 x x x x,  22 to 47     1   55
//               0 0 0 1 x x x
//   8           0 0 0 0 x x x x                48 to 63     0   63
inline constexpr std::uint64_t DISTANCE_TOP = Packed(8, {63, 55, 38, 22, 12, 0, 3});
//
// The code's bit count comes from its first 4 bits read, the first lowest
// as a number k, but for one case: k = 2, 0 1 0 0, is followed by 0 0 in a
// code of 7 bits, by anything else in one of 6.
//
//   k           0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
//   code bits   8 5 6 2 7 4 6 2 7 5  6  2  7  4  6  2
inline constexpr std::uint64_t DISTANCE_CODE_BITS =
    Packed(4, {8, 5, 6, 2, 7, 4, 6, 2, 7, 5, 6, 2, 7, 4, 6, 2});
inline constexpr std::uint32_t DISTANCE_SEVEN_BITS_OF_SIX = 0b000010;

// The low 8 bits of `value` in reverse order, with no loop: the two products
// each lay copies of the byte side by side so that their masks pick four of
// its bits, every bit at a place that a third product, of three copies a
// byte apart, gathers into bits 16 to 23 in reverse order; no two of the
// bits it adds meet, so nothing carries.
constexpr std::uint32_t ReverseByte(std::uint32_t value) {
    const std::uint32_t byte = value & 0xFFu;
    const std::uint32_t spread = (byte * 0x0802u & 0x22110u) | (byte * 0x8020u & 0x88440u);
    return (spread * 0x10101u >> 16) & 0xFFu;
}

} // namespace computed_codes

// The length codes: 2 to 7 bits, then 0 to 8 extra bits. The bit count
// comes first: where the distance code starts waits only for that, while
// the length itself is worked out beside it.
template <typename Bits> constexpr std::uint32_t DecodeLength(Bits& bits) {
    using namespace computed_codes;
    const std::uint32_t first = bits.Peek(16);
    const auto zeros = static_cast<std::uint32_t>(std::countr_zero(first | 0x80u));
    const std::uint32_t next = first >> zeros >> 1;
    const std::uint32_t oneBitMore =
        static_cast<std::uint32_t>(zeros == 2) & static_cast<std::uint32_t>((next & 3) == 0);
    bits.Take(Field4<LENGTH_TOKEN_BITS>(2 * zeros + (next & 1)) + oneBitMore);
    const std::uint32_t after = (next | Field4<LENGTH_SET_AFTER>(zeros)) & 3;
    const std::uint32_t index =
        Field4<LENGTH_FIRST_INDEX>(zeros) + ((LENGTH_STEP >> (2 * after)) & 3);
    const std::uint32_t codeBits = Field4<LENGTH_CODE_BITS>(index);
    const std::uint32_t extraBits = Field4<LENGTH_EXTRA_BITS>(index);
    const std::uint32_t step = 1u << extraBits;
    return Field4<LENGTH_BASE_BELOW>(index) + step + ((first >> codeBits) & (step - 1));
}

// Whether the first 3 bits of a length code, the first lowest, are those of
// length 2, 1 0 1: no other code starts so.
inline constexpr std::uint32_t LENGTH_TWO_CODE = 0b101;

constexpr bool IsLengthTwoCode(std::uint32_t firstBits) {
    return (firstBits & 7) == LENGTH_TWO_CODE;
}

// The low bits of a copy's distance (DistanceLowBits), from the first bits
// of its length code: the code of length 2 is told from its first 3 bits,
// so that the end of the distance code, which the next token waits for,
// does not wait for the length, several steps more. Against waiting for the
// length: 0.97 of the hard set's decoding time on x86-64, 0.96 of the
// Windows build's under Wine.
template <std::uint32_t DICTIONARY_BITS>
constexpr std::uint32_t CopyLowBits(std::uint32_t firstBits) {
    return IsLengthTwoCode(firstBits) ? 2 : DICTIONARY_BITS;
}

// The distance codes: 2 to 8 bits, the high code; the low bits follow. As
// for the length, where the next token starts comes first.
template <typename Bits> constexpr std::uint32_t DecodeDistance(Bits& bits, std::uint32_t lowBits) {
    using namespace computed_codes;
    const std::uint32_t first = bits.Peek(14);
    const std::uint32_t codeBits =
        Field4<DISTANCE_CODE_BITS>(first & 0xF) + ((first & 0x3F) == DISTANCE_SEVEN_BITS_OF_SIX);
    bits.Take(codeBits + lowBits);
    const std::uint32_t shift = 8 - codeBits;
    const std::uint32_t high = Field8<DISTANCE_TOP>(shift) - (ReverseByte(first) >> shift);
    return (high << lowBits) | ((first >> codeBits) & ((1u << lowBits) - 1));
}
