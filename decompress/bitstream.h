#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "decompress/decode_error.h"
#include "decompress/decoder_log.h"

// Bit 31 of a Get() result: the stream ran out during that call.
inline constexpr std::uint32_t BITSTREAM_EOF_FLAG = 0x80000000u;

// Hands out the bits of a C stream, least significant bit of each byte first.
//
// Get() fetches bytes one at a time and only when another bit is needed: the
// caller goes on reading the same stream from wherever the reader stopped.
// Bits of the byte in hand still held when the reader is destroyed are lost.
//
// The stream is not owned; the reader never closes it. The token decoder
// borrows the reader's bits through a tcBitCursor (bit_cursor.h), which on a
// stream that can seek reads ahead into the reader's buffer and, when it is
// done, seeks the stream back to just past the last byte whose bits it used.
class tcBitstream {
public:
    explicit tcBitstream(std::FILE* file, tcDecoderLog& log = StandardOutputLog()) noexcept
        : m_pFile(file), m_pLog(&log) {}

    // Returns the next `count` bits (at most 31) as a number, first bit least
    // significant. If the stream runs out first, returns the bits gathered in
    // this call with BITSTREAM_EOF_FLAG set, so the result is negative.
    // A count above 31 writes its "Error: " line to the log and throws
    // tcDecodeError.
    std::int32_t Get(std::uint32_t count);

private:
    friend class tcBitCursor;

    static int ReadByte(std::FILE* file);
    std::int32_t GetAcrossBytes(std::uint32_t count);
    [[noreturn]] void CountExceeded() const;

    static constexpr std::size_t READ_AHEAD_BYTES = 8192;

    // Whether bytes read ahead can be given back to the stream.
    bool CanPutBack() const { return std::ftell(m_pFile) >= 0; }
    // Moves the `held` bytes at `from` to the front of the buffer and fills
    // the rest from the stream; returns how many bytes the buffer now holds.
    std::size_t FillReadAhead(const std::uint8_t* from, std::size_t held);
    // Gives the last `unread` bytes read ahead back to the stream. A fill
    // that met the end of the stream leaves it marked so, where a reader of
    // one byte at a time would not have asked for more.
    void PutBack(std::size_t unread);

    std::FILE* m_pFile;
    tcDecoderLog* m_pLog;
    std::uint8_t m_nCurrentByte = 0;
    std::uint8_t m_nBitsLeft = 0;
    std::uint8_t m_readAhead[READ_AHEAD_BYTES];
};

// One thread owns the stream, so the locking getc would only cost time.
inline int tcBitstream::ReadByte(std::FILE* file) {
#if defined(_WIN32)
    return _getc_nolock(file);
#else
    return getc_unlocked(file);
#endif
}

// Most calls want no more bits than the byte in hand still holds: that case
// touches no stream.
inline std::int32_t tcBitstream::Get(std::uint32_t count) {
    if (count > 31) {
        CountExceeded();
    }
    if (count <= m_nBitsLeft && m_nBitsLeft != 0) {
        const std::uint32_t bits = m_nCurrentByte & ((1u << count) - 1u);
        m_nCurrentByte = static_cast<std::uint8_t>(m_nCurrentByte >> count);
        m_nBitsLeft = static_cast<std::uint8_t>(m_nBitsLeft - count);
        return static_cast<std::int32_t>(bits);
    }
    return GetAcrossBytes(count);
}

// The bits in hand are too few (or there are none): all of them go into the
// result, then whole bytes while more than a byte is still wanted, and the
// last byte fetched keeps what is left over. The stream header's reads want
// 8 bits, so for them the loop never runs.
inline std::int32_t tcBitstream::GetAcrossBytes(std::uint32_t count) {
    std::uint32_t result = m_nCurrentByte;
    std::uint32_t gathered = m_nBitsLeft;
    m_nCurrentByte = 0;
    m_nBitsLeft = 0;
    int byte = ReadByte(m_pFile);
    for (; byte != EOF && count - gathered > 8; byte = ReadByte(m_pFile)) {
        result |= static_cast<std::uint32_t>(byte) << gathered;
        gathered += 8;
    }
    if (byte == EOF) {
        return static_cast<std::int32_t>(result | BITSTREAM_EOF_FLAG);
    }
    // The bits gathered and the new byte side by side; the low `count` of
    // them are the result, the rest stay in hand. Where Get is inlined with
    // a constant count, the mask and the shift by count are constants too.
    const std::uint64_t window =
        result | (std::uint64_t{static_cast<std::uint8_t>(byte)} << gathered);
    result = static_cast<std::uint32_t>(window & ((std::uint64_t{1} << count) - 1));
    m_nCurrentByte = static_cast<std::uint8_t>(window >> count);
    m_nBitsLeft = static_cast<std::uint8_t>(gathered + 8 - count);
    return static_cast<std::int32_t>(result);
}
