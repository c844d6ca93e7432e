#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Appends bits least significant first, the order in which the decoder's bit
// reader hands them out.
class tcBitWriter {
public:
    void PutBit(bool bit);
    // The low `count` bits of `value`, bit 0 first.
    void PutBits(std::uint32_t value, std::uint32_t count);
    // A code written as in the format's tables: "1 0 1" puts 1, then 0, then 1.
    void PutCode(std::string_view bits);
    void PutByte(std::uint8_t byte) { PutBits(byte, 8); }

    std::size_t BitCount() const { return m_nBits; }
    // The bytes so far; the unused high bits of the last byte are 0.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nBits = 0;
};
