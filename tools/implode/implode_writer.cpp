/*
 * Turns tokens into the bits of one stream. The constructor writes the header, so every token
 * lands behind it. A flag bit opens each token, 0 for a literal and 1 for a copy; a copy continues
 * with a length code and then a distance code. The end of the stream is a copy flag with a
 * reserved length and no distance.
 */
#include "tools/implode/implode_writer.h"

#include <stdexcept>

namespace {

struct tcLengthCode {
    const char* bits;
    std::uint32_t base;
    std::uint32_t extraBits;
};

// A row covers the lengths from base to base + 2^extraBits - 1. The rows cover 2 to 519 without
// overlap, so their order does not matter for the lookup. Length 13 uses the row with base 12:
// "00011", then the value 1 in 2 extra bits.
constexpr tcLengthCode LENGTH_CODES[] = {
    {"11", 3, 0},      {"101", 2, 0},     {"100", 4, 0},       {"011", 5, 0},
    {"0101", 6, 0},    {"0100", 7, 0},    {"0011", 8, 0},      {"00101", 9, 0},
    {"00100", 10, 1},  {"00011", 12, 2},  {"00010", 16, 3},    {"000011", 24, 4},
    {"000010", 40, 5}, {"000001", 72, 6}, {"0000001", 136, 7}, {"0000000", 264, 8},
};

// `count` bits of `value`, most significant first: the trailing bits b1 b2 ...
// of a distance code.
void PutMsbFirst(tcBitWriter& bits, std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = count; i-- > 0;) {
        bits.PutBit(((value >> i) & 1u) != 0);
    }
}

// `high` is 0 to 63, and within each group the trailing bits count down as it rises: 10 gives "01"
// and then 22 - 10 = 12 as 1100.
void PutHighCode(tcBitWriter& bits, std::uint32_t high) {
    if (high == 0) {
        bits.PutCode("11");
    } else if (high <= 2) {
        bits.PutCode(high == 1 ? "1011" : "1010");
    } else if (high <= 6) {
        bits.PutCode("100");
        PutMsbFirst(bits, 6 - high, 2);
    } else if (high <= 21) {
        bits.PutCode("01");
        PutMsbFirst(bits, 22 - high, 4);
    } else if (high <= 23) {
        // The group above uses trailing values 15 to 1 only, which leaves "01" followed by 0000
        // free as the prefix for 22 and 23.
        bits.PutCode("010000");
        PutMsbFirst(bits, 23 - high, 1);
    } else if (high <= 39) {
        bits.PutCode("001");
        PutMsbFirst(bits, 39 - high, 4);
    } else if (high <= 47) {
        bits.PutCode("0001");
        PutMsbFirst(bits, 47 - high, 3);
    } else {
        bits.PutCode("0000");
        PutMsbFirst(bits, 63 - high, 4);
    }
}

} // namespace

tcImplodeWriter::tcImplodeWriter(std::uint8_t dictionaryBits) : m_nDictionaryBits(dictionaryBits) {
    m_bits.PutByte(0);
    m_bits.PutByte(dictionaryBits);
}

void tcImplodeWriter::Literal(std::uint8_t byte) {
    m_bits.PutBit(false);
    m_bits.PutByte(byte);
}

void tcImplodeWriter::Copy(std::uint32_t length, std::uint32_t distance) {
    // Length-2 copies have just 2 low distance bits, so their distances end at 64 * 4 - 1 = 255.
    // The check comes before any output, so a rejected copy leaves the stream unchanged.
    const std::uint32_t lowBits = length == 2 ? 2 : m_nDictionaryBits;
    if (length < 2 || length > 518 || distance >= (64u << lowBits)) {
        throw std::invalid_argument("copy length or distance out of range");
    }
    m_bits.PutBit(true);
    PutLength(length);
    PutDistance(distance, lowBits);
}

void tcImplodeWriter::EndOfStream() {
    m_bits.PutBit(true);
    // One above the longest copy: the last table row with all eight extra bits set, 264 + 255.
    PutLength(519);
}

void tcImplodeWriter::PutLength(std::uint32_t length) {
    for (const tcLengthCode& code : LENGTH_CODES) {
        if (length >= code.base && length < code.base + (1u << code.extraBits)) {
            m_bits.PutCode(code.bits);
            m_bits.PutBits(length - code.base, code.extraBits);
            return;
        }
    }
}

void tcImplodeWriter::PutDistance(std::uint32_t distance, std::uint32_t lowBits) {
    // With 6 low bits, distance 300 splits into 4 for the high code and 44 for the low bits.
    PutHighCode(m_bits, distance >> lowBits);
    m_bits.PutBits(distance & ((1u << lowBits) - 1u), lowBits);
}
