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

    // Makes sure `count` bits (up to 24) are in hand. When the stream runs
    // out first, the missing bits read as 0, RanOut() turns true and no
    // further byte is asked for. Returns !RanOut().
    bool Need(std::uint32_t count) {
        while (m_nCount < count) {
            const int byte = tcBitstream::ReadByte(m_pFile);
            if (byte == EOF) {
                RunOut();
                return false;
            }
            m_nBits |= static_cast<std::uint32_t>(byte) << m_nCount;
            m_nCount += 8;
        }
        return !m_bRanOut;
    }

    bool RanOut() const { return m_bRanOut; }

    // The next `count` bits, first bit lowest; they must be in hand.
    std::uint32_t Take(std::uint32_t count) {
        const std::uint32_t bits = m_nBits & ((1u << count) - 1u);
        m_nBits >>= count;
        m_nCount -= count;
        return bits;
    }

    // The next 8 bits while fewer than 8 are in hand, as after a literal's
    // flag: exactly one byte is missing, so no test decides whether to fetch.
    // If the stream has run out, the bits in hand with the high ones 0.
    std::uint32_t TakeByte() {
        const int byte = tcBitstream::ReadByte(m_pFile);
        if (byte == EOF) {
            const std::uint32_t bits = m_nBits;
            RunOut();
            return bits;
        }
        const std::uint32_t joined = m_nBits | static_cast<std::uint32_t>(byte) << m_nCount;
        m_nBits = joined >> 8;
        return joined & 0xFFu;
    }

    // Hands the bits still in hand back to the bit reader: none once the
    // stream has run out.
    void Release() {
        m_pSource->m_nCurrentByte = static_cast<std::uint8_t>(m_bRanOut ? 0 : m_nBits);
        m_pSource->m_nBitsLeft = static_cast<std::uint8_t>(m_bRanOut ? 0 : m_nCount);
    }

private:
    // The rest of the token reads zeros: more of them than any code takes.
    void RunOut() {
        m_bRanOut = true;
        m_nBits = 0;
        m_nCount = 0x10000;
    }

    tcBitstream* m_pSource;
    std::FILE* m_pFile;
    std::uint32_t m_nBits;
    std::uint32_t m_nCount;
    bool m_bRanOut = false;
};
