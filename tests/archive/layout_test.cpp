#include "archive/layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Layout, DecodesLittleEndianSignedFields) {
    std::uint8_t record[DIRECTORY_RECORD_SIZE] = {};
    const std::uint8_t size[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t offset[] = {0x78, 0x56, 0x34, 0x12};
    std::memcpy(record, size, 4);
    std::memcpy(record + 21, offset, 4);
    const tcDirectoryRecord decoded = DecodeDirectoryRecord(record);
    EXPECT_EQ(decoded.unpackedSize, -1);
    EXPECT_EQ(decoded.dataOffset, 0x12345678);
    EXPECT_EQ(decoded.fileName, "");

    const std::uint8_t header[ARCHIVE_HEADER_SIZE] = {0x10, 0x00, 0x00, 0x80, 1, 2, 3, 4};
    EXPECT_EQ(DecodeArchiveHeader(header).directoryOffset, -2147483647 - 1 + 0x10);
}

TEST(Layout, FileNameEndsAtItsNulOrAtTheFieldsEnd) {
    struct {
        const char* field; // 13 bytes
        const char* name;
    } const cases[] = {
        {"DAGGER.SND\0\x7F\x41", "DAGGER.SND"},
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        {"\0RCH3D.BSA\0\0", ""},
    };
    for (const auto& c : cases) {
        std::uint8_t record[DIRECTORY_RECORD_SIZE] = {};
        std::memcpy(record + 8, c.field, 13);
        record[21] = 'X'; // the offset field right after the name
        EXPECT_EQ(DecodeDirectoryRecord(record).fileName, c.name);
    }
}

TEST(Layout, RecordsLieBackToBackIn32BitArithmetic) {
    const tcArchiveHeader header{1000};
    EXPECT_EQ(DirectoryRecordOffset(header, 0), 1000);
    EXPECT_EQ(DirectoryRecordOffset(header, 1), 1025);
    EXPECT_EQ(DirectoryRecordOffset({0x7FFFFFF0}, 1), -2147483647 - 1 + 9);
}

TEST(Layout, PlainFileNames) {
    struct {
        const char* name;
        bool plain;
    } const cases[] = {
        {"ARCH3D.BSA", true}, {"...", true}, {".hidden", true}, {"", true},
        {".", false},         {"..", false}, {"A\\B", false},   {"A/B", false},
        {"C:X", false},       {"\\", false}, {"../X", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
    }
}

} // namespace
