#include "text_and_paths/shown_text.h"

#include "text_and_paths/utf8_text.h"

#include <cstdint>

namespace {

struct tcCodeRange {
    char32_t first;
    char32_t last;
};

// What shows as nothing, or as a plain space, yet makes a name differ from
// the one it looks like, or reorders or hides what surrounds it.
constexpr tcCodeRange INVISIBLE_CHARACTERS[] = {
    // Unicode's format characters (category Cf).
    {0x00AD, 0x00AD},
    {0x0600, 0x0605},
    {0x061C, 0x061C},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x0890, 0x0891},
    {0x08E2, 0x08E2},
    {0x180E, 0x180E},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2060, 0x2064},
    {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
    {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
    // The line and paragraph separators (Zl, Zp), which break a line.
    {0x2028, 0x2029},
    // The rest of Unicode's default ignorable code points, which a terminal
    // draws as nothing: fillers, variation selectors, the combining
    // grapheme joiner, and the code points kept for more of them.
    {0x034F, 0x034F},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180D},
    {0x180F, 0x180F},
    {0x2065, 0x2065},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0xE0000, 0xE0000},
    {0xE0002, 0xE001F},
    {0xE0080, 0xE0FFF},
    // The no-break space, which shows as a space.
    {0x00A0, 0x00A0},
};

bool IsInvisible(char32_t point) {
    for (const tcCodeRange& range : INVISIBLE_CHARACTERS) {
        if (point >= range.first && point <= range.last) {
            return true;
        }
    }
    return false;
}

constexpr char HEX[] = "0123456789ABCDEF";

// \u{202E}
void AppendCodePoint(std::string& shown, char32_t point) {
    std::string digits;
    for (; point != 0 || digits.size() < 4; point >>= 4) {
        digits.insert(digits.begin(), HEX[point & 0xF]);
    }
    shown += "\\u{" + digits + "}";
}

// Whether a well-formed character may be shown as it is: not a control,
// C0 or C1, nor DEL.
bool IsPrintable(char32_t point) {
    return point >= 0x20 && point != 0x7F && !(point >= 0x80 && point <= 0x9F);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a backslash followed by `rest` would read as an escape once shown:
// before another backslash, before what is itself shown escaped, or before
// the rest of an escape's spelling ("x1b", "u{"). Only there is it doubled,
// so that a path's separators stay as they are.
bool StartsAnEscape(std::string_view rest) {
    if (rest.empty()) {
        return false;
    }
    const tcUtf8Character next = FirstCharacter(rest);
    if (next.length == 0 || !IsPrintable(next.point) || IsInvisible(next.point)) {
        return true;
    }
    return rest[0] == '\\' ||
           (rest.size() >= 3 && rest[0] == 'x' && IsHexDigit(rest[1]) && IsHexDigit(rest[2])) ||
           rest.starts_with("u{");
}

} // namespace

std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const tcUtf8Character character = FirstCharacter(text);
        if (character.length != 0 && IsPrintable(character.point)) {
            if (IsInvisible(character.point)) {
                AppendCodePoint(shown, character.point);
            } else if (character.point == '\\' && StartsAnEscape(text.substr(1))) {
                shown += "\\\\";
            } else {
                shown.append(text.substr(0, character.length));
            }
            text.remove_prefix(character.length);
            continue;
        }
        static constexpr char LOWER_HEX[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(text[0]);
        shown += {'\\', 'x', LOWER_HEX[byte >> 4], LOWER_HEX[byte & 0xF]};
        text.remove_prefix(1);
    }
    return shown;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}
