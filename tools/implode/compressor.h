#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses `size` bytes into one implode stream (header included) with a
// greedy longest-match search. With `endCode` false the stream ends on its
// last token: the form of a chunk that expands to the full 1,048,576 bytes,
// whose end-of-stream code the extractor never reads.
std::vector<std::uint8_t> ImplodeStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t dictionaryBits, bool endCode = true);
