#include "text_and_paths/shown_text.h"

#include <gtest/gtest.h>

namespace {

// A backslash is doubled only where it would otherwise blur with an escape: before another
// backslash, before an escaped byte, or where it spells an escape itself. So \\server gains one
// backslash, the first being doubled and the second not, while \xy stays, as "xy" is not two hex
// digits.
TEST(ShownText, OnlyWhatShowsAsItselfIsShownAsItIs) {
    // The code points follow from the bytes: e2 80 ae carries the bits 2, 00 and 2E, which make
    // U+202E. The C1 control c2 85 is well-formed, yet is expected as two escaped bytes, like the
    // other controls.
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
        {"NoBreakSpace",
         "A\xc2\xa0"
         "B",
         "A\\u{00A0}B"},
        {"LineSeparator", "A\xe2\x80\xa8", "A\\u{2028}"},
        {"ParagraphSeparator", "A\xe2\x80\xa9", "A\\u{2029}"},
        {"DefaultIgnorable", "\xcd\x8f \xe3\x85\xa4 \xef\xb8\x8f \xe1\xa0\x8b \xf3\xa0\x84\x80",
         "\\u{034F} \\u{3164} \\u{FE0F} \\u{180B} \\u{E0100}"},
        {"DefaultIgnorableUnassigned", "\xe2\x81\xa5\xef\xbf\xb0", "\\u{2065}\\u{FFF0}"},
        // Beside the ranges: a hyphenation point, a vertical comma, an
        // inverted exclamation mark, a Hangul letter.
        {"NeighboursShowAsThemselves", "\xe2\x80\xa7\xef\xb8\x90\xc2\xa1\xe3\x85\xa3",
         "\xe2\x80\xa7\xef\xb8\x90\xc2\xa1\xe3\x85\xa3"},
        {"PathSeparators", "C:\\DAGGER\\", "C:\\DAGGER\\"},
        {"BackslashBeforeABackslash", "\\\\server\\share", "\\\\\\server\\share"},
        {"BackslashBeforeAnEscapedByte", "a\\\x1b", "a\\\\\\x1b"},
        {"BackslashBeforeLettersOfNoEscape", "\\xy\\u0", "\\xy\\u0"},
        // A stored name that spells an escape shows apart from the
        // character it spells.
        {"SpelledEscapes", "x\\u{202E}y\\x1b", "x\\\\u{202E}y\\\\x1b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escaped(c.text), c.shown) << c.name;
    }
}

} // namespace
