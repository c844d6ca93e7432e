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
        {"ARCH3D.BSA", true},
        {"...X", true},
        {".hidden", true},
        {"CONSOLE.BSA", true},
        {"COM10", true},
        {"LPT0.SND", true},
        {"ACON", true},
        {"NULL", true},
        {"A B.SND", true},
        {"\xc3\xa4.BSA", true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"A\\B", false},
        {"A/B", false},
        {"C:X", false},
        {"\\", false},
        {"../X", false},
        {"ESC\x1b[2J", false},
        {"OK\rFAKE.BSA", false},
        {"BEL\x07", false},
        {"TAB\tX", false},
        {"\x1b]0;title\x07", false},
        {"DEL\x7f", false},
        {"ARCH3D.BSA.", false},
        {"ARCH3D.BSA ", false},
        {"CON", false},
        {"con", false},
        {"Prn.txt", false},
        {"AUX", false},
        {"NUL", false},
        {"nul.snd", false},
        {"NUL .SND", false},
        {"COM1", false},
        {"com9.bsa", false},
        {"LPT1", false},
        {"LPT9.X.Y", false},
        {"CONIN$", false},
        {"conout$.dat", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
    }
}

TEST(Layout, SameFileNameIgnoresCase) {
    EXPECT_TRUE(IsSameFileName("ARCH3D.BSA", "arch3d.bsa"));
    EXPECT_TRUE(IsSameFileName("Dagger.Snd", "DAGGER.SND"));
    EXPECT_FALSE(IsSameFileName("ARCH3D.BSA", "ARCH3D.BS"));
    EXPECT_FALSE(IsSameFileName("ARCH3D.BSA", "ARCH3D.BSB"));
}

} // namespace
