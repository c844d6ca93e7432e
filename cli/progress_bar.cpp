/*
 * Shows one file's progress on a terminal line and rewrites that line in place. Start() resets the
 * count and the clock, Update() records progress, and both go through Draw(), which builds the
 * whole line from the stored fields each time. m_nDrawnWidth ties drawing to clearing: it holds
 * how many characters must be blanked, and 0 means the line is empty.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr std::size_t BAR_WIDTH = 16;
constexpr double UNIT_STEP = 1024.0;
constexpr const char* UNITS[] = {"KiB", "MiB", "GiB"};
// From here on "%.1f" prints 1024.0: the next unit's 1.0.
constexpr double LARGEST_SHOWN = 1023.95;

} // namespace

// The unit is chosen by the value as it is printed, so that 1,048,575 bytes
// read "1.0 MiB", not "1024.0 KiB".
std::string FormatBytes(std::int64_t bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
        return text;
    }
    double value = static_cast<double>(bytes) / UNIT_STEP;
    std::size_t unit = 0;
    // GiB is the last unit, so 2 TiB reads "2048.0 GiB".
    while (unit + 1 < std::size(UNITS) && value >= LARGEST_SHOWN) {
        value /= UNIT_STEP;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

tcProgressBar::tcProgressBar(tcConsoleStream& stream)
    : m_stream(stream), m_bEnabled(stream.IsTerminal()) {}

void tcProgressBar::Start(std::string_view name, std::int64_t total) {
    m_strName = name;
    m_nTotal = total;
    m_nDone = 0;
    m_started = std::chrono::steady_clock::now();
    m_bStarted = true;
    Draw();
}

void tcProgressBar::Update(std::int64_t done) {
    // Stored even when no draw is due, so that a later Redraw() shows the latest count.
    m_nDone = done;
    if (m_bStarted && std::chrono::steady_clock::now() - m_lastDrawn >= REDRAW_INTERVAL) {
        Draw();
    }
}

void tcProgressBar::Clear() {
    if (m_nDrawnWidth == 0) {
        return;
    }
    std::string blank(1, '\r');
    blank.append(m_nDrawnWidth, ' ');
    blank += '\r';
    m_stream.Raw(blank);
    m_nDrawnWidth = 0;
}

void tcProgressBar::Redraw() {
    if (m_bStarted) {
        Draw();
    }
}

void tcProgressBar::Stop() {
    Clear();
    m_bStarted = false;
}

void tcProgressBar::Draw() {
    if (!m_bEnabled) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    m_lastDrawn = now;
    // A last chunk may expand past the recorded size; the bar stops full.
    const double fraction =
        m_nTotal > 0
            ? std::clamp(static_cast<double>(m_nDone) / static_cast<double>(m_nTotal), 0.0, 1.0)
            : 1.0;
    // Rounds down: 700 of 2000 gives 0.35 * 16 = 5.6, so 5 '#' and 11 '.'. The clamp keeps this
    // within BAR_WIDTH, so the subtraction below cannot wrap.
    const auto filled = static_cast<std::size_t>(fraction * BAR_WIDTH);
    const std::string bar = std::string(filled, '#') + std::string(BAR_WIDTH - filled, '.');
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    const std::string rate =
        seconds > 0.0
            ? FormatBytes(static_cast<std::int64_t>(static_cast<double>(m_nDone) / seconds)) + "/s"
            : "";

    char line[160];
    const int width = std::snprintf(line, sizeof line, "%-12s [%s] %10s / %-10s %3d%% %12s",
                                    Escaped(m_strName).c_str(), bar.c_str(),
                                    FormatBytes(m_nDone).c_str(), FormatBytes(m_nTotal).c_str(),
                                    static_cast<int>(fraction * 100), rate.c_str());
    // snprintf returns the length it wanted, or a negative value on failure; the result is held to
    // the 159 characters the buffer can carry.
    const std::size_t drawn =
        std::min(static_cast<std::size_t>(std::max(width, 0)), sizeof line - 1);
    // Blanks whatever a longer earlier line left behind.
    const std::size_t padding = m_nDrawnWidth > drawn ? m_nDrawnWidth - drawn : 0;
    m_stream.Redraw(std::string(line, drawn) + std::string(padding, ' '));
    // Padding counts as drawn: 75 characters after 80 get 5 blanks, and the width stays 80 until
    // Clear() resets it.
    m_nDrawnWidth = std::max(m_nDrawnWidth, drawn);
}
