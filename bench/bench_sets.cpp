/*
 * Builds the benchmark contents, packs them into chunk streams and measures the tokens in those
 * streams. The easy set takes the sample data as it is with the greedy packer; the hard set
 * roughens it first and uses the weak one. Fixed seeds keep the changes the same from run to run.
 * The statistics come from running the real decoder over each stream, and totals build up across
 * calls to Add until Describe prints them.
 */
#include "bench/bench_sets.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "archive/archive_reader.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "tools/implode/archive_builder.h"
#include "tools/sample/sample_archive.h"

namespace {

constexpr std::uint8_t DICTIONARY_BITS = 6;

// The sample's data made rougher: one byte in `oneIn` (on average) takes
// another value, as coordinates off the grid and noise on sound samples do.
// What stays are shorter repeats between more literals.
std::vector<std::uint8_t> Roughen(std::vector<std::uint8_t> bytes, std::uint32_t seed,
                                  std::uint32_t oneIn) {
    // mt19937's output is fixed by the standard, its distributions are not:
    // the same bytes on every machine take plain remainders.
    std::mt19937 random(seed);
    const auto next = [&random] { return static_cast<std::uint32_t>(random()); };
    for (auto& byte : bytes) {
        if (next() % oneIn == 0) {
            // The added amount is 1 to 255, so modulo 256 the byte can never keep its old value.
            byte = static_cast<std::uint8_t>(byte + 1 + next() % 255);
        }
    }
    return bytes;
}

// fmemopen only reads: the cast does not let anything write the stream.
tcFilePtr ReadStream(const std::vector<std::uint8_t>& stream) {
    // The stream reads the vector's own memory, so the vector must outlive the returned file.
    tcFilePtr file(fmemopen(const_cast<std::uint8_t*>(stream.data()), stream.size(), "rb"));
    if (!file) {
        throw std::runtime_error("cannot open a stream in memory");
    }
    return file;
}

// Serves for every ratio in Describe, such as copied bytes per copy; a zero divisor gives 0, so
// empty statistics still print numbers.
double PerByte(std::uint64_t value, std::uint64_t bytes) {
    return bytes == 0 ? 0.0 : static_cast<double>(value) / static_cast<double>(bytes);
}

} // namespace

const char* BenchSetName(tcBenchSet set) {
    return set == tcBenchSet::Easy ? "easy" : "hard";
}

std::vector<std::uint8_t> BenchMeshes(tcBenchSet set, std::size_t size) {
    return set == tcBenchSet::Easy ? SampleMeshes(size)
                                   : Roughen(SampleMeshes(size), 0x4d455348, 9);
}

std::vector<std::uint8_t> BenchSounds(tcBenchSet set, std::size_t size) {
    return set == tcBenchSet::Easy ? SampleSounds(size)
                                   : Roughen(SampleSounds(size), 0x534f554e, 33);
}

std::vector<std::vector<std::uint8_t>>
BenchChunkStreams(tcBenchSet set, const std::vector<std::uint8_t>& content, bool endCodes) {
    const tcPacker packer = set == tcBenchSet::Easy ? tcPacker::Greedy : tcPacker::Weak;
    std::vector<std::vector<std::uint8_t>> streams;
    // Content of 2,500,000 bytes gives two full chunks and one of 402,848. Only that last one gets
    // an end code when endCodes is false. Empty content gives no streams.
    for (std::size_t start = 0; start < content.size(); start += BUILDER_CHUNK_SIZE) {
        const std::size_t size = std::min(BUILDER_CHUNK_SIZE, content.size() - start);
        streams.push_back(ImplodeStream(content.data() + start, size, DICTIONARY_BITS,
                                        endCodes || size != BUILDER_CHUNK_SIZE, packer));
    }
    return streams;
}

void tcTokenStats::Add(const std::vector<std::uint8_t>& stream) {
    const auto file = ReadStream(stream);
    tcBitstream bits(file.get(), SilentLog());
    tcDecompressor decoder(bits, SilentLog());
    // The subtraction is unsigned, so a stream must hold at least its two header bytes.
    streamBits += (stream.size() - 2) * 8;
    tcToken token{};
    // Any other token type ends the count, so an end code adds to streamBits but not to the
    // tokens.
    for (decoder.ReadToken(token);
         token.nType == tcTokenType::Literal || token.nType == tcTokenType::Copy;
         decoder.ReadToken(token)) {
        if (token.nType == tcTokenType::Literal) {
            ++literals;
            ++expanded;
            continue;
        }
        ++copies;
        copiedBytes += token.nLength;
        expanded += token.nLength;
        pairCopies += token.nLength == 2 ? 1 : 0;
        // Distances count from 0, the byte just before. With nDistance 3 the copy starts 4 bytes
        // back, so length 5 reads a byte it has itself written, while length 4 does not.
        overlappingCopies += token.nLength > token.nDistance + 1 ? 1 : 0;
    }
}

std::string tcTokenStats::Describe() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.1f MB expanded from %llu tokens, %.2f bits per byte, %.3f literals and %.3f "
                  "copies per byte, "
                  "mean copy %.2f, %.1f%% of copies of length 2, %llu longer than their distance",
                  static_cast<double>(expanded) / 1e6,
                  static_cast<unsigned long long>(literals + copies), PerByte(streamBits, expanded),
                  PerByte(literals, expanded), PerByte(copies, expanded),
                  PerByte(copiedBytes, copies), 100.0 * PerByte(pairCopies, copies),
                  static_cast<unsigned long long>(overlappingCopies));
    return line;
}
