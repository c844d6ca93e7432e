#pragma once

#include <cstdint>

#include "decompress/bitstream.h"
#include "decompress/token.h"

// Returns the low `width` bits of `value` in reverse order; 0 for width 0.
std::uint32_t ReverseBits(std::uint32_t value, std::uint32_t width);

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
    void ReadToken(tcToken& token);
    // A length from 2 to 519 (519 is the end-of-stream code).
    std::uint32_t ReadLength();
    // A distance value: a high code shifted above `lowBits` further bits.
    std::uint32_t ReadDistance(std::uint32_t lowBits);
    std::uint32_t ReadDistanceLowBits(std::uint8_t high, std::uint32_t lowBits);

    // Expands tokens into dst until the end-of-stream code, the end of the
    // input, or until `limit` bytes are stored; the caller cannot tell which.
    // `count` is set to 0 first and ends as the number of bytes stored. dst
    // must hold `limit` bytes. The stream is left just past the byte that
    // held the last bit read.
    void Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);

    std::uint8_t DictionaryBits() const { return m_nDictionaryBits; }
    std::uint32_t WindowSize() const { return m_nWindowSize; }
    std::uint32_t WindowPos() const { return m_nWindowPos; }

private:
    // Get() for the codes of a copy: the end of input anywhere inside them
    // marks the token as cut short instead of letting the mark's bit 31 leak
    // into a length or a distance.
    std::uint32_t CodeBits(std::uint32_t count);
    bool CodeBit() { return CodeBits(1) != 0; }
    void Copy(const tcToken& token, std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);

    tcBitstream* m_pBitstream;
    std::uint8_t m_nDictionaryBits = 0;
    std::uint32_t m_nWindowSize = 0;
    std::uint32_t m_nWindowPos = 0;
    // Zeroed, so that a copy reaching back before the chunk's first byte
    // yields defined bytes.
    std::uint8_t m_window[4096] = {};
    bool m_bCutShort = false;
};
