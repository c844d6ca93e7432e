#include "archive/shown_text.h"

#include <cstdint>

namespace {

struct tcCodeRange {
    char32_t first;
    char32_t last;
};

// Unicode's format characters (category Cf): invisible, yet they reorder or
// hide what surrounds them, so that a shown name can pass for another.
constexpr tcCodeRange FORMAT_CHARACTERS[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormatCharacter(char32_t point) {
    for (const tcCodeRange& range : FORMAT_CHARACTERS) {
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

// The length of the UTF-8 sequence that `text` starts with when it encodes
// a character that may be shown as it is, else 0; `point` is its code
// point. Overlong forms, surrogates and code points past U+10FFFF are not
// UTF-8; U+0080 to U+009F are controls.
std::size_t PrintableSequence(std::string_view text, char32_t& point) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0x20 && lead < 0x7F) {
        point = lead;
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    point = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        point = point << 6 | (next & 0x3Fu);
    }
    constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = point >= SMALLEST[length] && point <= 0x10FFFF &&
                       !(point >= 0xD800 && point <= 0xDFFF) && !(point >= 0x80 && point <= 0x9F);
    return valid ? length : 0;
}

} // namespace

std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t point = 0;
        const std::size_t length = PrintableSequence(text, point);
        if (length != 0) {
            if (IsFormatCharacter(point)) {
                AppendCodePoint(shown, point);
            } else {
                shown.append(text.substr(0, length));
            }
            text.remove_prefix(length);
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
