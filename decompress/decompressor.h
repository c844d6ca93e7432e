#pragma once

#include <cstdint>

#include "decompress/bitstream.h"
#include "decompress/token.h"

// Returns the low `width` bits of `value` in reverse order; 0 for width 0.
inline std::uint32_t ReverseBits(std::uint32_t value, std::uint32_t width) {
    std::uint32_t reversed = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        reversed = (reversed << 1) | ((value >> i) & 1u);
    }
    return reversed;
}

// Decoder of one PKWARE DCL "implode" stream with plain 8-bit literals.
//
// Construction reads the 2-byte stream header through the bit reader and
// prints "Literal setting: %d\n" with its first byte. A header other than
// literal mode 0 with 4, 5 or 6 dictionary bits prints one "Error: " line and
// throws tcDecodeError. Nothing else in a stream is ever reported: every bit
// pattern decodes to some token.
//
// The bit reader is not owned. One decoder serves one chunk.
class tcDecompressor {
public:
    explicit tcDecompressor(tcBitstream& bitstream);

    // Decodes the next token. A stream that ends at a token's first bit, or
    // anywhere inside a copy's codes, gives TOKEN_END_OF_INPUT; one that ends
    // inside a literal gives that literal with the missing high bits 0.
    void ReadToken(tcToken& token) { ReadToken(*m_pBitstream, token); }
    // A length from 2 to 519 (519 is the end-of-stream code).
    std::uint32_t ReadLength() { return ReadLength(*m_pBitstream); }
    // A distance value: a high code shifted above `lowBits` further bits.
    std::uint32_t ReadDistance(std::uint32_t lowBits) {
        return ReadDistance(*m_pBitstream, lowBits);
    }
    std::uint32_t ReadDistanceLowBits(std::uint8_t high, std::uint32_t lowBits) {
        return ReadDistanceLowBits(*m_pBitstream, high, lowBits);
    }

    // Expands tokens into dst until the end-of-stream code, the end of the
    // input, or until `limit` bytes are stored; the caller cannot tell which.
    // `count` is set to 0 first and ends as the number of bytes stored.
    // `limit` is at least 1 and dst holds that many bytes; nothing past
    // `count` is written. The stream is left just past the byte that held
    // the last bit read.
    void Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);

    std::uint8_t DictionaryBits() const { return m_nDictionaryBits; }
    std::uint32_t WindowSize() const { return m_nWindowSize; }
    std::uint32_t WindowPos() const { return m_nWindowPos; }

private:
    // The token decoder reads through whichever bit reader it is given:
    // Expand hands it a copy of its own, which can live in registers, where
    // the bit reader behind m_pBitstream sits in memory that any byte stored
    // into dst might alias.
    void ReadToken(tcBitstream& bits, tcToken& token);
    std::uint32_t ReadLength(tcBitstream& bits);
    std::uint32_t ReadDistance(tcBitstream& bits, std::uint32_t lowBits);
    std::uint32_t ReadDistanceLowBits(tcBitstream& bits, std::uint8_t high, std::uint32_t lowBits);
    // Get() for the codes of a copy: the end of input anywhere inside them
    // marks the token as cut short instead of letting the mark's bit 31 leak
    // into a length or a distance.
    std::uint32_t CodeBits(tcBitstream& bits, std::uint32_t count);
    bool CodeBit(tcBitstream& bits) { return CodeBits(bits, 1) != 0; }
    void Copy(std::uint8_t* dst, std::uint32_t at, std::uint32_t back, std::uint32_t length);
    void CopyAcrossCallStart(std::uint8_t* dst, std::uint32_t at, std::uint32_t back,
                             std::uint32_t length);
    void KeepHistory(const std::uint8_t* dst, std::uint32_t count);

    tcBitstream* m_pBitstream;
    std::uint8_t m_nDictionaryBits = 0;
    std::uint32_t m_nWindowSize = 0;
    std::uint32_t m_nWindowPos = 0;
    // Zeroed, so that a copy reaching back before the chunk's first byte
    // yields defined bytes.
    std::uint8_t m_window[4096] = {};
    bool m_bCutShort = false;
};

// The token decoder is inline: Expand runs it once per token, and the codes
// are worth decoding without a call per bit.

inline std::uint32_t tcDecompressor::CodeBits(tcBitstream& bits, std::uint32_t count) {
    const std::int32_t value = bits.Get(count);
    if (value < 0) {
        m_bCutShort = true;
        return 0;
    }
    return static_cast<std::uint32_t>(value);
}

inline void tcDecompressor::ReadToken(tcBitstream& bits, tcToken& token) {
    const std::int32_t flag = bits.Get(1);
    if (flag < 0) {
        token.nType = TOKEN_END_OF_INPUT;
        return;
    }
    if (flag == 0) {
        token.nType = TOKEN_LITERAL;
        // The bits left of the flag's byte and one new byte, joined in one
        // step with constant masks: the most frequent token stays cheap.
        token.nLiteral = static_cast<std::uint8_t>(bits.Get(8));
        return;
    }
    m_bCutShort = false;
    token.nType = TOKEN_COPY;
    token.nLength = ReadLength(bits);
    if (token.nLength == END_OF_STREAM_LENGTH && !m_bCutShort) {
        token.nType = TOKEN_END_OF_STREAM;
        return;
    }
    // Length-2 copies always take 2 low bits, so they reach at most 256 back.
    token.nDistance = ReadDistance(bits, token.nLength == 2 ? 2 : m_nDictionaryBits);
    if (m_bCutShort) {
        token.nType = TOKEN_END_OF_INPUT;
    }
}

// The length codes as a decision tree; the first two bits come from one
// Get(2), so 1 stands for the bits "1 0" and 2 for "0 1".
// clang-format off
inline std::uint32_t tcDecompressor::ReadLength(tcBitstream& bits) {
    switch (CodeBits(bits, 2)) {
    case 3: return 3;                                      // 1 1
    case 1: return CodeBit(bits) ? 2 : 4;                  // 1 0 1, 1 0 0
    case 2:                                                // 0 1 ...
        if (CodeBit(bits)) {
            return 5;                                      // 0 1 1
        }
        return CodeBit(bits) ? 6 : 7;                      // 0 1 0 1, 0 1 0 0
    default: break;                                        // 0 0 ...
    }
    if (CodeBit(bits)) {                                   // 0 0 1 ...
        if (CodeBit(bits)) {
            return 8;                                      // 0 0 1 1
        }
        return CodeBit(bits) ? 9 : 10 + CodeBits(bits, 1); // 0 0 1 0 1, 0 0 1 0 0
    }
    if (CodeBit(bits)) {                                   // 0 0 0 1 ...
        return CodeBit(bits) ? 12 + CodeBits(bits, 2) : 16 + CodeBits(bits, 3);
    }
    switch (CodeBits(bits, 2)) {                           // 0 0 0 0 ...
    case 3: return 24 + CodeBits(bits, 4);                 // 0 0 0 0 1 1
    case 1: return 40 + CodeBits(bits, 5);                 // 0 0 0 0 1 0
    case 2: return 72 + CodeBits(bits, 6);                 // 0 0 0 0 0 1
    default: return CodeBit(bits) ? 136 + CodeBits(bits, 7) : 264 + CodeBits(bits, 8);
    }
}
// clang-format on

// The distance codes as a decision tree. Trailing groups of a code are read
// with one Get, which puts the first bit read lowest; the code table counts
// them first bit highest, hence ReverseBits.
// clang-format off
inline std::uint32_t tcDecompressor::ReadDistance(tcBitstream& bits, std::uint32_t lowBits) {
    std::uint32_t high = 0;
    switch (CodeBits(bits, 2)) {
    case 3: high = 0; break;                               // 1 1
    case 1:                                                // 1 0 ...
        if (CodeBit(bits)) {
            high = CodeBit(bits) ? 1 : 2;                  // 1 0 1 1, 1 0 1 0
        } else {
            high = 6 - ReverseBits(CodeBits(bits, 2), 2);  // 1 0 0 b1 b2
        }
        break;
    case 2: {                                              // 0 1 ...
        const std::uint32_t r = ReverseBits(CodeBits(bits, 4), 4);
        high = r != 0 ? 22 - r : 23 - CodeBits(bits, 1);   // 0 1 0 0 0 0 b1
        break;
    }
    default:                                               // 0 0 ...
        if (CodeBit(bits)) {
            high = 39 - ReverseBits(CodeBits(bits, 4), 4); // 0 0 1 b1..b4
        } else if (CodeBit(bits)) {
            high = 47 - ReverseBits(CodeBits(bits, 3), 3); // 0 0 0 1 b1..b3
        } else {
            high = 63 - ReverseBits(CodeBits(bits, 4), 4); // 0 0 0 0 b1..b4
        }
        break;
    }
    return ReadDistanceLowBits(bits, static_cast<std::uint8_t>(high), lowBits);
}
// clang-format on

inline std::uint32_t tcDecompressor::ReadDistanceLowBits(tcBitstream& bits, std::uint8_t high,
                                                         std::uint32_t lowBits) {
    return (static_cast<std::uint32_t>(high) << lowBits) | CodeBits(bits, lowBits);
}
