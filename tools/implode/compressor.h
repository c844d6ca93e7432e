#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How hard the compressor looks for repeats.
enum class tcPacker {
    // A greedy longest-match search over a long hash chain: our own archives.
    Greedy,
    // What weaker implode packers make of the same data: a short search,
    // length-2 copies where a longer match is not found close by, literals
    // where a short copy would save little, and no copy longer than its
    // distance. Its streams are about as hard to decode as those of packers
    // we did not write.
    Weak,
};

// Compresses `size` bytes into one implode stream (header included). With
// `endCode` false the stream ends on its last token: the form of a chunk that
// expands to the full 1,048,576 bytes, whose end-of-stream code the extractor
// never reads.
std::vector<std::uint8_t> ImplodeStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t dictionaryBits, bool endCode = true,
                                        tcPacker packer = tcPacker::Greedy);
