#include "archive/layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/stored_names.h"
#include "text_and_paths/shown_text.h"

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

    // The first four bytes read as 0x80000010, which is negative as a signed value: -2147483648 +
    // 16. The last four must not affect it.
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
        // A name that fills all 13 bytes has no NUL, so a decoder reading past the field would
        // append this X.
        record[21] = 'X'; // the offset field right after the name
        EXPECT_EQ(DecodeDirectoryRecord(record).fileName, c.name);
    }
}

TEST(Layout, RecordsLieBackToBackIn32BitArithmetic) {
    const tcArchiveHeader header{1000};
    EXPECT_EQ(DirectoryRecordOffset(header, 0), 1000);
    EXPECT_EQ(DirectoryRecordOffset(header, 1), 1025);
    // 0x7FFFFFF0 + 25 is 0x80000009, which wraps to -2147483648 + 9.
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

// Windows' shell acts on these names, in any case; a longer name that only
// begins so is a plain file.
TEST(Layout, NamesTheShellActsOnAreNotPlain) {
    struct {
        const char* name;
        bool plain;
    } const cases[] = {
        {"desktop.ini", false},
        {"DESKTOP.INI", false},
        {"autorun.inf", false},
        {"AutoRun.Inf", false},
        {"a.lnk", false},
        {"a.URL", false},
        {"a.scf", false},
        {"a.library-ms", false},
        {"a.searchconnector-ms", false},
        {"A.SEARCHCONNECTOR-MS", false},
        {"a.lnkx", true},
        {"desktop.ini.txt", true},
        {"xdesktop.ini", true},
        {"lnk", true},
        {"a.url.txt", true},
        {"autorun.in", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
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
        // Folded in full, as a file system that ignores case compares names.
        {"GRO\xc3\x9f", "GROSS", true},                                 // ß is SS
        {"\xc3\x9f", "ss", true},                                       // ß
        {"\xe1\xba\x9e", "ss", true},                                   // ẞ
        {"\xe1\xba\x9e", "\xc3\x9f", true},                             // ẞ, ß
        {"\xc3\x9f", "S", false},                                       // ß
        {"\xc3\x9f", "SSS", false},                                     // ß
        {"\xe2\x84\xaa", "k", true},                                    // the Kelvin sign
        {"\xe2\x84\xaa", "K", true},                                    // the Kelvin sign
        {"\xc5\xbf", "S", true},                                        // long s
        {"\xef\xac\x81LE", "FILE", true},                               // the ligature ﬁ
        {"\xef\xac\x81", "F", false},                                   // ﬁ
        {"\xce\x91\xce\xa9\xce\xa3", "\xce\xb1\xcf\x89\xcf\x82", true}, // ΑΩΣ, αως
        {"\xd0\x90\xd0\xaf\xd0\x81", "\xd0\xb0\xd1\x8f\xd1\x91", true}, // АЯЁ, аяё
        {"\xc2\xb5", "\xce\xbc", true},                                 // the micro sign, μ
        {"\xc2\xb5", "\xce\x9c", true},                                 // the micro sign, Μ
        {"\xc2\xb5", "u", false},                                       // the micro sign
        {"\xc4\xb1", "I", false},                                       // dotless ı is no I
        {"\xc4\xb0", "i", false},                                       // İ is i and a dot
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
