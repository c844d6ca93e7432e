#include <QApplication>
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "output/interrupt_cleanup.h"
#include "text_and_paths/shown_text.h"
#include "ui/extract_app.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_window_system.h"

namespace {

CExtractApp theApp;

// A standard descriptor closed at start is opened on the null device, so
// that no file the program opens takes its number: the decoder's lines go to
// standard output. Returns whether standard output was closed, which a
// write asked of it then reports.
bool FillClosedStandardStreams() {
    bool outputClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() takes the lowest free descriptor, which is this one.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            std::_Exit(1); // nothing is safe to open
        }
        outputClosed = outputClosed || fd == STDOUT_FILENO;
    }
    return outputClosed;
}

// What was asked for on standard output, or status 1 and why not: a full
// disk shows only once the stream is closed.
int Print(std::string_view text, bool outputClosed) {
    errno = 0;
    bool written = !outputClosed && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    int error = outputClosed ? EBADF : errno;
    if (std::fclose(stdout) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        return 0;
    }
    std::fprintf(stderr, "kestrune: cannot write standard output: %s\n",
                 std::strerror(error != 0 ? error : EIO));
    return 1;
}

int Refuse(const std::string& refusal) {
    std::fprintf(stderr, "kestrune: %s\n", Escaped(refusal).c_str());
    std::fputs(UsageText().data(), stderr);
    return 1;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Why Qt could open no window, found before it tries: its X11 and Wayland
// platforms end the program with an abort and a page of their own without a
// display to connect to. The other platforms (offscreen, VNC, the console's
// framebuffer) need none, and a display that is named but not there is left
// to Qt. Empty when a window may open.
std::string WhyNoWindow() {
    const bool x11 = IsSet("DISPLAY"), wayland = IsSet("WAYLAND_DISPLAY");
    const std::string platforms =
        IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb;wayland";
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(entry.size() + 1, rest.size()));
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb" ? x11 : name.starts_with("wayland") ? wayland : !name.empty()) {
            return {};
        }
    }
    if (!x11 && !wayland) {
        return "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    }
    return "no display for QT_QPA_PLATFORM=" + platforms + " (" +
           (x11 ? "WAYLAND_DISPLAY" : "DISPLAY") + " is unset)";
}

} // namespace

// The command line is answered before the GUI application exists, so that
// --help, --version and a wrong command line open no window and need no
// display. Qt is handed the program's name alone: its own options are
// refused here, and an operand must not pass for one of them.
int main(int argc, char** argv) {
    const bool outputClosed = FillClosedStandardStreams();
    // The session's end, or a kill, may come in the middle of an extraction.
    RemoveFilesOnInterrupt();
    const tcCommandLine line = ReadCommandLine(argc, argv);
    switch (line.action) {
    case tcCommandLine::tcAction::Help: return Print(HelpText(), outputClosed);
    case tcCommandLine::tcAction::Version: return Print(VersionText(), outputClosed);
    case tcCommandLine::tcAction::Refused: return Refuse(line.refusal);
    case tcCommandLine::tcAction::Run: break;
    }
    if (const std::string why = WhyNoWindow(); !why.empty()) {
        std::fprintf(stderr, "kestrune: cannot open a window: %s\n", why.c_str());
        return 1;
    }
    QCoreApplication::setApplicationName("Kestrune");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setDesktopFileName("org.kestrune.Kestrune");
    tcQtWindowSystem windows;
    theApp.InitInstance(windows, line.archive, line.outputFolder);
    return 0;
}
