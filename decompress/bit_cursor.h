#pragma once

#include <cstdint>
#include <cstdio>

#include "decompress/bitstream.h"

// The token decoder's hold on a tcBitstream while it decodes: the bits in
// hand widened from one byte to a word, so that a code's bits are gathered
// with one test for a missing byte where Get() makes one test per group.
//
// Bytes are still fetched one at a time and only when a bit is needed: the
// decoder asks Need() only for bits that every continuation of the code it
// is reading goes on to use, so no byte beyond the last bit used is taken.
// Fewer than 8 bits are in hand after each token, as in the bit reader.
//
// Lives in one function's registers; Release() hands what is left back to
// the bit reader.
class tcBitCursor {
public:
    explicit tcBitCursor(tcBitstream& source) noexcept
        : m_pSource(&source), m_pFile(source.m_pFile), m_nBits(source.m_nCurrentByte),
          m_nCount(source.m_nBitsLeft) {}

    // Makes sure `count` bits (up to 16) are in hand; false if the stream
    // runs out first. Then the missing bits read as 0 for the rest of the
    // token, no further byte is asked for, and RanOut() is true. Fewer than
    // 8 bits in hand need one byte for a count up to 8, so the second test
    // is there only for larger counts.
    bool Need(std::uint32_t count) {
        if (m_nCount < count) {
            if (!Fetch()) {
                RunOut();
                return false;
            }
            if (count > 8 && m_nCount < count && !Fetch()) {
                RunOut();
                return false;
            }
        }
        return true;
    }

    // Makes sure `count` bits (up to 8) are in hand; false if the stream
    // runs out first, and then the bits in hand stay as they are.
    bool Gather(std::uint32_t count) { return m_nCount >= count || Fetch(); }

    // No token takes enough bits to bring the count from RAN_OUT below this.
    bool RanOut() const { return m_nCount >= RAN_OUT / 2; }
    // The rest of the token reads zeros, and no byte is asked for any more.
    void RunOut() {
        m_nBits = 0;
        m_nCount = RAN_OUT;
    }

    std::uint32_t Count() const { return m_nCount; }

    // The next `count` bits, first bit lowest; they must be in hand.
    std::uint32_t Take(std::uint32_t count) {
        const std::uint32_t bits = m_nBits & ((1u << count) - 1u);
        m_nBits >>= count;
        m_nCount -= count;
        return bits;
    }

    // All the bits in hand. The cursor is left empty, so the next Gather()
    // or Need() tries the stream again.
    std::uint32_t TakeAll() {
        const std::uint32_t bits = m_nBits;
        m_nBits = 0;
        m_nCount = 0;
        return bits;
    }

    // The next 8 bits; if the stream runs out first, the bits in hand with
    // the missing high ones 0.
    std::uint32_t TakeByte() { return Gather(8) ? Take(8) : TakeAll(); }

    // Hands the bits still in hand back to the bit reader: none once the
    // stream has run out.
    void Release() {
        const bool empty = RanOut();
        m_pSource->m_nCurrentByte = static_cast<std::uint8_t>(empty ? 0 : m_nBits);
        m_pSource->m_nBitsLeft = static_cast<std::uint8_t>(empty ? 0 : m_nCount);
    }

private:
    // One byte more in hand; false, with nothing changed, at the end of the
    // stream.
    bool Fetch() {
        const int byte = tcBitstream::ReadByte(m_pFile);
        if (byte == EOF) {
            return false;
        }
        m_nBits |= static_cast<std::uint32_t>(byte) << m_nCount;
        m_nCount += 8;
        return true;
    }

    // The count once the stream has run out inside a token: zeros to take.
    static constexpr std::uint32_t RAN_OUT = 0x10000;

    tcBitstream* m_pSource;
    std::FILE* m_pFile;
    std::uint32_t m_nBits;
    std::uint32_t m_nCount;
};
