// peer_race: kestrune's decoder against StormLib's explode over every chunk
// of both entries of a hard set that make_bench_set wrote, end to end: the
// whole of each entry rather than a slice, one pass of each decoder per
// round.
//
//   peer_race FOLDER ROUNDS
//
// FOLDER is make_bench_set's folder of the hard set; its expanded files
// (FOLDER/expected) are packed again as the archive packs them, but every
// chunk with the end-of-stream code, which StormLib's explode needs to give a
// full chunk's last byte. Both decoders are first checked against the files,
// chunk by chunk. Then each round prints one line, "KESTRUNE STORMLIB", the
// seconds of each pass; the first to run alternates between rounds, so that
// a drift of the machine's speed touches both alike. bench/extract.sh runs
// it on one core and takes the ratio within each round.

#include <StormLib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_sets.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "text_and_paths/file_ptr.h"

namespace {

using tcBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t CHUNK_BYTES = 0x100000;

// One chunk: its stream, with the end code, and what it expands to.
struct tcRaceChunk {
    tcBytes stream;
    tcBytes content;
};

tcBytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    tcBytes bytes(file ? std::filesystem::file_size(path) : 0);
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()),
                            static_cast<std::streamsize>(bytes.size()))) {
        throw std::runtime_error("cannot read '" + path.string() + "'");
    }
    return bytes;
}

std::vector<tcRaceChunk> HardSetChunks(const std::filesystem::path& folder) {
    std::vector<tcRaceChunk> chunks;
    for (const char* entry : {"ARCH3D.BSA", "DAGGER.SND"}) {
        const tcBytes content = ReadWholeFile(folder / "expected" / entry);
        std::size_t start = 0;
        for (tcBytes& stream : BenchChunkStreams(tcBenchSet::Hard, content, true)) {
            const std::size_t end = std::min(content.size(), start + CHUNK_BYTES);
            chunks.push_back(
                {std::move(stream), tcBytes(content.begin() + static_cast<std::ptrdiff_t>(start),
                                            content.begin() + static_cast<std::ptrdiff_t>(end))});
            start = end;
        }
    }
    return chunks;
}

// Each returns how many bytes the chunk expanded to in `buffer`. Kestrune
// reads through a C stream in memory, as the extractor reads its archive: a
// bit reader and a decoder per chunk, one Expand.
std::uint32_t ExpandKestrune(const tcRaceChunk& chunk, tcBytes& buffer) {
    const tcFilePtr file(
        fmemopen(const_cast<std::uint8_t*>(chunk.stream.data()), chunk.stream.size(), "rb"));
    if (!file) {
        throw std::runtime_error("cannot open a stream in memory");
    }
    tcBitstream bits(file.get(), SilentLog());
    tcDecompressor decoder(bits, SilentLog());
    std::uint32_t count = 0;
    decoder.Expand(buffer.data(), count, CHUNK_BYTES);
    return count;
}

std::uint32_t ExpandStormLib(const tcRaceChunk& chunk, tcBytes& buffer) {
    int size = static_cast<int>(CHUNK_BYTES);
    SCompExplode(buffer.data(), &size, const_cast<std::uint8_t*>(chunk.stream.data()),
                 static_cast<int>(chunk.stream.size()));
    return static_cast<std::uint32_t>(size);
}

using tcExpand = std::uint32_t (*)(const tcRaceChunk&, tcBytes&);

void ExpectContents(const std::vector<tcRaceChunk>& chunks, tcExpand expand, const char* name) {
    tcBytes buffer(CHUNK_BYTES);
    for (const tcRaceChunk& chunk : chunks) {
        const std::uint32_t count = expand(chunk, buffer);
        if (count != chunk.content.size() ||
            !std::equal(chunk.content.begin(), chunk.content.end(), buffer.begin())) {
            throw std::runtime_error(std::string(name) + " did not expand a chunk to its content");
        }
    }
}

// One pass over every chunk, in seconds.
double Pass(const std::vector<tcRaceChunk>& chunks, tcExpand expand, tcBytes& buffer) {
    const auto start = std::chrono::steady_clock::now();
    for (const tcRaceChunk& chunk : chunks) {
        expand(chunk, buffer);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Rounds(std::string_view text) {
    int rounds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rounds);
    if (error != std::errc() || end != text.data() + text.size() || rounds < 1) {
        throw std::invalid_argument("not a number of rounds: '" + std::string(text) + "'");
    }
    return rounds;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 3) {
            throw std::invalid_argument("needs two arguments");
        }
        const int rounds = Rounds(argv[2]);
        const std::vector<tcRaceChunk> chunks = HardSetChunks(argv[1]);
        ExpectContents(chunks, ExpandKestrune, "kestrune");
        ExpectContents(chunks, ExpandStormLib, "StormLib");
        tcBytes buffer(CHUNK_BYTES);
        for (int round = 1; round <= rounds; ++round) {
            double kestrune = 0;
            double stormLib = 0;
            if (round % 2 != 0) {
                kestrune = Pass(chunks, ExpandKestrune, buffer);
                stormLib = Pass(chunks, ExpandStormLib, buffer);
            } else {
                stormLib = Pass(chunks, ExpandStormLib, buffer);
                kestrune = Pass(chunks, ExpandKestrune, buffer);
            }
            std::printf("%.6f %.6f\n", kestrune, stormLib);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peer_race: %s\nusage: peer_race FOLDER ROUNDS\n", error.what());
        return 1;
    }
}
