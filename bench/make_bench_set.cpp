// make_bench_set: writes one benchmark data set as FOLDER/PACKED.DAT, and the
// two files it expands to into FOLDER/expected, then prints the token mix of
// its chunk streams.
//
//   make_bench_set easy|hard ARCH_BYTES SND_BYTES FOLDER

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_sets.h"
#include "tools/implode/archive_builder.h"
#include "tools/sample/write_file.h"

namespace {

using tcBytes = std::vector<std::uint8_t>;

// An entry's size goes into a signed 32-bit record.
std::size_t ByteCount(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0x7FFFFFFF) {
        throw std::invalid_argument("not a byte count: '" + std::string(text) + "'");
    }
    return value;
}

tcBenchSet SetNamed(std::string_view name) {
    if (name != "easy" && name != "hard") {
        throw std::invalid_argument("no set named '" + std::string(name) + "'");
    }
    return name == "easy" ? tcBenchSet::Easy : tcBenchSet::Hard;
}

// The entry's chunks as the archive stores them; adds their tokens to `stats`.
tcEntrySpec Entry(tcBenchSet set, std::string name, const tcBytes& content, tcTokenStats& stats) {
    tcEntrySpec entry{std::move(name), static_cast<std::int32_t>(content.size()), {}};
    for (const tcBytes& stream : BenchChunkStreams(set, content)) {
        stats.Add(stream);
        const tcBytes chunk = Chunk(stream);
        entry.data.insert(entry.data.end(), chunk.begin(), chunk.end());
    }
    return entry;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 5) {
            throw std::invalid_argument("needs four arguments");
        }
        const tcBenchSet set = SetNamed(argv[1]);
        const tcBytes meshes = BenchMeshes(set, ByteCount(argv[2]));
        const tcBytes sounds = BenchSounds(set, ByteCount(argv[3]));
        const std::filesystem::path folder(argv[4]);
        std::filesystem::create_directories(folder / "expected");
        tcTokenStats stats;
        WriteWholeFile(folder / "PACKED.DAT",
                       BuildArchive({Entry(set, "ARCH3D.BSA", meshes, stats),
                                     Entry(set, "DAGGER.SND", sounds, stats)}));
        WriteWholeFile(folder / "expected" / "ARCH3D.BSA", meshes);
        WriteWholeFile(folder / "expected" / "DAGGER.SND", sounds);
        std::printf("%s set: %s\n", BenchSetName(set), stats.Describe().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "make_bench_set: %s\n"
                     "usage: make_bench_set easy|hard ARCH_BYTES SND_BYTES FOLDER\n",
                     error.what());
        return 1;
    }
}
