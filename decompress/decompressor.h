#pragma once

#include <cstdint>

#include "decompress/bit_cursor.h"
#include "decompress/bitstream.h"
#include "decompress/decoder_log.h"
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
// writes "Literal setting: %d" with its first byte to the log. A header other
// than literal mode 0 with 4, 5 or 6 dictionary bits writes one "Error: " line
// there and throws tcDecodeError. Nothing else in a stream is ever reported: every bit
// pattern decodes to some token.
//
// The bit reader is not owned. One decoder serves one chunk.
class tcDecompressor {
public:
    explicit tcDecompressor(tcBitstream& bitstream, tcDecoderLog& log = StandardOutputLog());

    // Decodes the next token. A stream that ends at a token's first bit, or
    // anywhere inside a copy's codes, gives TOKEN_END_OF_INPUT; one that ends
    // inside a literal gives that literal with the missing high bits 0.
    void ReadToken(tcToken& token) {
        tcBitCursor bits(*m_pBitstream, tcBitCursor::tcFetch::OneByteAtATime);
        ReadToken(bits, token, m_nDictionaryBits);
        bits.Release();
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
    // The token decoder reads through a cursor that Expand keeps for all its
    // tokens, in registers; the bit reader behind m_pBitstream sits in memory
    // that any byte stored into dst might alias.
    // Each over a tcBitCursor, or over a tcRefilledBits where every bit of
    // the token is in hand.
    template <typename Bits>
    void ReadToken(Bits& bits, tcToken& token, std::uint32_t dictionaryBits);
    template <typename Bits> void ReadCutToken(Bits& bits, tcToken& token);
    template <typename Bits> std::uint32_t ReadLength(Bits& bits);
    template <typename Bits> std::uint32_t ReadDistance(Bits& bits, std::uint32_t lowBits);
    template <typename Bits>
    std::uint32_t ReadDistanceLowBits(Bits& bits, std::uint8_t high, std::uint32_t lowBits);
    // A token where the read-ahead buffer runs short, or over a stream read
    // one byte at a time. The cursor goes in and out by value, so that the
    // loop's own copy never leaves its registers.
    template <std::uint32_t DICTIONARY_BITS>
    tcBitCursor ReadTokenCarefully(tcBitCursor bits, tcToken& token);
    // Expand for one window size: with the number of low distance bits a
    // constant, their masks and shifts are too.
    template <std::uint32_t DICTIONARY_BITS>
    void ExpandWith(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);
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
};

// The token decoder is inline: Expand runs it once per token, and the codes
// are worth decoding without a call per bit.
//
// The decoder asks the cursor for bits only where every token or code below
// that point goes on to use them, a whole group at a time: 8 bits for a
// token's flag with the longest length code; the extra bits of a length;
// then the bits of a distance code, as each branch of its tree learns how
// many there are, with the low bits after them. Where the stream ends inside a copy's codes, the
// missing bits read as 0 and the token is cut short: the end of input.

template <typename Bits>
inline void tcDecompressor::ReadToken(Bits& bits, tcToken& token, std::uint32_t dictionaryBits) {
    // Every token has 8 bits at least: a literal 9, a copy 8 or more and the
    // end code 16. So the flag and a whole length code come with one test.
    if (!bits.Gather(8)) [[unlikely]] {
        ReadCutToken(bits, token);
        return;
    }
    if (bits.Take(1) == 0) {
        token.nType = TOKEN_LITERAL;
        token.nLiteral = static_cast<std::uint8_t>(bits.TakeByte());
        return;
    }
    token.nType = TOKEN_COPY;
    token.nLength = ReadLength(bits);
    if (token.nLength == END_OF_STREAM_LENGTH && !bits.RanOut()) {
        token.nType = TOKEN_END_OF_STREAM;
        return;
    }
    // Length-2 copies always take 2 low bits, so they reach at most 256 back.
    token.nDistance =
        token.nLength == 2 ? ReadDistance(bits, 2) : ReadDistance(bits, dictionaryBits);
    if (bits.RanOut()) {
        token.nType = TOKEN_END_OF_INPUT;
    }
}

// A token whose first 8 bits the stream does not hold: the end of input at
// its first bit, a literal of the bits there are, or a copy cut short.
template <typename Bits> inline void tcDecompressor::ReadCutToken(Bits& bits, tcToken& token) {
    if (bits.Count() == 0) {
        token.nType = TOKEN_END_OF_INPUT;
    } else if (bits.Take(1) == 0) {
        token.nType = TOKEN_LITERAL;
        token.nLiteral = static_cast<std::uint8_t>(bits.TakeAll());
    } else {
        token.nType = TOKEN_END_OF_INPUT;
        bits.RunOut();
    }
}

// The length codes as a decision tree. The whole code (7 bits at most) is
// in hand; extra bits are asked for where they come. The first two bits come
// from one Take(2), so 1 stands for the bits "1 0" and 2 for "0 1". Over 40%
// of the copies in both benchmark sets have length 3, the likely branch.
// clang-format off
template <typename Bits>
inline std::uint32_t tcDecompressor::ReadLength(Bits& bits) {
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
template <typename Bits>
inline std::uint32_t tcDecompressor::ReadDistance(Bits& bits, std::uint32_t lowBits) {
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

// The low bits are in hand: every branch above asked for them.
template <typename Bits>
inline std::uint32_t tcDecompressor::ReadDistanceLowBits(Bits& bits, std::uint8_t high,
                                                         std::uint32_t lowBits) {
    return (static_cast<std::uint32_t>(high) << lowBits) | bits.Take(lowBits);
}
