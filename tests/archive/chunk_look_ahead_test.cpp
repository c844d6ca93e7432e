#include "archive/chunk_look_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/chunk_start.h"
#include "archive/extract_command.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/implode_writer.h"

namespace fs = std::filesystem;

namespace {

// A literal is a 0 flag bit and 8 bits of its byte. `literals` literals
// whose stream, after its header, is all 0 bits but for a byte 05 at every
// `every`th byte that the flags leave room for: every 00 05 there opens a
// false start, and from it the zeros decode as literals, which reach back
// to nothing, as sound data packed as literals does.
tcBytes FalseStartStream(std::size_t literals, std::size_t every) {
    std::vector<bool> bits(literals * 9);
    for (std::size_t at = 8 * every; at + 2 < bits.size(); at += 8 * every) {
        if (at % 9 != 0 && (at + 2) % 9 != 0) {
            bits[at] = bits[at + 2] = true;
        }
    }
    tcImplodeWriter writer(5);
    for (std::size_t literal = 0; literal < literals; ++literal) {
        std::uint8_t byte = 0;
        for (std::size_t bit = 0; bit < 8; ++bit) {
            byte = static_cast<std::uint8_t>(byte | bits[9 * literal + 1 + bit] << bit);
        }
        writer.Literal(byte);
    }
    writer.EndOfStream();
    return writer.Bytes();
}

// A stream that opens with a copy from before its first byte, which a
// chunk's zeroed window allows, then `size` bytes of pattern.
tcBytes ReachingBackStream(std::size_t size, std::uint32_t seed) {
    tcImplodeWriter writer(6);
    writer.Copy(12, 40);
    const tcBytes pattern = PatternBytes(size, seed);
    for (const std::uint8_t byte : pattern) {
        writer.Literal(byte);
    }
    writer.EndOfStream();
    return writer.Bytes();
}

tcBytes PackedStream(std::size_t size, std::uint32_t seed, std::uint8_t dictionaryBits) {
    const tcBytes content = PatternBytes(size, seed);
    return ImplodeStream(content.data(), content.size(), dictionaryBits, true, tcPacker::Weak);
}

// An entry of the streams given, each behind its chunk header; its size is
// what they expand to, plus `extra`.
tcEntrySpec EntryOf(std::string name, const std::vector<tcBytes>& streams, std::int32_t size) {
    tcEntrySpec entry{std::move(name), size, {}};
    for (const tcBytes& stream : streams) {
        const tcBytes chunk = Chunk(stream);
        entry.data.insert(entry.data.end(), chunk.begin(), chunk.end());
    }
    return entry;
}

struct tcRun {
    std::vector<std::string> calls;
    tcExtractStatus status;
    std::string cause;
    std::vector<std::pair<std::string, tcBytes>> files;

    bool operator==(const tcRun&) const = default;
};

tcRun RunOf(const std::string& archive, const fs::path& folder, tcThreads threads,
            unsigned workers) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    tcLoggingHost host(archive, folder.string());
    const tcExtractResult result = OnExtract(host, threads, workers);
    tcRun run{host.calls, result.status, result.cause, {}};
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        run.files.emplace_back(file.path().filename().string(), ReadFile(file.path()));
    }
    std::sort(run.files.begin(), run.files.end());
    return run;
}

class ChunkLookAhead : public testing::Test {
protected:
    // Whatever the workers guess, the command shows, writes and returns what
    // one thread decoding every chunk itself does.
    void ExpectAsOneThread(const std::vector<tcEntrySpec>& entries) {
        const std::string archive = folder.Archive(entries);
        const tcRun alone = RunOf(archive, folder.Output(), tcThreads::One, 0);
        for (const tcThreads threads : {tcThreads::One, tcThreads::Two}) {
            for (const unsigned workers : {1u, 2u, 4u, 15u}) {
                SCOPED_TRACE(std::to_string(workers) + " workers, " +
                             (threads == tcThreads::Two ? "two" : "one") + " chain threads");
                EXPECT_TRUE(RunOf(archive, folder.Output(), threads, workers) == alone);
            }
        }
    }

    tcArchiveFolder folder;
};

constexpr std::size_t SMALL = 24 * 1024;

// Sizes of what the streams expand to.
std::int32_t Sum(std::initializer_list<std::size_t> sizes) {
    std::size_t total = 0;
    for (const std::size_t size : sizes) {
        total += size;
    }
    return static_cast<std::int32_t>(total);
}

TEST_F(ChunkLookAhead, SoundDataWithFalseStarts) {
    std::vector<tcBytes> falseStarts;
    for (const std::size_t every : {3u, 7u, 16u, 61u, 5u, 2u, 11u, 29u, 4u, 13u}) {
        falseStarts.push_back(FalseStartStream(SMALL, every));
    }
    const std::vector<tcBytes> mixed = {FalseStartStream(SMALL, 3), PackedStream(SMALL, 1, 6),
                                        FalseStartStream(SMALL, 9), PackedStream(SMALL, 2, 4)};
    ExpectAsOneThread({EntryOf("ARCH3D.BSA", falseStarts, Sum({10 * SMALL})),
                       EntryOf("DAGGER.SND", mixed, Sum({4 * SMALL}))});
}

TEST_F(ChunkLookAhead, ChunksReachingBackAreDecodedInTheChain) {
    std::vector<tcBytes> reaching;
    std::vector<tcBytes> everyOther;
    for (std::uint32_t chunk = 0; chunk < 9; ++chunk) {
        reaching.push_back(ReachingBackStream(SMALL, chunk));
        everyOther.push_back(chunk % 2 ? ReachingBackStream(SMALL, chunk)
                                       : PackedStream(SMALL, chunk, 5));
    }
    const std::int32_t size = Sum({9 * (SMALL + 12)});
    ExpectAsOneThread({EntryOf("ARCH3D.BSA", reaching, size),
                       EntryOf("DAGGER.SND", everyOther, Sum({5 * SMALL, 4 * (SMALL + 12)}))});
}

// Damage in each chunk of either entry in turn: a bad stream header, bytes
// of a stream changed, and the archive cut inside a stream.
TEST_F(ChunkLookAhead, DamagedChunksAtEveryPosition) {
    constexpr std::size_t CHUNKS = 6;
    std::vector<tcBytes> streams;
    for (std::uint32_t chunk = 0; chunk < CHUNKS; ++chunk) {
        streams.push_back(chunk % 3 == 1 ? FalseStartStream(SMALL, 5 + chunk)
                                         : PackedStream(SMALL, chunk, 6));
    }
    const std::int32_t size = Sum({CHUNKS * SMALL});
    struct {
        const char* name;
        void (*damage)(tcBytes& stream);
    } const damages[] = {
        {"BadHeader", [](tcBytes& stream) { stream[1] = 0x0C; }},
        {"BytesChanged",
         [](tcBytes& stream) {
             for (std::size_t at = stream.size() / 3; at < stream.size() / 2; at += 97) {
                 stream[at] ^= 0x5A;
             }
         }},
        {"EndCodeLost", [](tcBytes& stream) { stream.resize(stream.size() - 2); }},
    };
    for (const auto& damage : damages) {
        for (std::size_t entry = 0; entry < 2; ++entry) {
            for (std::size_t chunk = 0; chunk < CHUNKS; ++chunk) {
                SCOPED_TRACE(std::string(damage.name) + " in chunk " + std::to_string(chunk + 1) +
                             " of entry " + std::to_string(entry));
                std::vector<tcBytes> damaged = streams;
                damage.damage(damaged[chunk]);
                const tcEntrySpec whole = EntryOf("ARCH3D.BSA", streams, size);
                const tcEntrySpec hurt =
                    EntryOf(entry == 0 ? "ARCH3D.BSA" : "DAGGER.SND", damaged, size);
                ExpectAsOneThread(entry == 0
                                      ? std::vector{hurt, EntryOf("DAGGER.SND", streams, size)}
                                      : std::vector{whole, hurt});
            }
        }
    }
    // The archive ends inside the last stream of entry 1.
    tcEntrySpec cut = EntryOf("DAGGER.SND", streams, size);
    cut.data.resize(cut.data.size() - 1000);
    ExpectAsOneThread({EntryOf("ARCH3D.BSA", streams, size), cut});
}

TEST(ChunkStart, LooksLikeAChunkOnlyWhereAStreamCouldStart) {
    const tcBytes reaching = ReachingBackStream(5000, 3);
    const tcBytes packed = PackedStream(8000, 4, 4);
    struct {
        const char* name;
        tcBytes stream;
        bool looksLikeAChunk;
    } const cases[] = {
        {"PackedData", packed, true},
        {"Literals", FalseStartStream(6000, 1000), true},
        {"ShorterThanTheWindow", PackedStream(300, 5, 6), true},
        {"CopyFromBeforeTheStart", reaching, false},
        {"BadHeader", Concat({{0x01, 0x06}, Prefix(packed, packed.size())}), false},
        {"CutInsideTheWindow", Prefix(packed, 200), false},
        {"Empty", {}, false},
    };
    tcTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "PACKED.DAT";
        WriteFile(path, Concat({tcBytes(ARCHIVE_HEADER_SIZE + 5, 0x00), c.stream}));
        tcArchiveReader reader(path);
        EXPECT_EQ(StartsLikeAChunk(reader, ARCHIVE_HEADER_SIZE + 5), c.looksLikeAChunk);
    }
}

} // namespace
