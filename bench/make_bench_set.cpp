// make_bench_set: writes one benchmark data set as a PACKED.DAT, and the two
// files it expands to, then prints the token mix of its chunk streams.
//
//   make_bench_set easy|hard [--arch-bytes N] [--snd-bytes N] --expanded FOLDER OUTPUT

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_sets.h"
#include "tools/implode/archive_builder.h"

namespace {

using tcBytes = std::vector<std::uint8_t>;

struct tcOptions {
    tcBenchSet set = tcBenchSet::Easy;
    std::size_t archBytes = 11000000;
    std::size_t sndBytes = 16000000;
    std::string expandedFolder;
    std::string output;
};

std::size_t ParseSize(std::string_view option, std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0x7FFFFFFF) {
        throw std::invalid_argument(std::string(option) + " needs a byte count, not '" +
                                    std::string(text) + "'");
    }
    return value;
}

tcOptions ParseArguments(int argc, char** argv) {
    tcOptions options;
    if (argc < 2 || (std::string_view(argv[1]) != "easy" && std::string_view(argv[1]) != "hard")) {
        throw std::invalid_argument("the first argument names the set: easy or hard");
    }
    options.set = std::string_view(argv[1]) == "easy" ? tcBenchSet::Easy : tcBenchSet::Hard;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--arch-bytes" && hasValue) {
            options.archBytes = ParseSize(arg, argv[++i]);
        } else if (arg == "--snd-bytes" && hasValue) {
            options.sndBytes = ParseSize(arg, argv[++i]);
        } else if (arg == "--expanded" && hasValue) {
            options.expandedFolder = argv[++i];
        } else if (options.output.empty() && !arg.empty() && arg[0] != '-') {
            options.output = arg;
        } else {
            throw std::invalid_argument("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (options.output.empty() || options.expandedFolder.empty()) {
        throw std::invalid_argument("needs --expanded FOLDER and an output file");
    }
    return options;
}

void Write(const std::filesystem::path& path, const tcBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write '" + path.string() + "'");
    }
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
        const tcOptions options = ParseArguments(argc, argv);
        const tcBytes meshes = BenchMeshes(options.set, options.archBytes);
        const tcBytes sounds = BenchSounds(options.set, options.sndBytes);
        tcTokenStats stats;
        Write(options.output, BuildArchive({Entry(options.set, "ARCH3D.BSA", meshes, stats),
                                            Entry(options.set, "DAGGER.SND", sounds, stats)}));
        const std::filesystem::path folder(options.expandedFolder);
        std::filesystem::create_directories(folder);
        Write(folder / "ARCH3D.BSA", meshes);
        Write(folder / "DAGGER.SND", sounds);
        std::printf("%s set: %s\n", BenchSetName(options.set), stats.Describe().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "make_bench_set: %s\n"
                     "usage: make_bench_set easy|hard [--arch-bytes N] [--snd-bytes N] "
                     "--expanded FOLDER OUTPUT\n",
                     error.what());
        return 1;
    }
}
