/*
 * Packs bits into bytes one at a time; the other writers all go through PutBit, so codes and
 * numbers can follow each other at any bit position.
 */
#include "tools/implode/bit_writer.h"

void tcBitWriter::PutBit(bool bit) {
    // The new byte starts as 0, so only 1 bits need setting.
    if (m_nBits % 8 == 0) {
        m_bytes.push_back(0);
    }
    if (bit) {
        m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (1u << (m_nBits % 8)));
    }
    ++m_nBits;
}

void tcBitWriter::PutBits(std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        PutBit(((value >> i) & 1u) != 0);
    }
}

void tcBitWriter::PutCode(std::string_view bits) {
    for (const char c : bits) {
        if (c == '0' || c == '1') {
            PutBit(c == '1');
        }
    }
}
