// The progress bar as a terminal receives it and shows it, by a clock that
// moves only when the test says, and the sizes it shows.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/cli/screen.h"
#include "tests/cli/subprocess.h"
#include "text_and_paths/file_ptr.h"

namespace {

using namespace std::chrono_literals;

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

// A terminal as the bar sees it, `columns` wide (0: of no size), that
// erases lines or does not, and keeps what it is sent.
class tcStringTerminal : public tcProgressBar::ISink {
public:
    bool IsTerminal() const override { return true; }
    bool ErasesLines() const override { return erases; }
    std::size_t Columns() const override { return columns; }
    void Raw(std::string_view text) override { m_sent += text; }

    // What the terminal was sent since the last call.
    std::string Sent() { return std::exchange(m_sent, {}); }

    std::size_t columns = 80;
    bool erases = true;

private:
    std::string m_sent;
};

// A bar on a string terminal, by a clock that moves only by Wait().
class ProgressBar : public testing::Test {
protected:
    void Wait(std::chrono::steady_clock::duration span) { m_now += span; }

    tcStringTerminal terminal;
    tcProgressBar bar{terminal, [this] { return m_now; }};

private:
    std::chrono::steady_clock::time_point m_now;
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

TEST_F(ProgressBar, DrawsInPlaceClearsAndRedraws) {
    ASSERT_TRUE(bar.Enabled());
    bar.Start("ARCH3D.BSA", 2048);
    const std::string first = terminal.Sent();
    EXPECT_EQ(first.substr(0, 1), "\r");
    EXPECT_TRUE(Holds(first, "ARCH3D.BSA   [................]")) << first;
    EXPECT_TRUE(Holds(first, "0 B / 2.0 KiB")) << first;
    EXPECT_TRUE(Holds(first, "  0%")) << first;
    EXPECT_TRUE(first.ends_with(ERASE_TO_LINE_END)) << first;
    EXPECT_FALSE(Holds(first, "\n")) << first;

    // Within the interval only the count moves.
    bar.Update(1024);
    Wait(tcProgressBar::REDRAW_INTERVAL - 1ms);
    bar.Update(1536);
    EXPECT_EQ(terminal.Sent(), "") << "redrawn within the interval";
    Wait(1ms);
    bar.Update(2048);
    const std::string full = terminal.Sent();
    EXPECT_EQ(full.substr(0, 1), "\r");
    EXPECT_TRUE(Holds(full, "[################]")) << full;
    EXPECT_TRUE(Holds(full, "2.0 KiB / 2.0 KiB")) << full;
    EXPECT_TRUE(Holds(full, "100%")) << full;
    // 2,048 bytes in a tenth of a second.
    EXPECT_TRUE(Holds(full, "20.0 KiB/s")) << full;

    // Clear erases the line and stays at its start.
    const std::string cleared = std::string("\r") + ERASE_TO_LINE_END;
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), cleared);
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), "");

    // Redraw does not wait for the interval: a line was printed in between.
    bar.Redraw();
    EXPECT_EQ(terminal.Sent(), full);

    bar.Stop();
    EXPECT_EQ(terminal.Sent(), cleared);
    bar.Redraw();
    Wait(tcProgressBar::REDRAW_INTERVAL);
    bar.Update(10);
    EXPECT_EQ(terminal.Sent(), "") << "drawn after Stop";
}

// A shorter drawing over a longer one leaves nothing of it, also once the
// terminal got narrower, and no drawing or blanking reaches the terminal's
// last column: erased where the terminal erases, blanked with spaces where
// it may not take an escape sequence. Spaces cannot blank the last column,
// so there a terminal that cut a wider line keeps what it cut to.
TEST_F(ProgressBar, LeavesNothingOfAnEarlierDrawing) {
    for (const bool erases : {true, false}) {
        SCOPED_TRACE(erases ? "erases" : "blanks");
        terminal.columns = 80;
        terminal.erases = erases;
        tcScreen screen(80);
        const auto shown = [&](std::size_t columns) {
            std::vector<std::string> lines = screen.Lines();
            for (std::string& line : lines) {
                line.resize(std::min(line.size(), erases ? columns : columns - 1));
                line.erase(line.find_last_not_of(' ') + 1);
            }
            return lines;
        };
        const auto drawShorter = [&](std::size_t columns) {
            bar.Start("X", 10);
            const std::string sent = terminal.Sent();
            screen.Receive(sent);
            EXPECT_LT(WidestDrawing(sent), columns) << sent;
            EXPECT_EQ(Holds(sent, ERASE_TO_LINE_END), erases) << sent;
            std::string drawn = Drawings(sent).front();
            drawn.erase(drawn.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown(columns), std::vector<std::string>{drawn}) << sent;
        };

        bar.Start("A-MUCH-LONGER-NAME.BSA", 10);
        screen.Receive(terminal.Sent());
        drawShorter(80);

        bar.Start("A-MUCH-LONGER-NAME.BSA", 10);
        screen.Receive(terminal.Sent());
        terminal.columns = 30;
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
TEST_F(ProgressBar, ShowsTheNameEscaped) {
    bar.Start("A\x1b"
              "B\xc2\xa0",
              10);
    const std::string sent = terminal.Sent();
    EXPECT_TRUE(Holds(sent, "A\\x1bB\\u{00A0}")) << sent;
}

// A terminal that does not say how wide it is is taken as 80 columns wide.
TEST_F(ProgressBar, TakesAnUnsizedTerminalAsEightyColumns) {
    terminal.columns = 0;
    bar.Start("ARCH3D.BSA", 2048);
    const std::string sent = terminal.Sent();
    EXPECT_TRUE(Holds(sent, "ARCH3D.BSA   [................]        0 B / 2.0 KiB      0%"))
        << sent;
    EXPECT_LT(WidestDrawing(sent), 80u) << sent;
}

// A pseudo-terminal in raw mode, 80 columns wide: what the program's side
// is sent arrives unchanged on the other.
class tcPseudoTerminal {
public:
    tcPseudoTerminal() {
        int program = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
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

    // What the terminal was sent up to `end`, which the caller sent last, so
    // that the reading knows where to stop. A minute without a byte fails
    // rather than hangs the test.
    std::string SentUpTo(const std::string& end) const {
        std::string sent;
        pollfd ready{m_nReader, POLLIN, 0};
        char buffer[1024];
        while (!sent.ends_with(end) && ::poll(&ready, 1, 60000) > 0) {
            const ssize_t got = ::read(m_nReader, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            sent.append(buffer, static_cast<std::size_t>(got));
        }
        EXPECT_TRUE(sent.ends_with(end)) << sent;
        return sent.substr(0, sent.size() - std::min(sent.size(), end.size()));
    }

private:
    int m_nReader = -1;
    tcFilePtr m_file;
};

// On the console's own stream, the bar draws on a terminal, erasing the
// rest of the line where TERM names a terminal that does, and draws nothing
// beside a terminal.
TEST(ProgressBarOnTheConsole, DrawsOnATerminalAsTermSays) {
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
        const tcPseudoTerminal terminal;
        tcConsoleStream stream(terminal.File());
        tcProgressBar bar(stream);
        ASSERT_TRUE(bar.Enabled());
        bar.Start("ARCH3D.BSA", 2048);
        const std::string end = "\n(end)";
        stream.Raw(end);
        stream.Flush();
        const std::string sent = terminal.SentUpTo(end);
        EXPECT_TRUE(Holds(sent, "ARCH3D.BSA   [................]")) << sent;
        EXPECT_EQ(Holds(sent, ERASE_TO_LINE_END), c.erases) << sent;
    }
}

TEST(ProgressBarOnTheConsole, DrawsNothingBesideATerminal) {
    const tcFilePtr file(std::tmpfile());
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
