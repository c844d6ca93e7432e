#include "cli/console_host.h"

#include <cstdio>

#include "cli/options.h"

tcConsoleHost::tcConsoleHost(tcExtractPaths paths, bool quiet)
    : m_bar(stderr), m_bQuiet(quiet), m_paths(std::move(paths)),
      m_started(std::chrono::steady_clock::now()) {
    if (!m_bQuiet && m_bar.Enabled()) {
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    }
}

tcExtractPaths tcConsoleHost::FetchPaths() {
    return m_paths;
}

void tcConsoleHost::ShowFileName(std::string_view name) {
    m_strFileName = name;
    m_nRange = 0;
    m_nDone = 0;
}

void tcConsoleHost::SetProgressRange(std::int32_t total) {
    m_nRange = total;
    if (m_strFileName.empty()) {
        return;
    }
    if (total <= 0) {
        FinishFile();
        return;
    }
    if (!m_bQuiet && m_bar.Enabled()) {
        std::fflush(stdout);
        m_bar.Start(m_strFileName, total);
    }
}

void tcConsoleHost::SetProgressPos(std::int32_t pos) {
    if (m_strFileName.empty()) {
        return;
    }
    m_nDone = pos;
    if (pos >= m_nRange) {
        FinishFile();
        return;
    }
    if (!m_bQuiet && m_bar.Enabled()) {
        std::fflush(stdout);
        m_bar.Update(pos);
    }
}

void tcConsoleHost::EnableClose(bool) {}

void tcConsoleHost::ShowWarning(std::string_view text, std::string_view) {
    m_strWarning = text;
}

void tcConsoleHost::Warn(std::string_view text, std::string_view cause) {
    std::string line = std::string(PROGRAM_NAME) + ": " + std::string(text);
    if (!cause.empty() && cause != text) {
        line += " (" + std::string(cause) + ")";
    }
    Say(line);
}

void tcConsoleHost::Summarize(std::string_view what, std::string_view where) {
    if (m_bQuiet) {
        return;
    }
    std::string names;
    for (std::size_t i = 0; i < m_finishedNames.size(); ++i) {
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
    m_bar.Clear();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Called once the file holds every byte its record promised: the extractor
// stops there, so the file is done even before the next entry begins.
void tcConsoleHost::FinishFile() {
    m_finishedNames.push_back(m_strFileName);
    m_nFinishedBytes += m_nDone;
    if (!m_bQuiet) {
        Say(m_strFileName + ": " + std::to_string(m_nDone) + " bytes");
    }
    m_strFileName.clear();
}
