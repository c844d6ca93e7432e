/*
 * Writes the program's text to standard error and standard output and keeps the first error of
 * each. Line and Raw both end in Write, which chooses between a Windows console and the C stream
 * and hands the outcome to Check. CloseStandardOutput comes last, since it closes stdout and turns
 * the kept error into a message.
 */
#include "cli/console_output.h"

#include "text_and_paths/shown_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "text_and_paths/wide_text.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

bool IsTerminalFile(std::FILE* file) {
#if defined(_WIN32)
    return _isatty(_fileno(file)) != 0;
#else
    return isatty(fileno(file)) != 0;
#endif
}

// Without TERM, or with TERM=dumb, a terminal may show an escape sequence
// as text.
bool TermErasesLines() {
#if defined(_WIN32)
    return false;
#else
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}

} // namespace

// The third initializer reads m_bTerminal, so that member has to stay declared before m_bErases.
tcConsoleStream::tcConsoleStream(std::FILE* file)
    : m_pFile(file), m_bTerminal(IsTerminalFile(file)),
      m_bErases(m_bTerminal && TermErasesLines()) {}

std::size_t tcConsoleStream::Columns() const {
    if (!m_bTerminal) {
        return 0;
    }
#if defined(_WIN32)
    // What the window shows: a buffer wider than it scrolls sideways.
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_pFile)));
    if (!GetConsoleScreenBufferInfo(console, &info)) {
        return 0;
    }
    // Both edges belong to the window, hence the 1: Left 0 and Right 119 make 120 columns.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    if (::ioctl(fileno(m_pFile), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
#endif
}

void tcConsoleStream::Line(std::string_view text) {
    std::string line = Escaped(text);
    line += '\n';
    Write(line);
}

void tcConsoleStream::Raw(std::string_view text) {
    Write(text);
}

void tcConsoleStream::Write(std::string_view utf8) {
    if (m_bClosed) {
        // Nothing is written, but the error is kept, so CloseStandardOutput still reports the lost
        // output.
        Check(false, EBADF);
        return;
    }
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
    // errno is read only after the write has finished; as a second operand of one expression it
    // could be read too early.
    Check(written, errno);
    // A terminal gets each piece at once, even one without a line end; files and pipes stay
    // buffered.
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
        // An errno of 0 becomes EIO, because 0 in m_nFirstError means that nothing has failed.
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
    // fclose can fail even after a good flush, so its result counts too; an earlier error still
    // takes precedence in the message.
    const bool closed = std::fclose(stdout) == 0;
    if (output.FirstError() == 0 && closed) {
        return {};
    }
    const int error = output.FirstError() != 0 ? output.FirstError() : errno;
    return std::string("cannot write standard output: ") + std::strerror(error);
}
