#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/extract_host.h"
#include "cli/progress_bar.h"

// Runs extraction on a console. Standard output is left to the decoder's
// lines; everything for people goes to standard error: the progress bar on
// a terminal, one line per finished file, warnings and the summary.
//
// While the bar is shown, standard output is fully buffered: the bar flushes
// it above itself before each redraw and every line for people flushes it
// first, so the decoder's lines never break into the bar when both streams
// share a terminal. The host must therefore be created before anything is
// printed to standard output.
class tcConsoleHost : public IExtractHost {
public:
    // `quiet` drops the bar, the per-file lines and the summary; warnings stay.
    tcConsoleHost(tcExtractPaths paths, bool quiet);

    tcExtractPaths FetchPaths() override;
    void ShowFileName(std::string_view name) override;
    void SetProgressRange(std::int32_t total) override;
    void SetProgressPos(std::int64_t pos) override;
    void EnableClose(bool on) override;
    // Keeps the text: only the command's result knows the cause, so the
    // line is printed by Warn once the command has returned.
    void ShowWarning(std::string_view text, std::string_view caption,
                     std::string_view details) override;

    // The text of the last ShowWarning, empty if there was none.
    const std::string& PendingWarning() const { return m_strWarning; }

    // "kestrune-cli: <text> (<cause>)" on standard error, whatever `quiet`.
    void Warn(std::string_view text, std::string_view cause);
    // The last line: "<what> ARCH3D.BSA and DAGGER.SND<where>: N bytes in T s".
    void Summarize(std::string_view what, std::string_view where);

private:
    // A line for people: the bar is cleared and the decoder's lines flushed
    // first, so that every line lands whole and in order.
    void Say(const std::string& line);
    void FinishFile();

    tcProgressBar m_bar;
    bool m_bQuiet;
    tcExtractPaths m_paths;
    std::string m_strWarning;

    std::string m_strFileName; // the file being written, empty between files
    std::int64_t m_nDone = 0;

    std::vector<std::string> m_finishedNames;
    std::int64_t m_nFinishedBytes = 0;
    std::chrono::steady_clock::time_point m_started;
};
