#include "archive/shown_text.h"

#include <cstdint>

namespace {

// The length of the UTF-8 sequence that `text` starts with when it encodes
// a printable character, else 0. Overlong forms, surrogates and code points
// past U+10FFFF are not UTF-8; U+0080 to U+009F are controls.
std::size_t PrintableSequence(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    std::uint32_t point = lead & (0x7Fu >> length);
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
        const std::size_t length = PrintableSequence(text);
        if (length != 0) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        static constexpr char HEX[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(text[0]);
        shown += {'\\', 'x', HEX[byte >> 4], HEX[byte & 0xF]};
        text.remove_prefix(1);
    }
    return shown;
}
