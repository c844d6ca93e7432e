// kestrune-cli on a terminal, both streams on one pseudo-terminal: the
// progress bar is drawn in place, no other line ever lands inside it, it is
// gone when the program ends, its redraws are throttled, and every drawing
// fits the terminal's width as it is then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "tests/cli/screen.h"
#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

const std::string SAMPLE = std::string(KESTRUNE_SAMPLES) + "/PACKED.DAT";
constexpr std::string_view CLEARED = "\r\x1b[K";

// What a terminal `columns` wide shows after `sent`.
std::vector<std::string> Screen(const std::string& sent, std::size_t columns) {
    tcScreen screen(columns);
    screen.Receive(sent);
    return screen.Lines();
}

bool Holds(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// How often `sent` draws the bar: every drawing holds the percentage.
std::size_t Draws(const std::string& sent) {
    const std::vector<std::string> drawings = Drawings(sent);
    return static_cast<std::size_t>(
        std::count_if(drawings.begin(), drawings.end(),
                      [](const std::string& drawn) { return Holds(drawn, "%"); }));
}

// The summary's time, which varies, as "T".
std::string WithoutTime(std::string line) {
    const std::size_t in = line.rfind(" in ");
    return in == std::string::npos ? line : line.substr(0, in) + " in T s";
}

std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        line = line.rfind("Extracted ", 0) == 0 ? WithoutTime(line) : line;
    }
    return lines;
}

// The lines a drawing over `sent` leaves no wider than `columns` allows,
// the last column spare, with the first that is wider.
::testing::AssertionResult DrawingsFit(const std::string& sent, std::size_t columns) {
    for (const std::string& drawn : Drawings(sent)) {
        if (drawn.size() >= columns) {
            return ::testing::AssertionFailure()
                   << "a drawing of " << drawn.size() << " columns on a terminal " << columns
                   << " wide: " << testing::PrintToString(drawn);
        }
    }
    return ::testing::AssertionSuccess();
}

// The terminal's type is the test's: TERM names one that erases lines.
class Terminal : public testing::Test {
protected:
    // The screen of extracting the sample into `out`, summary's time as "T".
    std::vector<std::string> Extracted() const {
        return {"ARCH3D.BSA: 2400000 bytes", "DAGGER.SND: 3000000 bytes",
                "Extracted ARCH3D.BSA and DAGGER.SND into '" + out + "': 5400000 bytes in T s", ""};
    }

    const tcScopedVariable erasingTerminal{"TERM", "xterm"};
    tcTempDir dir;
    const std::string out = dir / "out";
};

// Under --verbose the decoder's lines share the terminal with the bar: each
// takes the bar's place whole, and the screen holds them and the lines for
// people in the order they were printed, with the bar gone at the end.
TEST_F(Terminal, NoLineBreaksIntoTheBar) {
    const std::string literal = "Literal setting: 0";
    const std::vector<std::string> extracted = Extracted();
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> screen;
    } cases[] = {
        {"Normal", {SAMPLE, out}, extracted},
        {"Verbose",
         {"-v", SAMPLE, out},
         {literal, literal, literal, extracted[0], literal, literal, literal, extracted[1],
          extracted[2], ""}},
        {"Quiet", {"-q", SAMPLE, out}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        const tcRunResult run = RunOnTerminal(KESTRUNE_CLI, c.args);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(WithoutTimes(Screen(run.out, 80)), c.screen) << run.out;
        // The bar was there, on a terminal, unless quiet.
        EXPECT_EQ(Draws(run.out) >= 2, c.screen.size() > 1) << run.out;
    }
}

// An entry of 20,000 tiny chunks reports its progress 20,000 times; the bar
// is drawn once per file at its start and then at most once per interval.
TEST_F(Terminal, RedrawsAreThrottled) {
    constexpr int CHUNKS = 20000;
    const tcBytes oneByte = Chunk(ImplodeStream(reinterpret_cast<const std::uint8_t*>("A"), 1, 4));
    tcBytes data;
    for (int i = 0; i < CHUNKS; ++i) {
        data.insert(data.end(), oneByte.begin(), oneByte.end());
    }
    const std::string archive = dir / "PACKED.DAT";
    WriteFile(archive, BuildArchive({{"ARCH3D.BSA", CHUNKS, data},
                                     ImplodedEntry("DAGGER.SND", PatternBytes(100, 91))}));
    const auto started = std::chrono::steady_clock::now();
    const tcRunResult run = RunOnTerminal(KESTRUNE_CLI, {archive, out});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 0) << run.out;
    const auto intervals = static_cast<std::size_t>(elapsed / tcProgressBar::REDRAW_INTERVAL);
    EXPECT_GE(Draws(run.out), 2u);
    EXPECT_LE(Draws(run.out), 2 + intervals + 1) << run.out;
    const std::vector<std::string> screen = Screen(run.out, 80);
    ASSERT_EQ(screen.size(), 4u) << run.out;
    EXPECT_EQ(screen[0], "ARCH3D.BSA: 20000 bytes");
    EXPECT_EQ(screen[1], "DAGGER.SND: 100 bytes");
    EXPECT_EQ(screen[3], "");
}

// On any width the bar stays on its line: no drawing reaches the last
// column, which would wrap it, and what does not fit is left out, the
// throughput and sizes first, then the name, then the bar. The screen holds
// the lines for people alone, however they wrap.
TEST_F(Terminal, EveryDrawingFitsTheTerminal) {
    const struct {
        unsigned short columns;
        const char* term;
        bool name;
        bool bar;
        bool sizes;
    } cases[] = {
        {200, "xterm", true, true, true},
        {80, "xterm", true, true, true},
        {40, "xterm", true, true, false},
        {40, "dumb", true, true, false},
        // The name, the bar and the percentage take 36 columns, one too many.
        {36, "xterm", false, true, false},
        {30, "xterm", false, true, false},
        {20, "xterm", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, TERM=" + c.term);
        const tcScopedVariable term("TERM", c.term);
        fs::remove_all(out);
        const tcRunResult run = RunOnTerminal(KESTRUNE_CLI, {SAMPLE, out}, c.columns);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(DrawingsFit(run.out, c.columns));
        EXPECT_EQ(WithoutTimes(Screen(run.out, c.columns)), Extracted()) << run.out;
        std::size_t drawn = 0;
        for (const std::string& drawing : Drawings(run.out)) {
            if (drawing.find_first_not_of(' ') == std::string::npos) {
                continue; // a blanking
            }
            ++drawn;
            EXPECT_TRUE(Holds(drawing, "%")) << drawing;
            EXPECT_EQ(Holds(drawing, ".BSA") || Holds(drawing, ".SND"), c.name) << drawing;
            EXPECT_EQ(Holds(drawing, "["), c.bar) << drawing;
            EXPECT_EQ(Holds(drawing, " / "), c.sizes) << drawing;
        }
        EXPECT_GE(drawn, 2u) << run.out;
    }
}

// A pseudo-terminal `columns` wide whose program side goes to a child.
class tcChildTerminal {
public:
    explicit tcChildTerminal(unsigned short columns) {
        winsize size = Size(columns);
        if (::openpty(&m_nTerminal, &m_nProgram, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        ::fcntl(m_nTerminal, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_nProgram, F_SETFD, FD_CLOEXEC);
    }
    ~tcChildTerminal() {
        CloseProgramSide();
        ::close(m_nTerminal);
    }
    tcChildTerminal(const tcChildTerminal&) = delete;
    tcChildTerminal& operator=(const tcChildTerminal&) = delete;

    int ProgramSide() const { return m_nProgram; }
    // Once the child has it: the terminal's side then ends when the child's
    // does.
    void CloseProgramSide() {
        if (m_nProgram >= 0) {
            ::close(m_nProgram);
            m_nProgram = -1;
        }
    }
    // TIOCSWINSZ on the terminal's side, as a terminal window does.
    void Resize(unsigned short columns) const {
        const winsize size = Size(columns);
        ::ioctl(m_nTerminal, TIOCSWINSZ, &size);
    }
    // Adds what the program sends to `sent` until `sent` holds `part`;
    // false if the program's side closes first. Without `part`, reads until
    // then. A minute without a byte fails rather than hangs the test.
    bool Read(std::string& sent, std::string_view part = {}) const {
        while (part.empty() || sent.find(part) == std::string::npos) {
            pollfd ready{m_nTerminal, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) {
                ADD_FAILURE() << "the program sent nothing for a minute";
                return false;
            }
            char buffer[4096];
            const ssize_t got = ::read(m_nTerminal, buffer, sizeof buffer);
            if (got > 0) {
                sent.append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                return part.empty(); // EIO: the program's side is closed
            }
        }
        return true;
    }

private:
    static winsize Size(unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        return size;
    }

    int m_nTerminal = -1;
    int m_nProgram = -1;
};

// The terminal resized while the program runs, from wide to narrow and
// back: every drawing fits the width the terminal has at that moment, and
// at the end the screen holds the lines for people alone, no stale bar.
// The bar is on standard error and the decoder's lines on another terminal,
// whose output the test holds up: the program then waits in its first
// decoder line with the bar cleared for it, and draws it again only once
// the test lets that terminal go on, after the resize and its SIGWINCH.
TEST_F(Terminal, EveryDrawingFitsATerminalResizedMeanwhile) {
    const struct {
        unsigned short from;
        unsigned short to;
    } cases[] = {{80, 30}, {30, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " columns");
        fs::remove_all(out);
        tcChildTerminal bar(c.from);
        tcChildTerminal log(c.from);
        ASSERT_EQ(::tcflow(log.ProgramSide(), TCOOFF), 0);
        tcStandardStreams streams;
        streams.in = bar.ProgramSide();
        streams.out = log.ProgramSide();
        streams.err = bar.ProgramSide();
        const pid_t child = StartProgram(KESTRUNE_CLI, {"-v", SAMPLE, out}, streams);
        bar.CloseProgramSide();
        std::string before;
        const bool waiting = bar.Read(before, CLEARED);
        bar.Resize(c.to);
        ::kill(child, SIGWINCH);
        ::tcflow(log.ProgramSide(), TCOON);
        std::string after;
        bar.Read(after);
        EXPECT_EQ(WaitForProgram(child), 0) << before << after;
        ASSERT_TRUE(waiting) << before;

        EXPECT_TRUE(DrawingsFit(before, c.from));
        EXPECT_TRUE(DrawingsFit(after, c.to));
        ASSERT_FALSE(Drawings(after).empty()) << after;
        EXPECT_TRUE(Holds(Drawings(after).front(), "%")) << "drawn again first: " << after;
        tcScreen screen(c.from);
        screen.Receive(before);
        screen.Resize(c.to);
        screen.Receive(after);
        EXPECT_EQ(WithoutTimes(screen.Lines()), Extracted()) << before << after;
    }
}

} // namespace
