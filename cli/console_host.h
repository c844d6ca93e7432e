#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/extract_host.h"
#include "cli/progress_bar.h"

// How much a console host prints besides warnings and errors, which it
// always prints.
enum class tcVerbosity {
    Quiet,   // nothing else
    Normal,  // the bar on a terminal, a line per file and the summary
    Verbose, // those, and the decoder's lines on standard output
};

// "kestrune-cli: <text> (<cause>)", or without the cause when it is empty
// or says the same; "kestrune-cli: <cause>" when there is no text.
std::string WarningLine(std::string_view text, std::string_view cause);

// Runs extraction on a console. Standard output gets only the decoder's
// lines, and only when Verbose; everything for people goes to standard
// error: the progress bar on a terminal, one line per finished file,
// warnings and the summary.
//
// Nothing breaks into the bar when both streams share a terminal: a
// decoder line clears it first and draws it again after, and a line for
// people, which comes once a file is done or has failed, ends the bar. A
// line for people flushes standard output first, so that the two streams
// keep their order when they share a pipe.
class tcConsoleHost : public IExtractHost {
public:
    tcConsoleHost(tcExtractPaths paths, tcVerbosity verbosity);

    tcExtractPaths FetchPaths() override;
    void ShowFileName(std::string_view name) override;
    void SetProgressRange(std::int32_t total) override;
    void SetProgressPos(std::int64_t pos) override;
    void EnableClose(bool on) override;
    // Keeps the text: only the command's result knows the cause, so the
    // line is printed by Warn once the command has returned.
    void ShowWarning(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    // Standard output when Verbose, else nowhere.
    tcDecoderLog& DecoderLog() override;

    // The text of the last ShowWarning, empty if there was none.
    const std::string& PendingWarning() const { return m_strWarning; }

    // WarningLine on standard error, whatever the verbosity.
    void Warn(std::string_view text, std::string_view cause);
    // The last line: "<what> ARCH3D.BSA and DAGGER.SND<where>: N bytes in T s".
    void Summarize(std::string_view what, std::string_view where);

private:
    // The decoder's lines; on a terminal, each one where the bar was.
    class tcVerboseLog : public tcDecoderLog {
    public:
        explicit tcVerboseLog(tcProgressBar& bar) : m_bar(bar) {}
        void Line(std::string_view line) override;

    private:
        tcProgressBar& m_bar;
    };

    // A line for people; the bar is gone until the next file starts.
    void Say(const std::string& line);
    void FinishFile();
    bool Quiet() const { return m_verbosity == tcVerbosity::Quiet; }

    tcProgressBar m_bar;
    tcVerboseLog m_verboseLog;
    tcVerbosity m_verbosity;
    tcExtractPaths m_paths;
    std::string m_strWarning;

    std::string m_strFileName; // the file being written, empty between files
    std::int64_t m_nDone = 0;

    std::vector<std::string> m_finishedNames;
    std::int64_t m_nFinishedBytes = 0;
    std::chrono::steady_clock::time_point m_started;
};
