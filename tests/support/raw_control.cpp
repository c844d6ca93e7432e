/*
 * Scans printed text byte by byte for control bytes that are not line ends.
 */
#include "tests/support/raw_control.h"

#include <cstddef>

namespace {

#ifdef _WIN32
constexpr bool CRLF_LINE_ENDS = true;
#else
constexpr bool CRLF_LINE_ENDS = false;
#endif

} // namespace

bool HasRawControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // At the last byte substr gives an empty view, so a '\r' that ends the text counts as raw.
        const bool lineEnd =
            text[i] == '\n' || (CRLF_LINE_ENDS && text[i] == '\r' && text.substr(i + 1, 1) == "\n");
        if ((byte < 0x20 || byte == 0x7F) && !lineEnd) {
            return true;
        }
    }
    return false;
}
