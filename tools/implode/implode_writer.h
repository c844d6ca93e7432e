#pragma once

#include <cstdint>
#include <vector>

#include "tools/implode/bit_writer.h"

// Writes one implode stream token by token: the 2-byte header, then literals,
// copies and the end-of-stream code exactly as the decoder reads them.
class tcImplodeWriter {
public:
    // dictionaryBits: 4, 5 or 6 (a window of 1024, 2048 or 4096 bytes).
    explicit tcImplodeWriter(std::uint8_t dictionaryBits);

    void Literal(std::uint8_t byte);
    // length 2 to 518; distance as the decoder's nDistance: the source lies
    // distance + 1 bytes back. Length-2 copies reach at most 255.
    void Copy(std::uint32_t length, std::uint32_t distance);
    void EndOfStream();

    std::uint8_t DictionaryBits() const { return m_nDictionaryBits; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bits.Bytes(); }

private:
    void PutLength(std::uint32_t length);
    void PutDistance(std::uint32_t distance, std::uint32_t lowBits);

    tcBitWriter m_bits;
    std::uint8_t m_nDictionaryBits;
};
