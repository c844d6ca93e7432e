#include "archive/shown_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, OnlyWhatShowsAsItselfIsShownAsItIs) {
    // A \x escape takes in every hex digit after it, so rows with a B behind one split the
    // literal: "\x8b" "B" is two characters, "\x8bB" one escape too large for a char. C1Control is
    // well-formed UTF-8 for U+0085, yet is shown by its two bytes.
    struct {
        const char* name;
        const char* text;
        const char* shown;
    } const cases[] = {
        {"Ascii", "ARCH3D.BSA", "ARCH3D.BSA"},
        {"Scripts", "\xc3\xa4 \xe2\x82\xac \xd0\x96 \xe6\x97\xa5 \xf0\x9f\x90\x89",
         "\xc3\xa4 \xe2\x82\xac \xd0\x96 \xe6\x97\xa5 \xf0\x9f\x90\x89"},
        {"Controls", "A\x1b[2J\r\x07\x7f", "A\\x1b[2J\\x0d\\x07\\x7f"},
        {"C1Control", "A\xc2\x85", "A\\xc2\\x85"},
        {"NotUtf8", "A\xff\xfe", "A\\xff\\xfe"},
        {"CutSequence", "A\xe2\x82", "A\\xe2\\x82"},
        {"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
        {"OverlongThreeBytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"PastTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"RightToLeftOverride", "gpj\xe2\x80\xae.exe", "gpj\\u{202E}.exe"},
        {"ZeroWidthSpace",
         "A\xe2\x80\x8b"
         "B",
         "A\\u{200B}B"},
        {"ByteOrderMark", "\xef\xbb\xbfPACKED.DAT", "\\u{FEFF}PACKED.DAT"},
        {"Isolates", "\xe2\x81\xa6\xe2\x81\xa9", "\\u{2066}\\u{2069}"},
        {"SoftHyphen",
         "A\xc2\xad"
         "B",
         "A\\u{00AD}B"},
        {"TagCharacter", "\xf3\xa0\x80\x81", "\\u{E0001}"},
        {"NoBreakSpaceIsVisible",
         "A\xc2\xa0"
         "B",
         "A\xc2\xa0"
         "B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escaped(c.text), c.shown) << c.name;
    }
}

} // namespace
