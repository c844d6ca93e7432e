/*
 * Checks the compressor side against known bytes, the format's limits and the decoder. The first
 * tests fix exact output and layout. The last one sends generated content through the weak packer,
 * reads the stream back as tokens and rebuilds the content with the window model, checking each
 * copy on the way.
 */
#include "tools/implode/implode_writer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "decompress/decompressor.h"
#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tests/support/token_meaning.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace {

TEST(ImplodeWriter, WritesTheHandCheckedVector) {
    // The first two bytes are the literal setting, 0, and the dictionary bits, 4. A literal is a 0
    // bit and then its eight bits, lowest first, so 0x41 gives 0x41 << 1 = 0x82 as the third byte.
    tcImplodeWriter writer(4);
    writer.Literal(0x41);
    writer.Literal(0x42);
    writer.Copy(10, 1);
    writer.Literal(0x43);
    writer.EndOfStream();
    EXPECT_EQ(writer.Bytes(),
              (std::vector<std::uint8_t>{0x00, 0x04, 0x82, 0x08, 0x25, 0x0E, 0x43, 0x01, 0xFF}));
}

TEST(ImplodeWriter, RefusesCopiesTheFormatCannotHold) {
    tcImplodeWriter writer(4);
    // Each call is one step past a limit: lengths run from 2 to 518, a length-2 copy needs a
    // distance below 256, and 4 dictionary bits give a window of 64 << 4 = 1024, so distances end
    // at 1023.
    EXPECT_THROW(writer.Copy(1, 0), std::invalid_argument);
    EXPECT_THROW(writer.Copy(519, 0), std::invalid_argument);
    EXPECT_THROW(writer.Copy(2, 256), std::invalid_argument);
    EXPECT_THROW(writer.Copy(3, 1024), std::invalid_argument);
}

TEST(ArchiveBuilder, FullChunkCarriesNoEndCode) {
    const std::vector<std::uint8_t> full(BUILDER_CHUNK_SIZE, 7);
    const auto withEnd = ImplodeStream(full.data(), full.size(), 6, true);
    const auto withoutEnd = ImplodeStream(full.data(), full.size(), 6, false);
    EXPECT_EQ(ImplodeEntry(full, 6).size(), BUILDER_CHUNK_HEADER_SIZE + withoutEnd.size());
    // Without a difference in size, the check above could not tell the two streams apart.
    EXPECT_LT(withoutEnd.size(), withEnd.size());
}

TEST(ArchiveBuilder, LaysOutHeaderRecordsAndData) {
    const auto archive = BuildArchive({{"A.BSA", 5, {1, 2, 3}}, {"B.SND", 0, {4}}});
    // An 8-byte header and two 25-byte records put the data at 58; entry 0 has three bytes, so
    // entry 1 starts at 61.
    ASSERT_EQ(archive.size(), 8u + 2 * 25 + 4);
    EXPECT_EQ(archive[0], 8);
    EXPECT_EQ(archive[8 + 8], 'A');
    EXPECT_EQ(archive[8 + 21], 58) << "entry 0's data follows the directory";
    EXPECT_EQ(archive[8 + 25 + 21], 61);
}

// The weak packer stands in for other packers in the benchmarks: its streams
// must expand to their input, and it must keep to its own limits.
TEST(WeakPacker, StreamsExpandToTheirInputWithoutOverlappingCopies) {
    for (const std::uint8_t dictionaryBits : {std::uint8_t{4}, std::uint8_t{5}, std::uint8_t{6}}) {
        const tcBytes content = PatternBytes(300000, dictionaryBits);
        const tcBytes stream =
            ImplodeStream(content.data(), content.size(), dictionaryBits, true, tcPacker::Weak);
        tcDecoderOver d(stream);
        tcTokenMeaning meaning(d.Decoder().WindowSize());
        std::size_t pairs = 0;
        tcToken token = d.Next();
        for (; token.nType == tcTokenType::Literal || token.nType == tcTokenType::Copy;
             token = d.Next()) {
            if (token.nType == tcTokenType::Copy) {
                // nDistance is one less than the distance in bytes: with 3, the copy starts 4
                // bytes back and may take 4 bytes at most before it would read its own output.
                ASSERT_LE(token.nLength, token.nDistance + 1)
                    << "at byte " << meaning.Output().size();
                ASSERT_LT(token.nDistance, meaning.Output().size()) << "reaches before the start";
                pairs += token.nLength == 2 ? 1 : 0;
            }
            meaning.Apply(token, SIZE_MAX);
        }
        // The loop also stops at a token that is neither data nor an end code, so the kind of the
        // last one is checked.
        EXPECT_EQ(token.nType, tcTokenType::EndOfStream);
        const tcBytes& expanded = meaning.Output();
        EXPECT_EQ(expanded, content) << "window of " << (64u << dictionaryBits);
        EXPECT_GT(pairs, 0u) << "length-2 copies where no longer match is near";
    }
}

} // namespace
