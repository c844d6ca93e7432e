#pragma once

#include <cstdint>

// The fixed codes of lengths and distances as decision trees, written out in
// code: each branch reads the bits it needs through the cursor `bits` (a
// tcBitCursor, or anything with its Need() and Take()), and no table is read
// while decoding. fixed_codes.h lists the codes each tree decodes, and
// decompressor.cpp checks at compile time that every one of them does.

// Returns the low `width` bits of `value` in reverse order; 0 for width 0.
constexpr std::uint32_t ReverseBits(std::uint32_t value, std::uint32_t width) {
    std::uint32_t reversed = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        reversed = (reversed << 1) | ((value >> i) & 1u);
    }
    return reversed;
}

// The length codes as a decision tree. The whole code (7 bits at most) is
// in hand; extra bits are asked for where they come. The first two bits come
// from one Take(2), so 1 stands for the bits "1 0" and 2 for "0 1". Over 40%
// of the copies in both benchmark sets have length 3, the likely branch.
// clang-format off
template <typename Bits> constexpr std::uint32_t ReadLength(Bits& bits) {
    const auto extra = [&bits](std::uint32_t count) {
        bits.Need(count);
        return bits.Take(count);
    };
    switch (bits.Take(2)) {
    [[likely]] case 3: return 3;                           // 1 1
    case 1: return bits.Take(1) != 0 ? 2 : 4;              // 1 0 1, 1 0 0
    case 2:                                                // 0 1 ...
        if (bits.Take(1) != 0) {
            return 5;                                      // 0 1 1
        }
        return bits.Take(1) != 0 ? 6 : 7;                  // 0 1 0 1, 0 1 0 0
    default: break;                                        // 0 0 ...
    }
    if (bits.Take(1) != 0) {                               // 0 0 1 ...
        if (bits.Take(1) != 0) {
            return 8;                                      // 0 0 1 1
        }
        return bits.Take(1) != 0 ? 9 : 10 + extra(1);      // 0 0 1 0 1, 0 0 1 0 0
    }
    if (bits.Take(1) != 0) {                               // 0 0 0 1 ...
        return bits.Take(1) != 0 ? 12 + extra(2) : 16 + extra(3);
    }
    switch (bits.Take(2)) {                                // 0 0 0 0 ...
    case 3: return 24 + extra(4);                          // 0 0 0 0 1 1
    case 1: return 40 + extra(5);                          // 0 0 0 0 1 0
    case 2: return 72 + extra(6);                          // 0 0 0 0 0 1
    default: return bits.Take(1) != 0 ? 136 + extra(7) : 264 + extra(8);
    }
}
// clang-format on

// The low bits come after a distance code; ReadDistance has asked for them
// with the code's last bits.
template <typename Bits>
constexpr std::uint32_t ReadDistanceLowBits(Bits& bits, std::uint8_t high, std::uint32_t lowBits) {
    return (static_cast<std::uint32_t>(high) << lowBits) | bits.Take(lowBits);
}

// The distance codes as a decision tree. Trailing groups of a code are taken
// at once, which puts the first bit read lowest; the code table counts them
// first bit highest, hence ReverseBits. The first two bits are nearly always
// in hand after the length code already; once a branch knows how long the
// rest of its code is, one Need() asks for it with the low bits. Whether that
// takes a byte depends on where the code falls in the stream's bytes, a
// branch that no predictor foresees, so there is one such test per code.
// High code 0, the likely branch, starts a third of the copies in both
// benchmark sets.
// clang-format off
template <typename Bits> constexpr std::uint32_t ReadDistance(Bits& bits, std::uint32_t lowBits) {
    std::uint32_t high = 0;
    bits.Need(2);
    switch (bits.Take(2)) {
    [[likely]] case 3:                                            // 1 1
        bits.Need(lowBits);
        high = 0;
        break;
    case 1:                                                       // 1 0 ...
        bits.Need(1);
        if (bits.Take(1) != 0) {
            bits.Need(1 + lowBits);
            high = bits.Take(1) != 0 ? 1 : 2;                     // 1 0 1 1, 1 0 1 0
        } else {
            bits.Need(2 + lowBits);
            high = 6 - ReverseBits(bits.Take(2), 2);              // 1 0 0 b1 b2
        }
        break;
    case 2: {                                                     // 0 1 ...
        bits.Need(4 + lowBits);
        const std::uint32_t r = ReverseBits(bits.Take(4), 4);
        if (r != 0) {
            high = 22 - r;                                        // 0 1 b1 b2 b3 b4
        } else {
            bits.Need(1 + lowBits);
            high = 23 - bits.Take(1);                             // 0 1 0 0 0 0 b1
        }
        break;
    }
    default:                                                      // 0 0 ...
        bits.Need(5 + lowBits);
        if (bits.Take(1) != 0) {
            high = 39 - ReverseBits(bits.Take(4), 4);             // 0 0 1 b1..b4
        } else if (bits.Take(1) != 0) {
            high = 47 - ReverseBits(bits.Take(3), 3);             // 0 0 0 1 b1..b3
        } else {
            bits.Need(4 + lowBits);
            high = 63 - ReverseBits(bits.Take(4), 4);             // 0 0 0 0 b1..b4
        }
        break;
    }
    return ReadDistanceLowBits(bits, static_cast<std::uint8_t>(high), lowBits);
}
// clang-format on
