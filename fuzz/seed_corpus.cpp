// Writes the seed corpora of both fuzz targets, built with the test encoder:
//
//   kestrune_fuzz_seeds CHUNK_FOLDER ARCHIVE_FOLDER
//
// Small streams and archives of each window size, full chunks without an
// end-of-stream code, empty entries and empty chunks, and a few bad stream
// headers. They are made afresh for every run rather than kept as files.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/layout.h"
#include "fuzz/chunk_input.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"
#include "tools/implode/implode_writer.h"

namespace fs = std::filesystem;

namespace {

using tcBytes = std::vector<std::uint8_t>;

// Text-like bytes with repeats near and far, so that streams hold literals
// and copies of every reach.
tcBytes Content(std::size_t size, std::uint32_t seed) {
    static const std::string words[] = {"Daggerfall ", "Arena2 ", "PACKED.DAT ", "the ",
                                        "sound ",      "model ",  "\r\n",        "\0\0\0\0"};
    // The standard fixes the sequence of mt19937, so a given size and seed yield the same bytes on
    // every run.
    std::mt19937 random(seed);
    tcBytes bytes;
    while (bytes.size() < size) {
        if (bytes.size() > 64 && random() % 4 == 0) {
            // The reach goes up to 5000 bytes, past the largest window of 4096, so some repeats
            // lie too far back for a copy to express.
            const std::size_t back = 1 + random() % std::min<std::size_t>(bytes.size(), 5000);
            const std::size_t run = 2 + random() % 60;
            for (std::size_t i = 0; i < run; ++i) {
                // The size grows with each push, so the source moves along with the end. A run
                // longer than its reach repeats itself: back 1 and run 5 give the last byte five
                // more times.
                bytes.push_back(bytes[bytes.size() - back]);
            }
        } else if (random() % 3 == 0) {
            bytes.push_back(static_cast<std::uint8_t>(random()));
        } else {
            const std::string& word = words[random() % std::size(words)];
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
    }
    // The last run or word may overshoot the size asked for; this cuts it off.
    bytes.resize(size);
    return bytes;
}

// A full chunk that compresses well, so that its seed stays a few kilobytes.
tcBytes FullChunkContent(std::uint8_t fill) {
    tcBytes bytes(CHUNK_OUTPUT_LIMIT, fill);
    // Byte 4099 * k gets the value k: 4099 >> 12 is 1, 8198 >> 12 is 2. The steps are wider than
    // the largest window, so two marks never share one.
    for (std::size_t i = 0; i < bytes.size(); i += 4099) {
        bytes[i] = static_cast<std::uint8_t>(i >> 12);
    }
    return bytes;
}

tcBytes Stream(const tcBytes& content, std::uint8_t dictionaryBits, bool endCode = true) {
    return ImplodeStream(content.data(), content.size(), dictionaryBits, endCode);
}

// Copies that reach before the stream's first byte and across the window's
// end, which the compressor never writes.
tcBytes FarCopies(std::uint8_t dictionaryBits) {
    tcImplodeWriter writer(dictionaryBits);
    const std::uint32_t window = 1u << (dictionaryBits + 6);
    writer.Literal(0x41);
    // The longest copy, made when only one byte has been written, so its whole source lies before
    // the stream's start.
    writer.Copy(518, window - 1);
    // A length-2 copy has only two low distance bits below the six of its code, so 63 * 4 + 3 =
    // 255 is the largest distance it can carry.
    writer.Copy(2, 255);
    writer.Literal(0x42);
    // Longer than its distance, so it goes on to read bytes that it has itself just written.
    writer.Copy(300, 7);
    writer.EndOfStream();
    return writer.Bytes();
}

class tcSeedWriter {
public:
    explicit tcSeedWriter(fs::path folder) : m_folder(std::move(folder)) {
        // A folder that already exists is no error, and seeds of the same name in it are
        // overwritten.
        fs::create_directories(m_folder);
    }
    void Write(const std::string& name, const tcBytes& bytes) {
        const fs::path path = m_folder / name;
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        const bool written = file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(),
                                                                   file) == bytes.size());
        // fclose comes before the test of written, so the file is closed even after a short write.
        // Its own result counts too, because buffered bytes may fail to reach the disk only at
        // this point.
        if (!file || std::fclose(file) != 0 || !written) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

private:
    fs::path m_folder;
};

void WriteChunkSeeds(tcSeedWriter& seeds) {
    // The dictionary bits 4, 5 and 6 give windows of 1024, 2048 and 4096 bytes, and serve as the
    // content's seed as well.
    for (std::uint8_t bits = 4; bits <= 6; ++bits) {
        const std::string window = std::to_string(1u << (bits + 6));
        const tcBytes stream = Stream(Content(3000, bits), bits);
        seeds.Write("small-" + window, JoinChunkInput(CHUNK_OUTPUT_LIMIT, stream));
        // The stream expands to 3000 bytes, so this limit stops Expand long before the
        // end-of-stream code.
        seeds.Write("small-" + window + "-limit-77", JoinChunkInput(77, stream));
        seeds.Write("far-copies-" + window, JoinChunkInput(CHUNK_OUTPUT_LIMIT, FarCopies(bits)));
    }
    // The content is exactly as long as the largest limit, so the limit ends the expansion where
    // no code does.
    seeds.Write("full-without-end-code",
                JoinChunkInput(CHUNK_OUTPUT_LIMIT, Stream(FullChunkContent(0x20), 6, false)));
    seeds.Write("header-only", JoinChunkInput(CHUNK_OUTPUT_LIMIT, Stream({}, 4)));
    // This header and the next each depart in one byte from those the other seeds carry: here the
    // first byte is 1 instead of 0, there the dictionary bits are 7, outside 4 to 6.
    seeds.Write("coded-literals", JoinChunkInput(CHUNK_OUTPUT_LIMIT, {0x01, 0x04}));
    seeds.Write("bad-dictionary", JoinChunkInput(CHUNK_OUTPUT_LIMIT, {0x00, 0x07}));
}

void WriteArchiveSeeds(tcSeedWriter& seeds) {
    for (std::uint8_t bits = 4; bits <= 6; ++bits) {
        const std::string window = std::to_string(1u << (bits + 6));
        // Adding 10 to the seed gives the second entry content of its own, so a mix-up of the two
        // entries would show in the bytes.
        seeds.Write("two-entries-" + window,
                    BuildArchive({ImplodedEntry("ARCH3D.BSA", Content(2000, bits), bits),
                                  ImplodedEntry("DAGGER.SND", Content(700, bits + 10u), bits)}));
    }
    tcBytes full = FullChunkContent(0x00);
    const tcBytes tail = Content(500, 3);
    // The 500 bytes beyond CHUNK_OUTPUT_LIMIT do not fit the first chunk, so the entry needs a
    // second one.
    full.insert(full.end(), tail.begin(), tail.end());
    seeds.Write("full-chunk-then-small",
                BuildArchive({ImplodedEntry("ARCH3D.BSA", full, 5),
                              ImplodedEntry("DAGGER.SND", Content(100, 4), 4)}));
    seeds.Write("empty-entries",
                BuildArchive({ImplodedEntry("ARCH3D.BSA", {}), ImplodedEntry("DAGGER.SND", {})}));
    // The entry claims 5 bytes but its first chunk holds none, so extraction must go on to the
    // second chunk to find them.
    seeds.Write("empty-chunks",
                BuildArchive({{"ARCH3D.BSA", 5,
                               [] {
                                   tcBytes data = Chunk(Stream({}, 4));
                                   const tcBytes last = Chunk(Stream(Content(5, 1), 4));
                                   data.insert(data.end(), last.begin(), last.end());
                                   return data;
                               }()},
                              ImplodedEntry("DAGGER.SND", {})}));
    // CheckArchiveInput looks only at entries 0 and 1, so the third record serves to lengthen the
    // directory and move the data behind it.
    seeds.Write("three-records", BuildArchive({ImplodedEntry("A.BIN", Content(50, 1), 4),
                                               ImplodedEntry("B.BIN", Content(60, 2), 5),
                                               ImplodedEntry("C.BIN", Content(70, 3), 6)}));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CHUNK_FOLDER ARCHIVE_FOLDER\n", argv[0]);
        return 1;
    }
    try {
        // The chunk seeds are written first; if anything throws, the files written so far stay and
        // the exit code is 1.
        tcSeedWriter chunkSeeds(argv[1]);
        WriteChunkSeeds(chunkSeeds);
        tcSeedWriter archiveSeeds(argv[2]);
        WriteArchiveSeeds(archiveSeeds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
