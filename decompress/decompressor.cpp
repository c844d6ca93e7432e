#include "decompress/decompressor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

tcDecompressor::tcDecompressor(tcBitstream& bitstream) : m_pBitstream(&bitstream) {
    const std::int32_t mode = m_pBitstream->Get(8);
    std::printf("Literal setting: %d\n", mode);
    if (mode == 1) {
        ReportDecodeError("Variable-length literals are not supported.");
    }
    if (mode != 0) {
        ReportDecodeError("Bad header.");
    }
    const std::int32_t dictionaryBits = m_pBitstream->Get(8);
    m_nDictionaryBits = static_cast<std::uint8_t>(dictionaryBits);
    if (dictionaryBits < 4 || dictionaryBits > 6) {
        ReportDecodeError("Bad second header byte.");
    }
    m_nWindowSize = 1u << (dictionaryBits + 6);
    m_nWindowPos = 0;
}

// Within one call the output buffer is its own history: a copy reads its
// source from dst, and from the window only where it reaches back before the
// call's first byte. The window catches up once, when the call ends, and then
// holds what a window written byte by byte would hold.
void tcDecompressor::Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit) {
    std::uint32_t stored = 0; // not count itself: a store into dst may alias it
    std::uint32_t resumeAt = 0;
    tcToken token{};
    for (;;) {
        ReadToken(token);
        if (token.nType == TOKEN_LITERAL) {
            dst[stored++] = token.nLiteral;
            resumeAt = stored;
            if (stored >= limit) {
                break;
            }
        } else if (token.nType == TOKEN_COPY) {
            // The limit can only be reached on the run's last byte, so the
            // bytes before it need no test of their own.
            const std::uint32_t run = std::min(token.nLength, limit - stored);
            Copy(dst, stored, token.nDistance + 1, run);
            stored += run;
            if (stored >= limit) {
                // Stopping at the limit leaves the window position where the
                // copy began, also on the copy's last byte.
                break;
            }
            resumeAt = stored;
        } else {
            break;
        }
    }
    KeepHistory(dst, stored);
    m_nWindowPos = (m_nWindowPos + resumeAt) & (m_nWindowSize - 1);
    count = stored;
}

namespace {

// Each of the `length` bytes at `out` repeats the byte `back` before it. A
// copy longer than its distance reaches the bytes it has itself just written,
// so the run of `back` bytes repeats: it is copied in pieces that each read
// only bytes already in place, a whole number of runs at a time.
void RepeatBack(std::uint8_t* out, std::uint32_t back, std::uint32_t length) {
    const std::uint8_t* from = out - back;
    if (back == 1) {
        std::memset(out, *from, length);
        return;
    }
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t piece = std::min(done + back, length - done);
        std::memcpy(out + done, from, piece);
        done += piece;
    }
}

} // namespace

// Copies `length` bytes to dst[at], each equal to the byte produced `back`
// bytes before it. Bytes from before this call are in the window, which still
// holds them: it is written only when the call ends.
void tcDecompressor::Copy(std::uint8_t* dst, std::uint32_t at, std::uint32_t back,
                          std::uint32_t length) {
    std::uint32_t fromWindow = back > at ? std::min(back - at, length) : 0;
    const std::uint32_t mask = m_nWindowSize - 1;
    for (std::uint32_t i = 0; i < fromWindow; ++i) {
        dst[at + i] = m_window[(m_nWindowPos + at + i - back) & mask];
    }
    if (fromWindow < length) {
        RepeatBack(dst + at + fromWindow, back, length - fromWindow);
    }
}

// Puts the call's last bytes (at most a window's worth) where a window
// written byte by byte would have them.
void tcDecompressor::KeepHistory(const std::uint8_t* dst, std::uint32_t count) {
    const std::uint32_t mask = m_nWindowSize - 1;
    for (std::uint32_t i = count - std::min(count, m_nWindowSize); i < count; ++i) {
        m_window[(m_nWindowPos + i) & mask] = dst[i];
    }
}
