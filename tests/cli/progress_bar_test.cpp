// The progress bar drawn on a pseudo-terminal, as the terminal receives
// it and shows it, and the sizes it shows.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/progress_bar.h"
#include "tests/cli/screen.h"
#include "tests/cli/subprocess.h"

namespace {

TEST(FormatBytes, ChoosesTheUnitByTheValueShown) {
    const struct {
        std::int64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1.0 MiB"}, // not "1024.0 KiB"
        {2400000, "2.3 MiB"},
        {1073741824, "1.0 GiB"},
        {2147483648, "2.0 GiB"},
        {5LL << 40, "5120.0 GiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBytes(c.bytes), c.shown) << c.bytes;
    }
}

struct tcFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A pseudo-terminal in raw mode, `columns` wide (0: of no size): what the
// program's side is sent arrives unchanged on the other.
class tcPseudoTerminal {
public:
    explicit tcPseudoTerminal(unsigned short columns = 80) {
        int program = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        if (::openpty(&m_nReader, &program, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        termios mode{};
        ::tcgetattr(program, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(program, TCSANOW, &mode);
        m_file.reset(::fdopen(program, "w"));
    }
    ~tcPseudoTerminal() {
        m_file.reset();
        ::close(m_nReader);
    }
    tcPseudoTerminal(const tcPseudoTerminal&) = delete;
    tcPseudoTerminal& operator=(const tcPseudoTerminal&) = delete;

    std::FILE* File() const { return m_file.get(); }

    void Resize(unsigned short columns) const {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ::ioctl(m_nReader, TIOCSWINSZ, &size);
    }

    // What the terminal was sent since the last call. The terminal passes
    // the bytes on in the background, so this waits a while for the first
    // and then for as long as more keep coming.
    std::string Sent() const {
        std::string sent;
        pollfd ready{m_nReader, POLLIN, 0};
        char buffer[1024];
        while (::poll(&ready, 1, sent.empty() ? 250 : 50) > 0) {
            const ssize_t got = ::read(m_nReader, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            sent.append(buffer, static_cast<std::size_t>(got));
        }
        return sent;
    }

private:
    int m_nReader = -1;
    std::unique_ptr<std::FILE, tcFileCloser> m_file;
};

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

constexpr const char* ERASE_TO_LINE_END = "\x1b[K";

// The columns of the widest line that `sent` draws in place.
std::size_t WidestDrawing(const std::string& sent) {
    std::size_t widest = 0;
    for (const std::string& drawn : Drawings(sent)) {
        widest = std::max(widest, drawn.size());
    }
    return widest;
}

TEST(ProgressBar, DrawsInPlaceClearsAndRedraws) {
    const tcScopedVariable term("TERM", "xterm");
    tcPseudoTerminal terminal;
    tcConsoleStream stream(terminal.File());
    tcProgressBar bar(stream);
    ASSERT_TRUE(bar.Enabled());

    const auto started = std::chrono::steady_clock::now();
    bar.Start("ARCH3D.BSA", 2048);
    const std::string first = terminal.Sent();
    EXPECT_EQ(first.substr(0, 1), "\r");
    EXPECT_TRUE(Holds(first, "ARCH3D.BSA   [................]")) << first;
    EXPECT_TRUE(Holds(first, "0 B / 2.0 KiB")) << first;
    EXPECT_TRUE(Holds(first, "  0%")) << first;
    EXPECT_TRUE(first.ends_with(ERASE_TO_LINE_END)) << first;
    EXPECT_FALSE(Holds(first, "\n")) << first;

    bar.Update(1024);
    if (std::chrono::steady_clock::now() - started < tcProgressBar::REDRAW_INTERVAL) {
        EXPECT_EQ(terminal.Sent(), "") << "redrawn within the interval";
    }
    std::this_thread::sleep_for(tcProgressBar::REDRAW_INTERVAL);
    bar.Update(2048);
    const std::string full = terminal.Sent();
    EXPECT_EQ(full.substr(0, 1), "\r");
    EXPECT_TRUE(Holds(full, "[################]")) << full;
    EXPECT_TRUE(Holds(full, "2.0 KiB / 2.0 KiB")) << full;
    EXPECT_TRUE(Holds(full, "100%")) << full;

    // Clear erases the line and stays at its start.
    const std::string cleared = std::string("\r") + ERASE_TO_LINE_END;
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), cleared);
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), "");

    // Redraw does not wait for the interval: a line was printed in between.
    // The same bar, only the rate moved on.
    bar.Redraw();
    const std::string upToRate = full.substr(0, full.find("100%") + 4);
    EXPECT_EQ(terminal.Sent().substr(0, upToRate.size()), upToRate);

    bar.Stop();
    EXPECT_EQ(terminal.Sent(), cleared);
    bar.Redraw();
    std::this_thread::sleep_for(tcProgressBar::REDRAW_INTERVAL);
    bar.Update(10);
    EXPECT_EQ(terminal.Sent(), "") << "drawn after Stop";
}

// A shorter drawing over a longer one leaves nothing of it, also once the
// terminal got narrower, and no drawing or blanking reaches the terminal's
// last column: erased where TERM names a terminal, blanked with spaces
// where it may not take an escape sequence. Spaces cannot blank the last
// column, so there a terminal that cut a wider line keeps what it cut to.
TEST(ProgressBar, LeavesNothingOfAnEarlierDrawing) {
    const struct {
        const char* term;
        bool erases;
    } cases[] = {
        {"xterm", true},
        {"dumb", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term != nullptr ? c.term : "no TERM");
        const tcScopedVariable term("TERM", c.term);
        tcPseudoTerminal terminal(80);
        tcConsoleStream stream(terminal.File());
        tcProgressBar bar(stream);
        tcScreen screen(80);
        const auto shown = [&](std::size_t columns) {
            std::vector<std::string> lines = screen.Lines();
            for (std::string& line : lines) {
                line.resize(std::min(line.size(), c.erases ? columns : columns - 1));
                line.erase(line.find_last_not_of(' ') + 1);
            }
            return lines;
        };
        const auto drawShorter = [&](std::size_t columns) {
            bar.Start("X", 10);
            const std::string sent = terminal.Sent();
            screen.Receive(sent);
            EXPECT_LT(WidestDrawing(sent), columns) << sent;
            EXPECT_EQ(Holds(sent, ERASE_TO_LINE_END), c.erases) << sent;
            std::string drawn = Drawings(sent).front();
            drawn.erase(drawn.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown(columns), std::vector<std::string>{drawn}) << sent;
        };

        bar.Start("A-MUCH-LONGER-NAME.BSA", 10);
        screen.Receive(terminal.Sent());
        drawShorter(80);

        bar.Start("A-MUCH-LONGER-NAME.BSA", 10);
        screen.Receive(terminal.Sent());
        terminal.Resize(30);
        screen.Resize(30);
        drawShorter(30);

        bar.Clear();
        const std::string cleared = terminal.Sent();
        screen.Receive(cleared);
        EXPECT_LT(WidestDrawing(cleared), 30u) << cleared;
        EXPECT_EQ(shown(30), std::vector<std::string>{""}) << cleared;
    }
}

// The name is escaped once, by the bar: shown as the console shows it.
TEST(ProgressBar, ShowsTheNameEscaped) {
    tcPseudoTerminal terminal;
    tcConsoleStream stream(terminal.File());
    tcProgressBar bar(stream);
    bar.Start("A\x1b"
              "B\xc2\xa0",
              10);
    const std::string sent = terminal.Sent();
    EXPECT_TRUE(Holds(sent, "A\\x1bB\\u{00A0}")) << sent;
}

// A terminal that does not say how wide it is is taken as 80 columns wide.
TEST(ProgressBar, TakesAnUnsizedTerminalAsEightyColumns) {
    tcPseudoTerminal terminal(0);
    tcConsoleStream stream(terminal.File());
    tcProgressBar bar(stream);
    bar.Start("ARCH3D.BSA", 2048);
    const std::string sent = terminal.Sent();
    EXPECT_TRUE(Holds(sent, "ARCH3D.BSA   [................]        0 B / 2.0 KiB      0%"))
        << sent;
    EXPECT_LT(WidestDrawing(sent), 80u) << sent;
}

TEST(ProgressBar, DrawsNothingBesideATerminal) {
    const std::unique_ptr<std::FILE, tcFileCloser> file(std::tmpfile());
    tcConsoleStream stream(file.get());
    tcProgressBar bar(stream);
    EXPECT_FALSE(bar.Enabled());
    bar.Start("ARCH3D.BSA", 10);
    bar.Update(10);
    bar.Redraw();
    bar.Stop();
    std::fflush(file.get());
    EXPECT_EQ(std::ftell(file.get()), 0);
}

} // namespace
