// The hosts' crossing between UTF-8 and UTF-16: every script both
// ways, and malformed text, which may come from an archive's stored name or
// the clipboard, as U+FFFD instead of an exception.
#include <gtest/gtest.h>

#include <string>

#include "text_and_paths/wide_text.h"

namespace {

struct tcTextCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(WideText, EveryScriptCrossesBothWays) {
    const tcTextCase cases[] = {
        {"empty", "", L""},
        {"ASCII path", "C:\\DAGGER\\ARENA2\\PACKED.DAT", L"C:\\DAGGER\\ARENA2\\PACKED.DAT"},
        {"Cyrillic", "\xD0\x9A\xD0\xB8\xD1\x80", L"\u041A\u0438\u0440"},
        {"Greek", "\xCE\x95\xCE\xBB", L"\u0395\u03BB"},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
        {"euro sign, 0x80 in code page 1252", "\xE2\x82\xAC", L"\u20AC"},
        {"beyond the basic plane", "\xF0\x9F\x8E\xB2", L"\xD83C\xDFB2"},
    };
    for (const tcTextCase& row : cases) {
        EXPECT_EQ(WideFromUtf8(row.utf8), row.wide) << row.name;
        EXPECT_EQ(Utf8FromWide(row.wide), row.utf8) << row.name;
    }
}

TEST(WideText, MalformedTextBecomesTheReplacementCharacter) {
    EXPECT_EQ(WideFromUtf8("ARCH\xFF.BSA"), L"ARCH\uFFFD.BSA") << "a byte of no UTF-8";
    EXPECT_EQ(WideFromUtf8("\xE4\xB8"), L"\uFFFD") << "a sequence cut short";
    EXPECT_EQ(Utf8FromWide(std::wstring(L"a") + L'\xD800' + L"b"), "a\xEF\xBF\xBD"
                                                                   "b")
        << "a lone surrogate";
}

} // namespace
