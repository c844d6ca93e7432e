#include "cli/console_output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "archive/wide_text.h"
#else
#include <unistd.h>
#endif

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

bool IsTerminalFile(std::FILE* file) {
#if defined(_WIN32)
    return _isatty(_fileno(file)) != 0;
#else
    return isatty(fileno(file)) != 0;
#endif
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

tcConsoleStream::tcConsoleStream(std::FILE* file)
    : m_pFile(file), m_bTerminal(IsTerminalFile(file)) {}

void tcConsoleStream::Line(std::string_view text) {
    std::string line = Escaped(text);
    line += '\n';
    Write(line);
}

void tcConsoleStream::Redraw(std::string_view text) {
    std::string line(1, '\r');
    line += Escaped(text);
    Write(line);
}

void tcConsoleStream::Raw(std::string_view text) {
    Write(text);
}

void tcConsoleStream::Write(std::string_view utf8) {
#if defined(_WIN32)
    // A console takes UTF-16 whatever its code page; what the C stream still
    // holds goes first, to keep the order.
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_pFile)));
    DWORD mode = 0;
    if (m_bTerminal && GetConsoleMode(console, &mode)) {
        Flush();
        const std::wstring wide = WideFromUtf8(utf8);
        DWORD written = 0;
        const bool shown = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()),
                                         &written, nullptr) != 0;
        Check(shown, EIO);
        return;
    }
#endif
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), m_pFile) == utf8.size();
    Check(written, errno);
    if (m_bTerminal) {
        Flush();
    }
}

void tcConsoleStream::Flush() {
    const bool flushed = std::fflush(m_pFile) == 0;
    Check(flushed, errno);
}

void tcConsoleStream::Check(bool ok, int error) {
    if (!ok && m_nFirstError == 0) {
        m_nFirstError = error != 0 ? error : EIO;
    }
}

tcConsoleStream& ForPeople() {
    static tcConsoleStream stream(stderr);
    return stream;
}

tcConsoleStream& ForOutput() {
    static tcConsoleStream stream(stdout);
    return stream;
}

std::string CloseStandardOutput() {
    tcConsoleStream& output = ForOutput();
    output.Flush();
    const bool failed = std::ferror(stdout) != 0 || output.FirstError() != 0;
    const bool closed = std::fclose(stdout) == 0;
    const int error = output.FirstError() != 0 ? output.FirstError() : errno;
    if (!failed && closed) {
        return {};
    }
    // Only the decoder's own printf can fail unseen, when the stream's
    // buffer fills; the reason is lost with it.
    return failed && output.FirstError() == 0
               ? "cannot write standard output"
               : std::string("cannot write standard output: ") + std::strerror(error);
}
