#pragma once

#include <cstdint>

#include "decompress/bit_cursor.h"
#include "decompress/bitstream.h"
#include "decompress/code_trees.h"
#include "decompress/computed_codes.h"
#include "decompress/decoder_log.h"
#include "decompress/token.h"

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

    // Decodes the next token, reading the stream one byte at a time. A
    // stream that ends at a token's first bit, or anywhere inside a copy's
    // codes, gives tcTokenType::EndOfInput; one that ends inside a literal
    // gives that literal with the missing high bits 0.
    void ReadToken(tcToken& token) {
        tcBitCursor bits(*m_pBitstream, tcBitCursor::tcFetch::OneByteAtATime);
        ReadToken(bits, token, m_nDictionaryBits);
        bits.Release();
    }

    // Expands tokens into dst until the end-of-stream code, the end of the
    // input, or until `limit` bytes are stored; the caller cannot tell which.
    // `count` is set to 0 first and ends as the number of bytes stored.
    // `limit` is at least 1 and dst holds that many bytes. Bytes past those
    // stored may be written, and read, too, though none past `limit`. The
    // stream is left just past the byte that held the last bit read, as if
    // read one byte at a time: a stream that can seek is read ahead in
    // blocks and put back before Expand returns. Its end-of-file mark is set
    // only where a bit was wanted past its end; a read error stays marked on
    // it.
    void Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);

    std::uint8_t DictionaryBits() const { return m_nDictionaryBits; }
    std::uint32_t WindowSize() const { return m_nWindowSize; }
    std::uint32_t WindowPos() const { return m_nWindowPos; }

private:
    // ReadToken and ReadCutToken read through a cursor that Expand keeps
    // for all its tokens, in registers; the bit reader behind m_pBitstream
    // sits in memory that any byte stored into dst might alias.
    void ReadToken(tcBitCursor& bits, tcToken& token, std::uint32_t dictionaryBits);
    void ReadCutToken(tcBitCursor& bits, tcToken& token);
    // One token of the careful loop, which runs where the fast loop cannot:
    // near the end of the read-ahead buffer or of the output, or over a
    // stream read one byte at a time. The cursor goes in and out by value,
    // so that the loop's own copy never leaves its registers.
    template <std::uint32_t DICTIONARY_BITS>
    tcBitCursor CarefulToken(tcBitCursor bits, tcToken& token);
    // The fast loop: the tokens of a stretch where nothing runs short. The
    // read-ahead buffer holds a word more before each refill, and below
    // `fastEnd` the output has room for a run of literals and the longest
    // copy. It stops at the end code, before its flag.
    template <std::uint32_t DICTIONARY_BITS>
    void FastLoop(tcBitCursor& cursor, std::uint8_t* dst, std::uint32_t& stored,
                  std::uint32_t fastEnd);
    // Expand for one window size: with the number of low distance bits a
    // constant, their masks and shifts are too.
    template <std::uint32_t DICTIONARY_BITS>
    void ExpandWith(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit);
    template <bool ROOM_PAST>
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

// The token decoder is inline: the careful loop runs it once per token, and
// the codes are worth decoding without a call per bit.
//
// The decoder asks the cursor for bits only where every token or code below
// that point goes on to use them, a whole group at a time: 8 bits for a
// token's flag with the longest length code; the extra bits of a length;
// then the bits of a distance code, as each branch of its tree learns how
// many there are, with the low bits after them. Where the stream ends inside a copy's codes, the
// missing bits read as 0 and the token is cut short: the end of input.

inline void tcDecompressor::ReadToken(tcBitCursor& bits, tcToken& token,
                                      std::uint32_t dictionaryBits) {
    // Every token has 8 bits at least: a literal 9, a copy 8 or more and the
    // end code 16. So the flag and a whole length code come with one test.
    if (!bits.TryGather(8)) [[unlikely]] {
        ReadCutToken(bits, token);
        return;
    }
    if (bits.Take(1) == 0) {
        token.nType = tcTokenType::Literal;
        token.nLiteral = static_cast<std::uint8_t>(bits.TakeByte());
        return;
    }
    token.nType = tcTokenType::Copy;
    // Each branch of a tree asks only for the bits it uses.
    token.nLength = ReadLength(bits);
    // The end code's 8 extra bits are all 1, and a stream that ran out
    // inside them gives 0s: so it never stands for a cut copy.
    if (token.nLength == END_OF_STREAM_LENGTH) {
        token.nType = tcTokenType::EndOfStream;
        return;
    }
    // DistanceLowBits, with each tree's count of low bits a constant.
    token.nDistance =
        token.nLength == 2 ? ReadDistance(bits, 2) : ReadDistance(bits, dictionaryBits);
    if (bits.RanOut()) {
        token.nType = tcTokenType::EndOfInput;
    }
}

// A token whose first 8 bits the stream does not hold: the end of input at
// its first bit, a literal of the bits there are, or a copy cut short.
inline void tcDecompressor::ReadCutToken(tcBitCursor& bits, tcToken& token) {
    if (bits.Count() == 0) {
        token.nType = tcTokenType::EndOfInput;
    } else if (bits.Take(1) == 0) {
        token.nType = tcTokenType::Literal;
        token.nLiteral = static_cast<std::uint8_t>(bits.TakeAll());
    } else {
        token.nType = tcTokenType::EndOfInput;
        bits.RunOut();
    }
}
