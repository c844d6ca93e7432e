// The fuzz targets' checks over fixed inputs: the edges a fuzzer reaches
// first, and every input a fuzzing run has ever reported.
#include <gtest/gtest.h>

#include "archive/layout.h"
#include "fuzz/archive_check.h"
#include "fuzz/chunk_check.h"
#include "fuzz/chunk_input.h"
#include "tests/support/files.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/implode_writer.h"

namespace {

// The name only labels a failure. The input goes to the check whole, so a chunk row carries its
// limit along with its stream.
struct tcFuzzCase {
    const char* name;
    tcBytes input;
};

// Copies of 518 with distance 0 until well past 1,048,576 bytes: the limit
// falls inside a copy, on the buffer's last byte.
tcBytes BeyondTheChunkLimit() {
    tcImplodeWriter writer(4);
    writer.Literal(0x5A);
    // The literal is byte 1 and each copy adds 518, so 2,024 copies make 1,048,433 bytes and the
    // limit of 1,048,576 falls 143 bytes into the next one. A limit of 777,777 falls 258 bytes
    // into copy 1,502.
    for (std::uint32_t made = 1; made < CHUNK_OUTPUT_LIMIT + 5000; made += 518) {
        writer.Copy(518, 0);
    }
    // No end code is written, so a limit must stop the expansion before the stream's bytes run
    // out.
    return writer.Bytes();
}

TEST(FuzzChecks, ChunkInputs) {
    // The rows with limits 1 and 5 share a stream of the literals A and B, a copy of 10 and the
    // literal C: limit 1 stops after A, limit 5 three bytes into the copy.
    const tcFuzzCase cases[] = {
        {"Empty", {}},
        {"LimitOnly", {0x00, 0x00, 0x00}},
        {"LimitOneInsideACopy",
         JoinChunkInput(1, {0x00, 0x04, 0x82, 0x08, 0x25, 0x0E, 0x43, 0x01, 0xFF})},
        {"LimitFiveInsideACopy",
         JoinChunkInput(5, {0x00, 0x04, 0x82, 0x08, 0x25, 0x0E, 0x43, 0x01, 0xFF})},
        {"WholeLimitEndsInsideACopy", JoinChunkInput(CHUNK_OUTPUT_LIMIT, BeyondTheChunkLimit())},
        {"OddLimitEndsInsideACopy", JoinChunkInput(777777, BeyondTheChunkLimit())},
        {"CodedLiterals", JoinChunkInput(9, {0x01, 0x04})},
        {"HeaderCutShort", JoinChunkInput(9, {0x00})},
        {"CopyCutShort", JoinChunkInput(9, {0x00, 0x05, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckChunkInput(c.input.data(), c.input.size()), "");
    }
}

// The chunk rows rely on this round trip: a limit that came back changed would move their cut to
// another byte.
TEST(FuzzChecks, JoinedLimitsSplitBack) {
    for (const std::uint32_t limit :
         {1u, 2u, 3u, 77u, 4096u, 65535u, 777777u, CHUNK_OUTPUT_LIMIT}) {
        const tcBytes input = JoinChunkInput(limit, {0x00, 0x04});
        const tcChunkInput split = SplitChunkInput(input.data(), input.size());
        EXPECT_EQ(split.limit, limit);
        EXPECT_EQ(split.streamSize, 2u);
    }
}

TEST(FuzzChecks, ArchiveInputs) {
    const tcBytes good = BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(900, 1), 4),
                                       ImplodedEntry("DAGGER.SND", PatternBytes(300, 2), 6)});
    const tcFuzzCase cases[] = {
        {"Empty", {}},
        {"HeaderOnly", tcBytes(good.begin(), good.begin() + 8)},
        {"TwoEntries", good},
        {"CutInsideEntryOne", tcBytes(good.begin(), good.end() - 5)},
        {"EmptyName", BuildArchive({ImplodedEntry("", {1}), ImplodedEntry("B", {})})},
        {"NamedLikeTheArchive",
         BuildArchive({ImplodedEntry("PACKED.DAT", {1}), ImplodedEntry("PACKED.DAT", {2})})},
    };
    // One scratch serves all rows in turn, so each row after the first runs in one already used.
    const tcArchiveScratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckArchiveInput(scratch, c.input.data(), c.input.size()), "");
    }
}

} // namespace
