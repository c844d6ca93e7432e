#include "cli/progress_bar.h"

#include <algorithm>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t BAR_WIDTH = 16;
constexpr double KIB = 1024.0;
constexpr double MIB = 1024.0 * 1024.0;

} // namespace

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

std::string FormatBytes(std::int64_t bytes) {
    char text[32];
    const auto value = static_cast<double>(bytes);
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    } else if (value < MIB) {
        std::snprintf(text, sizeof text, "%.1f KiB", value / KIB);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", value / MIB);
    }
    return text;
}

tcProgressBar::tcProgressBar(std::FILE* stream, std::FILE* above)
    : m_pStream(stream), m_pAbove(above), m_bEnabled(IsTerminal(stream)),
      m_bShared(IsTerminal(above)) {}

void tcProgressBar::Start(std::string_view name, std::int64_t total) {
    m_strName = name;
    m_nTotal = total;
    m_nDone = 0;
    m_started = std::chrono::steady_clock::now();
    Draw();
}

void tcProgressBar::Update(std::int64_t done) {
    m_nDone = done;
    if (std::chrono::steady_clock::now() - m_lastDrawn >= REDRAW_INTERVAL) {
        Draw();
    }
}

void tcProgressBar::Clear() {
    if (m_nDrawnWidth == 0) {
        return;
    }
    std::fprintf(m_pStream, "\r%*s\r", static_cast<int>(m_nDrawnWidth), "");
    std::fflush(m_pStream);
    m_nDrawnWidth = 0;
}

void tcProgressBar::Draw() {
    if (!m_bEnabled) {
        return;
    }
    if (m_bShared) {
        Clear();
    }
    std::fflush(m_pAbove);
    const auto now = std::chrono::steady_clock::now();
    m_lastDrawn = now;
    // A last chunk may expand past the recorded size; the bar stops full.
    const double fraction =
        m_nTotal > 0
            ? std::clamp(static_cast<double>(m_nDone) / static_cast<double>(m_nTotal), 0.0, 1.0)
            : 1.0;
    const auto filled = static_cast<std::size_t>(fraction * BAR_WIDTH);
    const std::string bar = std::string(filled, '#') + std::string(BAR_WIDTH - filled, '.');
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    const std::string rate =
        seconds > 0.0
            ? FormatBytes(static_cast<std::int64_t>(static_cast<double>(m_nDone) / seconds)) + "/s"
            : "";

    char line[160];
    const int width =
        std::snprintf(line, sizeof line, "%-12s [%s] %10s / %-10s %3d%% %12s", m_strName.c_str(),
                      bar.c_str(), FormatBytes(m_nDone).c_str(), FormatBytes(m_nTotal).c_str(),
                      static_cast<int>(fraction * 100), rate.c_str());
    const std::size_t drawn =
        std::min(static_cast<std::size_t>(std::max(width, 0)), sizeof line - 1);
    // Blanks whatever a longer earlier line left behind.
    const int padding = static_cast<int>(m_nDrawnWidth > drawn ? m_nDrawnWidth - drawn : 0);
    std::fprintf(m_pStream, "\r%s%*s", line, padding, "");
    std::fflush(m_pStream);
    m_nDrawnWidth = std::max(m_nDrawnWidth, drawn);
}
