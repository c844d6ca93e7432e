/*
 * Maps fuzzer bytes to a limit and a stream, and back. SplitChunkInput takes input of any length,
 * and JoinChunkInput builds bytes that split into the limit it was given, so the two must change
 * together.
 */
#include "fuzz/chunk_input.h"

#include <algorithm>

#include "archive/layout.h"

namespace {

// The low five bits of the three limit bytes pick the power of two, 2^0 to
// 2^20, the rest how far above it the limit lies.
constexpr std::uint32_t LIMIT_EXPONENTS = 21;
constexpr std::uint32_t EXPONENT_BITS = 5;

} // namespace

tcChunkInput SplitChunkInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t choice = 0;
    std::size_t used = 0;
    // Missing bytes count as zero: an empty input gives limit 1 and an empty stream.
    for (; used < CHUNK_INPUT_LIMIT_BYTES && used < size; ++used) {
        choice |= static_cast<std::uint32_t>(data[used]) << (8 * used);
    }
    const std::uint32_t base = 1u << (choice % (1u << EXPONENT_BITS) % LIMIT_EXPONENTS);
    const std::uint32_t offset = (choice >> EXPONENT_BITS) % base;
    return {std::min(base + offset, CHUNK_OUTPUT_LIMIT), data + used, size - used};
}

std::vector<std::uint8_t> JoinChunkInput(std::uint32_t limit,
                                         const std::vector<std::uint8_t>& stream) {
    std::uint32_t exponent = 0;
    while (exponent + 1 < LIMIT_EXPONENTS && (2u << exponent) <= limit) {
        ++exponent;
    }
    // Limit 77 has exponent 6 and offset 13, so choice is 6 + 13 * 32 = 422, which splits back
    // into 64 + 13.
    const std::uint32_t choice = exponent | (limit - (1u << exponent)) << EXPONENT_BITS;
    std::vector<std::uint8_t> input;
    for (std::size_t i = 0; i < CHUNK_INPUT_LIMIT_BYTES; ++i) {
        input.push_back(static_cast<std::uint8_t>(choice >> (8 * i)));
    }
    input.insert(input.end(), stream.begin(), stream.end());
    return input;
}
