/*
 * Shows an extraction on the console: a progress bar per file, a line when each is finished and a
 * closing summary. A non-empty m_strFileName marks a file in progress; naming the next file or
 * clearing the name finishes it and adds its last position to the totals. Messages go through Say,
 * which keeps them apart from the bar and from regular output.
 */
#include "cli/console_host.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/console_output.h"
#include "cli/options.h"

// The clock starts here, so the summary's time runs from construction.
tcConsoleHost::tcConsoleHost(tcExtractPaths paths, tcVerbosity verbosity)
    : m_bar(ForPeople()), m_verboseLog(m_bar), m_verbosity(verbosity), m_paths(std::move(paths)),
      m_started(std::chrono::steady_clock::now()) {}

tcExtractPaths tcConsoleHost::FetchPaths() {
    return m_paths;
}

// The extractor names the next file, or clears the name, only once the last
// one was written and closed: that is when it counts as finished.
void tcConsoleHost::ShowFileName(std::string_view name) {
    // FinishFile reads the old name and m_nDone, so it must run before both are replaced.
    if (!m_strFileName.empty()) {
        FinishFile();
    }
    m_strFileName = name;
    m_nDone = 0;
}

void tcConsoleHost::SetProgressRange(std::int32_t total) {
    if (!m_strFileName.empty() && !Quiet()) {
        m_bar.Start(m_strFileName, total);
    }
}

void tcConsoleHost::SetProgressPos(std::int64_t pos) {
    if (m_strFileName.empty()) {
        return;
    }
    // Within a file the position only grows; the Extract command's closing
    // reset to 0 comes before it clears the name and must not count.
    m_nDone = std::max<std::int64_t>(m_nDone, pos);
    if (!Quiet()) {
        m_bar.Update(m_nDone);
    }
}

void tcConsoleHost::EnableClose(bool) {}

void tcConsoleHost::ShowWarning(std::string_view text, std::string_view, std::string_view) {
    // Keeps only the latest text; nothing is printed here.
    m_strWarning = text;
}

tcDecoderLog& tcConsoleHost::DecoderLog() {
    if (m_verbosity == tcVerbosity::Verbose) {
        return m_verboseLog;
    }
    return SilentLog();
}

void tcConsoleHost::tcVerboseLog::Line(std::string_view line) {
    std::string text(line);
    text += '\n';
    tcConsoleStream& output = ForOutput();
    // Output sent elsewhere cannot collide with the bar; on a terminal the bar is cleared first
    // and redrawn below the line.
    if (!output.IsTerminal()) {
        output.Raw(text);
        return;
    }
    m_bar.Clear();
    output.Raw(text);
    m_bar.Redraw();
}

std::string WarningLine(std::string_view text, std::string_view cause) {
    if (text.empty()) {
        return std::string(PROGRAM_NAME) + ": " + std::string(cause);
    }
    std::string line = std::string(PROGRAM_NAME) + ": " + std::string(text);
    // A cause equal to the text is dropped, so the same words do not appear twice.
    if (!cause.empty() && cause != text) {
        line += " (" + std::string(cause) + ")";
    }
    return line;
}

void tcConsoleHost::Warn(std::string_view text, std::string_view cause) {
    Say(WarningLine(text, cause));
}

void tcConsoleHost::Summarize(std::string_view what, std::string_view where) {
    if (Quiet()) {
        return;
    }
    std::string names;
    for (std::size_t i = 0; i < m_finishedNames.size(); ++i) {
        // Three names join as "A, B and C", two as "A and B".
        names += (i == 0                            ? ""
                  : i + 1 == m_finishedNames.size() ? " and "
                                                    : ", ") +
                 m_finishedNames[i];
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    char tail[64];
    std::snprintf(tail, sizeof tail, ": %lld bytes in %.2f s",
                  static_cast<long long>(m_nFinishedBytes), seconds);
    Say(std::string(what) + " " + names + std::string(where) + tail);
}

void tcConsoleHost::Say(const std::string& line) {
    // The bar stops before the line is written, and pending output is flushed first so that the
    // two streams keep their order on a shared terminal.
    m_bar.Stop();
    ForOutput().Flush();
    ForPeople().Line(line);
    ForPeople().Flush();
}

void tcConsoleHost::FinishFile() {
    m_finishedNames.push_back(m_strFileName);
    m_nFinishedBytes += m_nDone;
    if (!Quiet()) {
        Say(m_strFileName + ": " + std::to_string(m_nDone) + " bytes");
    }
    // With the name empty, later positions are ignored and the file cannot be counted twice.
    m_strFileName.clear();
}
