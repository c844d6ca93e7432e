#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/implode/compressor.h"

// The two data sets that the benchmarks race on, the same bytes on every
// machine. Each has mesh records (entry 0, ARCH3D.BSA) and sounds (entry 1,
// DAGGER.SND).
//
// - easy: the sample archive's contents through our own greedy encoder.
// - hard: the same kinds of data with a byte here and there changed, through
//   the weak packer: the token mix that archives from other implode packers
//   show (about 4.4 bits per byte, 0.26 literals and 0.13 copies per byte,
//   copies of 5.6 bytes on average, 9% of them of length 2, none longer than
//   its distance).
enum class tcBenchSet { Easy, Hard };

// "easy" or "hard".
const char* BenchSetName(tcBenchSet set);

std::vector<std::uint8_t> BenchMeshes(tcBenchSet set, std::size_t size);
std::vector<std::uint8_t> BenchSounds(tcBenchSet set, std::size_t size);
// One entry's chunk streams, without the chunk headers, each with the
// 4096-byte window and packed as the set is. A full chunk of 1,048,576 bytes
// ends without the end-of-stream code, as in the archive, unless `endCodes`.
std::vector<std::vector<std::uint8_t>>
BenchChunkStreams(tcBenchSet set, const std::vector<std::uint8_t>& content, bool endCodes = false);

// What the decoder meets in a set's streams, counted by decoding them.
struct tcTokenStats {
    std::uint64_t streamBits = 0; // after the 2-byte headers
    std::uint64_t expanded = 0;
    std::uint64_t literals = 0;
    std::uint64_t copies = 0;
    std::uint64_t copiedBytes = 0;
    std::uint64_t pairCopies = 0;        // of length 2
    std::uint64_t overlappingCopies = 0; // longer than their distance

    void Add(const std::vector<std::uint8_t>& stream);
    // One line: bits, literals and copies per expanded byte, mean copy length...
    std::string Describe() const;
};
