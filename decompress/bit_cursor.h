#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "decompress/bitstream.h"

// The token decoder's hold on a tcBitstream while it decodes: the bits in
// hand widened from one byte to a word.
//
// Reading ahead, the cursor takes its bytes from the bit reader's buffer,
// filled with fread, and RefillWord() tops the bits in hand up a whole word
// at a time. Release() then puts the stream back just past the last byte
// whose bits were used, so whoever reads the stream next finds it where a
// reader of one byte at a time would have left it.
//
// Over a stream that cannot seek, nothing read could be given back: bytes
// are fetched one at a time and only when a bit is needed. The decoder asks
// Need() only for bits that every continuation of the code it is reading
// goes on to use, so no byte beyond the last bit used is taken, and fewer
// than 8 bits are in hand after each token.
//
// Expand keeps one cursor for all the tokens of a call, a local that its
// loops take by reference or by value once they are inlined, so that its
// fields stay in registers: no store into the output can alias them. The bit
// reader gets its byte in hand and its count back only from Release().
class tcBitCursor {
public:
    enum class tcFetch { OneByteAtATime, ReadAhead };

    // The fewest bits in hand after Refill() or a true RefillWord().
    static constexpr std::uint32_t REFILL_BITS = 56;

    tcBitCursor(tcBitstream& source, tcFetch fetch)
        : m_pSource(&source), m_pFile(source.m_pFile), m_pNext(source.m_readAhead),
          m_pEnd(source.m_readAhead), m_nBits(source.m_nCurrentByte), m_nCount(source.m_nBitsLeft),
          m_bReadAhead(fetch == tcFetch::ReadAhead && source.CanPutBack()) {}

    // Before a token: at least REFILL_BITS in hand, loaded as one word,
    // where the buffer holds 8 bytes more; false, with nothing changed, where
    // it does not, and always when fetching one byte at a time.
    bool RefillWord() {
        if (m_pEnd - m_pNext < 8) {
            return false;
        }
        Refill();
        return true;
    }

    // How many refills in a row surely find a word in the buffer: each
    // moves the pointer on by 7 bytes at most.
    std::uint32_t SureRefills() const {
        const std::ptrdiff_t held = m_pEnd - m_pNext;
        return held < 8 ? 0 : static_cast<std::uint32_t>(held - 8) / 7 + 1;
    }

    // RefillWord() where SureRefills() says the word is there. Then Word()
    // is the stream's next 64 bits, those above the count too.
    void Refill() {
        // The pointer moves past the whole bytes that fit, which makes the
        // count REFILL_BITS plus the bits it had beyond whole bytes. The bits
        // above the count are those of the next byte, so loading it again ORs
        // the same bits in.
        static_assert(REFILL_BITS == 64 - 8, "whole bytes up to the word's last");
        m_nBits = ShiftedIn(m_nBits, LoadWord(m_pNext), m_nCount);
        m_pNext += (63 - m_nCount) / 8;
        m_nCount |= REFILL_BITS;
    }

    // Before a token of the careful loop: RefillWord(), and where it cannot,
    // refills the buffer and takes what it holds, up to REFILL_BITS or more;
    // where the stream ends sooner, the token's Need() calls find out.
    // Fetching one byte at a time, does nothing.
    void RefillNearTheEnd() {
        if (!m_bReadAhead || RefillWord()) {
            return;
        }
        FillBuffer();
        if (RefillWord()) {
            return;
        }
        while (m_nCount < REFILL_BITS && m_pNext != m_pEnd) {
            m_nBits |= std::uint64_t{*m_pNext++} << m_nCount;
            m_nCount += 8;
        }
    }

    // Makes sure `count` bits (up to 16) are in hand, for a code that goes
    // on whatever the stream holds; false if the stream runs out first.
    // Unlike TryGather(), it then runs out: the bits in hand are dropped,
    // every bit of the rest of the token reads as 0, no further byte is
    // asked for, and RanOut() is true. Fewer than 8 bits in hand need one
    // byte for a count up to 8, so the second test is there only for larger
    // counts.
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

    // Makes sure `count` bits (up to 8) are in hand, at a token's first bit
    // or for a literal's byte; false if the stream runs out first. Unlike
    // Need(), it then keeps the bits in hand as they are, to be read as a
    // token cut short.
    bool TryGather(std::uint32_t count) { return m_nCount >= count || Fetch(); }

    // No token takes enough bits to bring the count from RAN_OUT below this.
    bool RanOut() const { return m_nCount >= RAN_OUT / 2; }
    // The rest of the token reads zeros, and no byte is asked for any more.
    void RunOut() {
        m_nBits = 0;
        m_nCount = RAN_OUT;
    }

    std::uint32_t Count() const { return m_nCount; }

    // All the bits in hand, the next one lowest.
    std::uint64_t Word() const { return m_nBits; }
    // Drops the next `count` bits (up to 63), which must be in hand.
    void Skip(std::uint32_t count) {
        m_nBits = ShiftedRight(m_nBits, count);
        m_nCount -= count;
    }

    // Skip() for 1 to 31 bits.
    void SkipFew(std::uint32_t count) {
        m_nBits = ShiftedRightFew(m_nBits, count);
        m_nCount -= count;
    }

    // The next `count` bits (up to 16), first bit lowest; they must be in hand.
    std::uint32_t Take(std::uint32_t count) {
        const auto bits = static_cast<std::uint32_t>(m_nBits & ((1u << count) - 1u));
        m_nBits >>= count;
        m_nCount -= count;
        return bits;
    }

    // The next `count` bits (up to 16), first bit lowest, left in hand;
    // those not in hand read as 0.
    std::uint32_t Peek(std::uint32_t count) const {
        return static_cast<std::uint32_t>(m_nBits & ((1u << count) - 1u));
    }

    // All the bits in hand (fewer than 8). The cursor is left empty, so the
    // next TryGather() or Need() tries the stream again.
    std::uint32_t TakeAll() { return Take(m_nCount); }

    // The next 8 bits; if the stream runs out first, the bits in hand with
    // the missing high ones 0.
    std::uint32_t TakeByte() { return TryGather(8) ? Take(8) : TakeAll(); }

    // Hands the bits of the last byte used back to the bit reader, and the
    // whole bytes read ahead back to the stream: none once a bit was asked
    // for past the stream's end, since a reader of one byte at a time would
    // have taken every byte up to there, and met the end too.
    void Release() {
        if (RanOut()) {
            m_pSource->m_nCurrentByte = 0;
            m_pSource->m_nBitsLeft = 0;
            return;
        }
        const std::uint32_t partial = m_nCount % 8;
        m_pSource->m_nCurrentByte = static_cast<std::uint8_t>(m_nBits & ((1u << partial) - 1u));
        m_pSource->m_nBitsLeft = static_cast<std::uint8_t>(partial);
        if (m_bReadAhead && !m_bMetTheEnd) {
            m_pSource->PutBack(static_cast<std::size_t>(m_pEnd - m_pNext) + m_nCount / 8);
        }
    }

private:
    // Where the machine's words are 32 bits, the compiler shifts a word by a
    // count it cannot foresee with a double shift of its halves (shld, shrd),
    // which takes several cycles on some processors, where a shift of one
    // half takes one. There the halves are shifted apart.
#if defined(__i386__)
    static constexpr bool SHIFT_HALVES = true;
#else
    static constexpr bool SHIFT_HALVES = false;
#endif

    // bits | word << count, for a count up to 63. With the halves shifted
    // apart, a count of 32 or more leaves the low half of `bits` as it is:
    // ORed with a low half of 0 instead, it went through the stack in GCC's
    // i686 code.
    static std::uint64_t ShiftedIn(std::uint64_t bits, std::uint64_t word, std::uint32_t count) {
        if constexpr (!SHIFT_HALVES) {
            return bits | word << count;
        }
        auto low = static_cast<std::uint32_t>(bits);
        auto high = static_cast<std::uint32_t>(bits >> 32);
        const auto wordLow = static_cast<std::uint32_t>(word);
        const auto wordHigh = static_cast<std::uint32_t>(word >> 32);
        const std::uint32_t shift = count & 31;
        if (count < 32) {
            low |= wordLow << shift;
            // With the bits that cross from the low half: none for a shift of 0.
            high |= wordHigh << shift | (wordLow >> 1) >> (31 - shift);
        } else {
            high |= wordLow << shift;
        }
        return std::uint64_t{high} << 32 | low;
    }

    // word >> count, for a count up to 63. Shifted as one 64-bit value, the
    // word took a double shift and a pair of registers in GCC's i686 code,
    // which spilled the fast loop's other values for them.
    static std::uint64_t ShiftedRight(std::uint64_t word, std::uint32_t count) {
        if constexpr (!SHIFT_HALVES) {
            return word >> count;
        }
        const auto low = static_cast<std::uint32_t>(word);
        const auto high = static_cast<std::uint32_t>(word >> 32);
        const std::uint32_t shift = count & 31;
        const std::uint32_t highPart = high >> shift;
        // With the bits that cross from the high half: none for a shift of 0.
        const std::uint32_t lowPart = low >> shift | (high << 1) << (31 - shift);
        const bool far = count >= 32;
        return std::uint64_t{far ? 0 : highPart} << 32 | (far ? highPart : lowPart);
    }

    // word >> count, for a count from 1 to 31.
    static std::uint64_t ShiftedRightFew(std::uint64_t word, std::uint32_t count) {
        if constexpr (!SHIFT_HALVES) {
            return word >> count;
        }
        const auto low = static_cast<std::uint32_t>(word);
        const auto high = static_cast<std::uint32_t>(word >> 32);
        return std::uint64_t{high >> count} << 32 | (low >> count | high << (32 - count));
    }

    static std::uint64_t LoadWord(const std::uint8_t* bytes) {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes, sizeof word);
        } else {
            for (int i = 7; i >= 0; --i) {
                word = (word << 8) | bytes[i];
            }
        }
        return word;
    }

    void FillBuffer() {
        const std::size_t held =
            m_pSource->FillReadAhead(m_pNext, static_cast<std::size_t>(m_pEnd - m_pNext));
        m_pNext = m_pSource->m_readAhead;
        m_pEnd = m_pNext + held;
    }

    // One byte more in hand; false, with nothing changed, at the end of the
    // stream. Reading ahead, the buffer is empty here: RefillNearTheEnd()
    // took all it held unless 56 bits came into hand, more than any token
    // asks for, so only the stream can have more.
    bool Fetch() {
        if (!m_bReadAhead) {
            return FetchFromStream();
        }
        FillBuffer();
        if (m_pNext == m_pEnd) {
            m_bMetTheEnd = true;
            return false;
        }
        m_nBits |= std::uint64_t{*m_pNext++} << m_nCount;
        m_nCount += 8;
        return true;
    }

    bool FetchFromStream() {
        const int byte = tcBitstream::ReadByte(m_pFile);
        if (byte == EOF) {
            return false;
        }
        m_nBits |= static_cast<std::uint64_t>(byte) << m_nCount;
        m_nCount += 8;
        return true;
    }

    // The count once the stream has run out inside a token: zeros to take.
    static constexpr std::uint32_t RAN_OUT = 0x10000;

    tcBitstream* m_pSource;
    std::FILE* m_pFile;
    const std::uint8_t* m_pNext;
    const std::uint8_t* m_pEnd;
    std::uint64_t m_nBits;
    std::uint32_t m_nCount;
    bool m_bReadAhead;
    bool m_bMetTheEnd = false;
};
