// The progress bar drawn on a pseudo-terminal, byte for byte as the
// terminal receives it, and the sizes it shows.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/progress_bar.h"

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

// A pseudo-terminal in raw mode: what the program's side is sent arrives
// unchanged on the other.
class tcPseudoTerminal {
public:
    tcPseudoTerminal() {
        int program = -1;
        if (::openpty(&m_nReader, &program, nullptr, nullptr, nullptr) != 0) {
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

// What Clear sends over a drawing of `width` characters.
std::string Blanked(std::size_t width) {
    std::string blank(1, '\r');
    blank.append(width, ' ');
    blank += '\r';
    return blank;
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ProgressBar, DrawsInPlaceClearsAndRedraws) {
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

    // Clear blanks exactly what was drawn and returns to the line's start.
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), Blanked(full.size() - 1));
    bar.Clear();
    EXPECT_EQ(terminal.Sent(), "");

    // Redraw does not wait for the interval: a line was printed in between.
    // The same bar, only the rate moved on.
    bar.Redraw();
    const std::string upToRate = full.substr(0, full.find("100%") + 4);
    EXPECT_EQ(terminal.Sent().substr(0, upToRate.size()), upToRate);

    bar.Stop();
    EXPECT_EQ(terminal.Sent(), Blanked(full.size() - 1));
    bar.Redraw();
    std::this_thread::sleep_for(tcProgressBar::REDRAW_INTERVAL);
    bar.Update(10);
    EXPECT_EQ(terminal.Sent(), "") << "drawn after Stop";
}

// A shorter line drawn over a longer one blanks what the longer left.
TEST(ProgressBar, AShorterLineBlanksTheRest) {
    tcPseudoTerminal terminal;
    tcConsoleStream stream(terminal.File());
    tcProgressBar bar(stream);
    bar.Start("A-MUCH-LONGER-NAME.BSA", 10);
    const std::string longer = terminal.Sent();
    bar.Start("X", 10);
    const std::string shorter = terminal.Sent();
    EXPECT_EQ(shorter.size(), longer.size()) << shorter;
    EXPECT_EQ(shorter.back(), ' ');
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
