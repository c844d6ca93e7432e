#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/console_output.h"

// A one-line display of how far the current file has got: its name, a bar,
// bytes done of the total, percent and throughput. It draws only when its
// stream is a terminal, in place: a carriage return, the line, then the
// rest of the line erased where the terminal erases (ErasesLines), else
// blanked with spaces, so that it also works on TERM=dumb and on a Windows
// console. No colour; the name is shown escaped.
//
// Every drawing fits the terminal's width as it is at that moment, with a
// column to spare, since many terminals wrap a line that fills the last
// one and the bar would then scroll instead of staying in place. Where the
// whole line does not fit, it leaves out the throughput, then the sizes,
// then the name, then the bar, keeping the percentage.
//
// Whoever prints a line on the same terminal, on either stream, calls
// Clear() first and Redraw() after, so that no line ever lands inside the
// bar and the bar stays below every line.
//
// The program's bar draws on the console's stream by the steady clock; its
// tests give it a sink and a clock of their own, which move only when told.
class tcProgressBar {
public:
    // Where the drawings go, and the terminal they must fit: what
    // tcConsoleStream's operations of these names tell and do.
    class ISink {
    public:
        virtual ~ISink() = default;
        virtual bool IsTerminal() const = 0;
        virtual bool ErasesLines() const = 0;
        virtual std::size_t Columns() const = 0;
        virtual void Raw(std::string_view text) = 0;
    };
    using tcClock = std::function<std::chrono::steady_clock::time_point()>;

    explicit tcProgressBar(tcConsoleStream& stream);
    // `sink` is not owned.
    tcProgressBar(ISink& sink, tcClock clock);

    bool Enabled() const { return m_bEnabled; }

    // Begins a file and draws it at 0 bytes.
    void Start(std::string_view name, std::int64_t total);
    // Redraws at most every REDRAW_INTERVAL; between redraws only the count moves.
    void Update(std::int64_t done);
    // Blanks the line and returns to its start.
    void Clear();
    // Draws the bar again at once, after a line that Clear() made room for;
    // nothing after Stop() and before the next Start().
    void Redraw();
    // Clears the bar for good: the file is done or has failed.
    void Stop();

    static constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};

private:
    void Draw();
    // The columns a line may take on the terminal as it is now.
    std::size_t Room() const;

    std::unique_ptr<ISink> m_pConsoleSink; // the console's stream, when drawn there
    ISink& m_sink;
    tcClock m_clock;
    bool m_bEnabled;
    bool m_bStarted = false;
    std::string m_strName;
    std::int64_t m_nTotal = 0;
    std::int64_t m_nDone = 0;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_lastDrawn;
    // The columns of the line that drawings have covered since the last
    // Clear(), 0 when there is nothing to blank.
    std::size_t m_nDrawnWidth = 0;
};

// "512 B", "12.5 KiB", "3.2 MiB", "2.0 GiB": a size for people.
std::string FormatBytes(std::int64_t bytes);
