// make_sample: writes the bundled sample archive, and on request the two
// files it expands to, for checksums made without the decoder. With
// --silent, DAGGER.SND holds silence alone.
//
//   make_sample [--arch-bytes N] [--snd-bytes N] [--silent] [--expanded FOLDER] OUTPUT

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sample/sample_archive.h"
#include "tools/sample/write_file.h"

namespace {

struct tcSampleOptions {
    std::size_t archBytes = SAMPLE_ARCH_BYTES;
    std::size_t sndBytes = SAMPLE_SND_BYTES;
    tcSampleSounds sounds = tcSampleSounds::Varied;
    std::string expandedFolder;
    std::string output;
};

// Both entries' sizes go into signed 32-bit records.
constexpr std::size_t MAX_ENTRY_BYTES = 0x7FFFFFFF;

// from_chars reads digits only, with no leading space or sign, and stops at the first other
// character. The text is accepted only if parsing ends exactly at its end: "2400000" passes, while
// "12k", "-5" and an empty text throw. A number too large for size_t comes back as an error code
// and throws as well.
std::size_t ParseSize(std::string_view option, std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > MAX_ENTRY_BYTES) {
        throw std::invalid_argument(std::string(option) + " needs a byte count up to " +
                                    std::to_string(MAX_ENTRY_BYTES) + ", not '" +
                                    std::string(text) + "'");
    }
    return value;
}

// Walks the arguments once. An option with a value consumes the next argument through ++i, even if
// that begins with a hyphen. Options may stand before or after the output name, and a repeated
// option overrides its earlier value.
tcSampleOptions ParseArguments(int argc, char** argv) {
    tcSampleOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--arch-bytes" && hasValue) {
            options.archBytes = ParseSize(arg, argv[++i]);
        } else if (arg == "--snd-bytes" && hasValue) {
            options.sndBytes = ParseSize(arg, argv[++i]);
        } else if (arg == "--silent") {
            options.sounds = tcSampleSounds::Silent;
        } else if (arg == "--expanded" && hasValue) {
            options.expandedFolder = argv[++i];
        } else if (options.output.empty() && !arg.empty() && arg[0] != '-') {
            options.output = arg;
        } else {
            // Also reached when an option that needs a value comes last, and when a second output
            // name follows the first.
            throw std::invalid_argument("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (options.output.empty()) {
        throw std::invalid_argument("no output file given");
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const tcSampleOptions options = ParseArguments(argc, argv);
        // The archive is finished before the expanded folder is touched, so a failure there still
        // leaves the archive written.
        WriteWholeFile(options.output,
                       SampleArchive(options.archBytes, options.sndBytes, options.sounds));
        if (!options.expandedFolder.empty()) {
            const std::filesystem::path folder(options.expandedFolder);
            std::filesystem::create_directories(folder);
            // Both files are generated again, with the same sizes and sound choice. The generators
            // start from fixed seeds, so these bytes equal the contents compressed into the
            // archive's first two entries.
            WriteWholeFile(folder / "ARCH3D.BSA", SampleMeshes(options.archBytes));
            WriteWholeFile(folder / "DAGGER.SND", SampleSounds(options.sndBytes, options.sounds));
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "make_sample: %s\n"
                     "usage: make_sample [--arch-bytes N] [--snd-bytes N] [--silent] "
                     "[--expanded FOLDER] OUTPUT\n",
                     error.what());
        return 1;
    }
}
