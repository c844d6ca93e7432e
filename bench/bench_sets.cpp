#include "bench/bench_sets.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include "bench/stdout_silenced.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "tools/implode/archive_builder.h"
#include "tools/sample/sample_archive.h"

namespace {

constexpr std::uint8_t DICTIONARY_BITS = 6;

// mt19937's output is fixed by the standard; its distributions are not, so
// the ranges are taken by hand.
class tcRandom {
public:
    explicit tcRandom(std::uint32_t seed) : m_engine(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(m_engine()); }
    // From `low` to `high`, both included.
    std::int32_t Between(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(Next() % static_cast<std::uint32_t>(high - low + 1));
    }

private:
    std::mt19937 m_engine;
};

class tcSink {
public:
    explicit tcSink(std::size_t size) : m_nSize(size) { m_bytes.reserve(size + 4096); }
    bool Full() const { return m_bytes.size() >= m_nSize; }
    void Put8(std::uint32_t value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void Put16(std::uint32_t value) {
        Put8(value);
        Put8(value >> 8);
    }
    void Put32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        Put16(bits);
        Put16(bits >> 16);
    }
    std::vector<std::uint8_t> Take() {
        m_bytes.resize(m_nSize);
        return std::move(m_bytes);
    }

private:
    std::size_t m_nSize;
    std::vector<std::uint8_t> m_bytes;
};

// The sample's data made rougher: one byte in `oneIn` (on average) takes
// another value, as coordinates off the grid and noise on sound samples do.
// What stays are shorter repeats between more literals.
std::vector<std::uint8_t> Roughen(std::vector<std::uint8_t> bytes, std::uint32_t seed,
                                  std::uint32_t oneIn) {
    tcRandom random(seed);
    for (auto& byte : bytes) {
        if (random.Next() % oneIn == 0) {
            byte = static_cast<std::uint8_t>(byte + random.Between(1, 255));
        }
    }
    return bytes;
}

// For one chunk stream in memory: fmemopen only reads, the cast does not let
// anything write it.
struct tcFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, tcFileCloser> ReadStream(const std::vector<std::uint8_t>& stream) {
    std::unique_ptr<std::FILE, tcFileCloser> file(
        fmemopen(const_cast<std::uint8_t*>(stream.data()), stream.size(), "rb"));
    if (!file) {
        throw std::runtime_error("cannot open a stream in memory");
    }
    return file;
}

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
    for (std::size_t start = 0; start < content.size(); start += BUILDER_CHUNK_SIZE) {
        const std::size_t size = std::min(BUILDER_CHUNK_SIZE, content.size() - start);
        streams.push_back(ImplodeStream(content.data() + start, size, DICTIONARY_BITS,
                                        endCodes || size != BUILDER_CHUNK_SIZE, packer));
    }
    return streams;
}

void tcTokenStats::Add(const std::vector<std::uint8_t>& stream) {
    const auto file = ReadStream(stream);
    tcBitstream bits(file.get());
    const tcStdoutSilenced silenced;
    tcDecompressor decoder(bits);
    streamBits += (stream.size() - 2) * 8;
    tcToken token{};
    for (decoder.ReadToken(token); token.nType == TOKEN_LITERAL || token.nType == TOKEN_COPY;
         decoder.ReadToken(token)) {
        if (token.nType == TOKEN_LITERAL) {
            ++literals;
            ++expanded;
            continue;
        }
        ++copies;
        copiedBytes += token.nLength;
        expanded += token.nLength;
        pairCopies += token.nLength == 2 ? 1 : 0;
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
