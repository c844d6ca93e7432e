#include "cli/progress_bar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

#include "text_and_paths/shown_text.h"

namespace {

constexpr std::size_t BAR_WIDTH = 16;
constexpr std::size_t NAME_WIDTH = 12;
// Where the terminal does not say how wide it is: the width most have.
constexpr std::size_t USUAL_COLUMNS = 80;
constexpr std::string_view ERASE_TO_LINE_END = "\x1b[K";
constexpr double UNIT_STEP = 1024.0;
constexpr const char* UNITS[] = {"KiB", "MiB", "GiB"};
// From here on "%.1f" prints 1024.0: the next unit's 1.0.
constexpr double LARGEST_SHOWN = 1023.95;

// The columns that `shown` takes: one a character. A stored name holds
// Windows-1252's characters alone, none of them wide, and the rest of the
// line, escapes included, is ASCII.
std::size_t ColumnsOf(std::string_view shown) {
    return static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The parts of a drawing, in their order.
enum tcPart : unsigned { NAME = 1, BAR = 2, SIZES = 4, PERCENT = 8, RATE = 16 };

struct tcShownPart {
    tcPart part;
    std::string text;
};

// The parts that a drawing shows, from the whole line down: each leaves out
// what matters least of the one before.
constexpr unsigned LAYOUTS[] = {
    NAME | BAR | SIZES | PERCENT | RATE,
    NAME | BAR | SIZES | PERCENT,
    NAME | BAR | PERCENT,
    BAR | PERCENT,
    PERCENT,
};

// The parts of `layout`, one space apart, without the blanks that a padded
// part leaves at the end.
std::string Joined(const std::array<tcShownPart, 5>& parts, unsigned layout) {
    std::string line;
    for (const tcShownPart& part : parts) {
        if ((layout & part.part) == 0) {
            continue;
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += part.text;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Every part of a drawing of `done` bytes of `total`, `seconds` after the
// file began.
std::array<tcShownPart, 5> Parts(std::string_view fileName, std::int64_t done, std::int64_t total,
                                 double seconds) {
    // A last chunk may expand past the recorded size; the bar stops full.
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                  : 1.0;
    const auto filled = static_cast<std::size_t>(fraction * BAR_WIDTH);
    const std::string rate =
        seconds > 0.0
            ? FormatBytes(static_cast<std::int64_t>(static_cast<double>(done) / seconds)) + "/s"
            : "";
    std::string name = Escaped(fileName);
    name.append(NAME_WIDTH - std::min(NAME_WIDTH, ColumnsOf(name)), ' ');
    std::string bar(1, '[');
    bar.append(filled, '#').append(BAR_WIDTH - filled, '.') += ']';
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "%10s / %-10s", FormatBytes(done).c_str(),
                  FormatBytes(total).c_str());
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
    char shownRate[32];
    std::snprintf(shownRate, sizeof shownRate, "%12s", rate.c_str());
    return {{
        {NAME, std::move(name)},
        {BAR, std::move(bar)},
        {SIZES, sizes},
        {PERCENT, percent},
        {RATE, shownRate},
    }};
}

// The fullest layout of `parts` that takes at most `room` columns; empty
// where not even the percentage fits.
std::string Fitted(const std::array<tcShownPart, 5>& parts, std::size_t room) {
    for (const unsigned layout : LAYOUTS) {
        std::string line = Joined(parts, layout);
        if (ColumnsOf(line) <= room) {
            return line;
        }
    }
    return {};
}

class tcConsoleSink final : public tcProgressBar::ISink {
public:
    explicit tcConsoleSink(tcConsoleStream& stream) : m_stream(stream) {}
    bool IsTerminal() const override { return m_stream.IsTerminal(); }
    bool ErasesLines() const override { return m_stream.ErasesLines(); }
    std::size_t Columns() const override { return m_stream.Columns(); }
    void Raw(std::string_view text) override { m_stream.Raw(text); }

private:
    tcConsoleStream& m_stream;
};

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
    : m_pConsoleSink(std::make_unique<tcConsoleSink>(stream)), m_sink(*m_pConsoleSink),
      m_clock([] { return std::chrono::steady_clock::now(); }), m_bEnabled(m_sink.IsTerminal()) {}

tcProgressBar::tcProgressBar(ISink& sink, tcClock clock)
    : m_sink(sink), m_clock(std::move(clock)), m_bEnabled(sink.IsTerminal()) {}

void tcProgressBar::Start(std::string_view name, std::int64_t total) {
    m_strName = name;
    m_nTotal = total;
    m_nDone = 0;
    m_started = m_clock();
    m_bStarted = true;
    Draw();
}

void tcProgressBar::Update(std::int64_t done) {
    m_nDone = done;
    if (m_bStarted && m_clock() - m_lastDrawn >= REDRAW_INTERVAL) {
        Draw();
    }
}

void tcProgressBar::Clear() {
    if (m_nDrawnWidth == 0) {
        return;
    }
    std::string blank(1, '\r');
    if (m_sink.ErasesLines()) {
        blank += ERASE_TO_LINE_END;
    } else {
        blank.append(std::min(m_nDrawnWidth, Room()), ' ');
        blank += '\r';
    }
    m_sink.Raw(blank);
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

// A line as wide as the terminal moves the cursor to the next line on many
// terminals, or leaves it waiting to; one column stays free.
std::size_t tcProgressBar::Room() const {
    const std::size_t columns = m_sink.Columns();
    return (columns != 0 ? columns : USUAL_COLUMNS) - 1;
}

void tcProgressBar::Draw() {
    if (!m_bEnabled) {
        return;
    }
    const auto now = m_clock();
    m_lastDrawn = now;
    // Taken at every drawing: the terminal may have been resized since.
    const std::size_t room = Room();
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    const std::string line = Fitted(Parts(m_strName, m_nDone, m_nTotal, seconds), room);
    const std::size_t width = ColumnsOf(line);
    std::string drawing(1, '\r');
    drawing += line;
    if (m_sink.ErasesLines()) {
        drawing += ERASE_TO_LINE_END;
        m_nDrawnWidth = width;
    } else {
        // Blanks what a longer drawing left, as far as the terminal now
        // reaches: a terminal that got narrower has cut or wrapped the rest.
        const std::size_t covered = std::max(width, std::min(m_nDrawnWidth, room));
        drawing.append(covered - width, ' ');
        m_nDrawnWidth = covered;
    }
    m_sink.Raw(drawing);
}
