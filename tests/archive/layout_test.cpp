#include "archive/layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/shown_text.h"
#include "tests/support/stored_names.h"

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

// Stored bytes in Windows-1252, as the archive holds them.
TEST(Layout, StoredNamesReadAsWindows1252) {
    struct {
        const char* stored;
        const char* name;
    } const cases[] = {
        {"ARCH3D.BSA", "ARCH3D.BSA"},
        {"\xe4.BSA", "\xc3\xa4.BSA"},                     // ä
        {"\x80\x9f\xff", "\xe2\x82\xac\xc5\xb8\xc3\xbf"}, // € Ÿ ÿ
        {"\xb9\xb2\xb3", "\xc2\xb9\xc2\xb2\xc2\xb3"},     // ¹ ² ³
        {"A\x81"
         "B",
         "A\x81"
         "B"}, // undefined: the byte itself, no UTF-8
        {"\x8d\x8f\x90\x9d", "\x8d\x8f\x90\x9d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFromWindows1252(c.stored), c.name) << c.stored;
    }
}

// The stored bytes, read as the extractor reads them, then judged and shown.
TEST(Layout, PlainFileNames) {
    for (const tcStoredName& name : StoredNames()) {
        const std::string read = NameFromWindows1252(name.stored);
        EXPECT_EQ(IsPlainFileName(read), name.plain) << '"' << name.stored << '"';
        EXPECT_EQ(Escaped(read), name.shown) << '"' << name.stored << '"';
    }
}

TEST(Layout, SameFileNameIgnoresCase) {
    struct {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"ARCH3D.BSA", "arch3d.bsa", true},
        {"Dagger.Snd", "DAGGER.SND", true},
        {"\xc3\xa4.BSA", "\xc3\x84.bsa", true},                         // ä, Ä
        {"\xc3\xbf", "\xc5\xb8", true},                                 // ÿ, Ÿ
        {"\xc5\xa1\xc5\x93\xc5\xbe", "\xc5\xa0\xc5\x92\xc5\xbd", true}, // šœž, ŠŒŽ
        {"\xc3\xb7", "\xc3\x97", false},                                // ÷ and × are no letters
        {"ARCH3D.BSA", "ARCH3D.BS", false},
        {"ARCH3D.BSA", "ARCH3D.BSB", false},
        {"A\xff", "A\xff", true}, // not UTF-8: the same bytes only
        {"A\xff", "A\xfe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSameFileName(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

} // namespace
