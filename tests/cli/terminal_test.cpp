// kestrune-cli on a terminal, both streams on one pseudo-terminal: the
// progress bar is drawn in place, no other line ever lands inside it, it is
// gone when the program ends, and its redraws are throttled.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

const std::string SAMPLE = std::string(KESTRUNE_SAMPLES) + "/PACKED.DAT";

// The lines a terminal shows after `sent`, trailing blanks dropped; the last
// is the line the cursor is on. A carriage return goes back to the start of
// the line and what follows overwrites it, as on a real terminal.
std::vector<std::string> Screen(const std::string& sent) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (const char c : sent) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column == line.size()) {
                line += c;
            } else {
                line[column] = c;
            }
            ++column;
        }
    }
    for (std::string& line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
    }
    return lines;
}

// Every drawing of the bar holds one "[".
std::size_t Draws(const std::string& sent) {
    return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), '['));
}

// The summary's time, which varies, as "T".
std::string WithoutTime(std::string line) {
    const std::size_t in = line.rfind(" in ");
    return in == std::string::npos ? line : line.substr(0, in) + " in T s";
}

class Terminal : public testing::Test {
protected:
    tcTempDir dir;
};

// Under --verbose the decoder's lines share the terminal with the bar: each
// takes the bar's place whole, and the screen holds them and the lines for
// people in the order they were printed, with the bar gone at the end.
TEST_F(Terminal, NoLineBreaksIntoTheBar) {
    const std::string out = dir / "out";
    const std::string literal = "Literal setting: 0";
    const std::string extracted =
        "Extracted ARCH3D.BSA and DAGGER.SND into '" + out + "': 5400000 bytes in T s";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> screen;
    } cases[] = {
        {"Normal",
         {SAMPLE, out},
         {"ARCH3D.BSA: 2400000 bytes", "DAGGER.SND: 3000000 bytes", extracted, ""}},
        {"Verbose",
         {"-v", SAMPLE, out},
         {literal, literal, literal, "ARCH3D.BSA: 2400000 bytes", literal, literal, literal,
          "DAGGER.SND: 3000000 bytes", extracted, ""}},
        {"Quiet", {"-q", SAMPLE, out}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        const tcRunResult run = RunOnTerminal(KESTRUNE_CLI, c.args);
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<std::string> screen = Screen(run.out);
        for (std::string& line : screen) {
            line = line.rfind("Extracted ", 0) == 0 ? WithoutTime(line) : line;
        }
        EXPECT_EQ(screen, c.screen) << run.out;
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
    const tcRunResult run = RunOnTerminal(KESTRUNE_CLI, {archive, dir / "out"});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 0) << run.out;
    const auto intervals = static_cast<std::size_t>(elapsed / tcProgressBar::REDRAW_INTERVAL);
    EXPECT_GE(Draws(run.out), 2u);
    EXPECT_LE(Draws(run.out), 2 + intervals + 1) << run.out;
    const std::vector<std::string> screen = Screen(run.out);
    ASSERT_EQ(screen.size(), 4u) << run.out;
    EXPECT_EQ(screen[0], "ARCH3D.BSA: 20000 bytes");
    EXPECT_EQ(screen[1], "DAGGER.SND: 100 bytes");
    EXPECT_EQ(screen[3], "");
}

} // namespace
