#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decompress/token.h"

// What tokens mean, applied byte by byte through a circular window as the
// format describes it, for tests and fuzz checks to hold the decoder's
// Expand to. A copied byte is the one produced nDistance + 1 bytes before
// it, and 0 where that lies before the first byte. Output stops at a limit,
// and then the window position stays where a copy cut by it began, as
// Expand leaves it.
class tcTokenMeaning {
public:
    explicit tcTokenMeaning(std::uint32_t windowSize)
        : m_window(windowSize, 0), m_nSize(windowSize) {}

    // Applies `token`, producing no byte once Output() holds `limit` bytes.
    // Returns whether another token is wanted: false after the end-of-stream
    // code, at the end of the input, and once the limit is reached.
    bool Apply(const tcToken& token, std::size_t limit) {
        switch (token.nType) {
        case tcTokenType::Literal:
            m_window[m_nPos] = token.nLiteral;
            m_nPos = (m_nPos + 1) % m_nSize;
            return Output(token.nLiteral, limit);
        case tcTokenType::Copy: return Copy(token.nLength, token.nDistance, limit);
        default: return false;
        }
    }

    // The bytes produced since the output was last cleared.
    std::vector<std::uint8_t>& Output() { return m_out; }
    const std::vector<std::uint8_t>& Output() const { return m_out; }
    std::uint32_t WindowPos() const { return m_nPos; }

private:
    bool Copy(std::uint32_t length, std::uint32_t distance, std::size_t limit) {
        std::uint32_t source = (m_nPos - distance - 1) % m_nSize;
        std::uint32_t write = m_nPos;
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint8_t byte = m_window[source];
            m_window[write] = byte;
            source = (source + 1) % m_nSize;
            write = (write + 1) % m_nSize;
            if (!Output(byte, limit)) {
                return false;
            }
        }
        m_nPos = write;
        return true;
    }

    // Stores `byte`; false when that reached the limit.
    bool Output(std::uint8_t byte, std::size_t limit) {
        m_out.push_back(byte);
        return m_out.size() < limit;
    }

    std::vector<std::uint8_t> m_window;
    std::uint32_t m_nSize;
    std::uint32_t m_nPos = 0;
    std::vector<std::uint8_t> m_out;
};
