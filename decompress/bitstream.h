#pragma once

#include <cstdint>
#include <cstdio>

#include "decompress/decode_error.h"

// Bit 31 of a Get() result: the stream ran out during that call.
inline constexpr std::uint32_t BITSTREAM_EOF_FLAG = 0x80000000u;

// Hands out the bits of a C stream, least significant bit of each byte first.
//
// Bytes are fetched one at a time and only when another bit is needed: the
// caller goes on reading the same stream from wherever the reader stopped,
// so there is no read-ahead and no buffer beyond the byte in hand. Bits of
// that byte still held when the reader is destroyed are lost.
//
// The stream is not owned; the reader never seeks or closes it.
class tcBitstream {
public:
    explicit tcBitstream(std::FILE* file) noexcept : m_pFile(file) {}

    // Returns the next `count` bits (at most 31) as a number, first bit least
    // significant. If the stream runs out first, returns the bits gathered in
    // this call with BITSTREAM_EOF_FLAG set, so the result is negative.
    // A count above 31 prints its "Error: " line and throws tcDecodeError.
    std::int32_t Get(std::uint32_t count);

private:
    bool FetchByte();
    [[noreturn]] static void CountExceeded();

    std::FILE* m_pFile;
    std::uint8_t m_nCurrentByte = 0;
    std::uint8_t m_nBitsLeft = 0;
};

inline bool tcBitstream::FetchByte() {
#if defined(_WIN32)
    const int byte = std::getc(m_pFile);
#else
    // One thread owns the stream, so the locking getc would only cost time.
    const int byte = getc_unlocked(m_pFile);
#endif
    if (byte == EOF) {
        return false;
    }
    m_nCurrentByte = static_cast<std::uint8_t>(byte);
    m_nBitsLeft = 8;
    return true;
}

inline std::int32_t tcBitstream::Get(std::uint32_t count) {
    if (count > 31) {
        CountExceeded();
    }
    std::uint32_t result = 0;
    std::uint32_t gathered = 0;
    do {
        if (m_nBitsLeft == 0 && !FetchByte()) {
            return static_cast<std::int32_t>(result | BITSTREAM_EOF_FLAG);
        }
        const std::uint32_t wanted = count - gathered;
        const std::uint32_t taken = wanted < m_nBitsLeft ? wanted : m_nBitsLeft;
        result |= (m_nCurrentByte & ((1u << taken) - 1u)) << gathered;
        m_nCurrentByte = static_cast<std::uint8_t>(m_nCurrentByte >> taken);
        m_nBitsLeft = static_cast<std::uint8_t>(m_nBitsLeft - taken);
        gathered += taken;
    } while (gathered != count);
    return static_cast<std::int32_t>(result);
}
