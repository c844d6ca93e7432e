#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A chunk fuzzer input: three bytes that choose the limit of Expand, then the
// chunk stream itself, header included. The first byte picks a power of two,
// the other two a limit between it and the next one, so that small limits,
// which cut streams short and run fast, are as common as large ones.
inline constexpr std::size_t CHUNK_INPUT_LIMIT_BYTES = 3;

struct tcChunkInput {
    std::uint32_t limit; // 1 to 1,048,576
    const std::uint8_t* stream;
    std::size_t streamSize;
};

tcChunkInput SplitChunkInput(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> JoinChunkInput(std::uint32_t limit,
                                         const std::vector<std::uint8_t>& stream);
