#include "decompress/decompressor.h"

#include <cstdio>

std::uint32_t ReverseBits(std::uint32_t value, std::uint32_t width) {
    std::uint32_t reversed = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        reversed = (reversed << 1) | ((value >> i) & 1u);
    }
    return reversed;
}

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

std::uint32_t tcDecompressor::CodeBits(std::uint32_t count) {
    const std::int32_t bits = m_pBitstream->Get(count);
    if (bits < 0) {
        m_bCutShort = true;
        return 0;
    }
    return static_cast<std::uint32_t>(bits);
}

void tcDecompressor::ReadToken(tcToken& token) {
    const std::int32_t flag = m_pBitstream->Get(1);
    if (flag < 0) {
        token.nType = TOKEN_END_OF_INPUT;
        return;
    }
    if (flag == 0) {
        token.nType = TOKEN_LITERAL;
        token.nLiteral = static_cast<std::uint8_t>(m_pBitstream->Get(8));
        return;
    }
    m_bCutShort = false;
    token.nType = TOKEN_COPY;
    token.nLength = ReadLength();
    if (token.nLength == END_OF_STREAM_LENGTH && !m_bCutShort) {
        token.nType = TOKEN_END_OF_STREAM;
        return;
    }
    // Length-2 copies always take 2 low bits, so they reach at most 256 back.
    token.nDistance = ReadDistance(token.nLength == 2 ? 2 : m_nDictionaryBits);
    if (m_bCutShort) {
        token.nType = TOKEN_END_OF_INPUT;
    }
}

// The length codes as a decision tree; the first two bits come from one
// Get(2), so 1 stands for the bits "1 0" and 2 for "0 1".
std::uint32_t tcDecompressor::ReadLength() {
    switch (CodeBits(2)) {
    case 3: return 3;                              // 1 1
    case 1: return CodeBit() ? 2 : 4;              // 1 0 1, 1 0 0
    case 2:                                        // 0 1 ...
        if (CodeBit()) {
            return 5;                              // 0 1 1
        }
        return CodeBit() ? 6 : 7;                  // 0 1 0 1, 0 1 0 0
    default: break;                                // 0 0 ...
    }
    if (CodeBit()) {                               // 0 0 1 ...
        if (CodeBit()) {
            return 8;                              // 0 0 1 1
        }
        return CodeBit() ? 9 : 10 + CodeBits(1);   // 0 0 1 0 1, 0 0 1 0 0
    }
    if (CodeBit()) {                               // 0 0 0 1 ...
        return CodeBit() ? 12 + CodeBits(2) : 16 + CodeBits(3);
    }
    switch (CodeBits(2)) {                         // 0 0 0 0 ...
    case 3: return 24 + CodeBits(4);               // 0 0 0 0 1 1
    case 1: return 40 + CodeBits(5);               // 0 0 0 0 1 0
    case 2: return 72 + CodeBits(6);               // 0 0 0 0 0 1
    default: return CodeBit() ? 136 + CodeBits(7) : 264 + CodeBits(8);
    }
}

// The distance codes as a decision tree. Trailing groups of a code are read
// with one Get, which puts the first bit read lowest; the code table counts
// them first bit highest, hence ReverseBits.
std::uint32_t tcDecompressor::ReadDistance(std::uint32_t lowBits) {
    std::uint32_t high = 0;
    switch (CodeBits(2)) {
    case 3: high = 0; break;                                    // 1 1
    case 1:                                                     // 1 0 ...
        if (CodeBit()) {
            high = CodeBit() ? 1 : 2;                           // 1 0 1 1, 1 0 1 0
        } else {
            high = 6 - ReverseBits(CodeBits(2), 2);             // 1 0 0 b1 b2
        }
        break;
    case 2: {                                                   // 0 1 ...
        const std::uint32_t r = ReverseBits(CodeBits(4), 4);
        high = r != 0 ? 22 - r : 23 - CodeBits(1);              // 0 1 0 0 0 0 b1
        break;
    }
    default:                                                    // 0 0 ...
        if (CodeBit()) {
            high = 39 - ReverseBits(CodeBits(4), 4);            // 0 0 1 b1..b4
        } else if (CodeBit()) {
            high = 47 - ReverseBits(CodeBits(3), 3);            // 0 0 0 1 b1..b3
        } else {
            high = 63 - ReverseBits(CodeBits(4), 4);            // 0 0 0 0 b1..b4
        }
        break;
    }
    return ReadDistanceLowBits(static_cast<std::uint8_t>(high), lowBits);
}

std::uint32_t tcDecompressor::ReadDistanceLowBits(std::uint8_t high, std::uint32_t lowBits) {
    return (static_cast<std::uint32_t>(high) << lowBits) | CodeBits(lowBits);
}

void tcDecompressor::Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit) {
    count = 0;
    tcToken token{};
    token.nType = TOKEN_LITERAL;
    while (token.nType == TOKEN_LITERAL || token.nType == TOKEN_COPY) {
        ReadToken(token);
        if (token.nType == TOKEN_LITERAL) {
            dst[count++] = token.nLiteral;
            m_window[m_nWindowPos] = token.nLiteral;
            m_nWindowPos = (m_nWindowPos + 1) & (m_nWindowSize - 1);
            if (count >= limit) {
                return;
            }
        } else if (token.nType == TOKEN_COPY) {
            Copy(token, dst, count, limit);
            if (count >= limit) {
                return;
            }
        }
    }
}

// The source trails the write position by nDistance + 1 around the window,
// and each byte is read before the same step writes, so a copy longer than
// its distance repeats the bytes it has just written.
void tcDecompressor::Copy(const tcToken& token, std::uint8_t* dst, std::uint32_t& count,
                          std::uint32_t limit) {
    const std::uint32_t mask = m_nWindowSize - 1;
    std::uint32_t source = (m_nWindowPos - token.nDistance - 1) & mask;
    std::uint32_t write = m_nWindowPos;
    for (std::uint32_t i = 0; i < token.nLength; ++i) {
        const std::uint8_t byte = m_window[source];
        dst[count++] = byte;
        m_window[write] = byte;
        source = (source + 1) & mask;
        write = (write + 1) & mask;
        // Stopping at the limit leaves m_nWindowPos where the copy began.
        if (count >= limit) {
            return;
        }
    }
    m_nWindowPos = write;
}
