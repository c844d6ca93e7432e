#include "tools/implode/implode_writer.h"

#include <gtest/gtest.h>

#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace {

TEST(ImplodeWriter, WritesTheHandCheckedVector) {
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
    EXPECT_LT(withoutEnd.size(), withEnd.size());
}

TEST(ArchiveBuilder, LaysOutHeaderRecordsAndData) {
    const auto archive = BuildArchive({{"A.BSA", 5, {1, 2, 3}}, {"B.SND", 0, {4}}});
    ASSERT_EQ(archive.size(), 8u + 2 * 25 + 4);
    EXPECT_EQ(archive[0], 8);
    EXPECT_EQ(archive[8 + 8], 'A');
    EXPECT_EQ(archive[8 + 21], 58) << "entry 0's data follows the directory";
    EXPECT_EQ(archive[8 + 25 + 21], 61);
}

} // namespace
