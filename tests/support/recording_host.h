#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/extract_host.h"
#include "tests/support/lines_log.h"

// Plays the window: answers FetchPaths with the paths it was given and
// records every call as one line, such as "SetProgressPos 1048576". The
// decoders' lines go to `log`, never to standard output.
class tcRecordingHost : public IExtractHost {
public:
    tcRecordingHost() = default;
    tcRecordingHost(std::string sourcePath, std::string outputFolder)
        : m_paths{std::move(sourcePath), std::move(outputFolder)} {}

    tcExtractPaths FetchPaths() override;
    void ShowFileName(std::string_view name) override;
    void SetProgressRange(std::int32_t total) override;
    void SetProgressPos(std::int64_t pos) override;
    void EnableClose(bool on) override;
    void ShowWarning(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    tcDecoderLog& DecoderLog() override { return log; }

    // Forgets the calls and the lines so far.
    void Clear() {
        calls.clear();
        log.Clear();
    }

    std::vector<std::string> calls;
    tcLinesLog log;

private:
    tcExtractPaths m_paths;
};

// Records the decoders' lines among the host calls, as "Log LINE", so that
// their order among the calls shows too.
class tcLoggingHost : public tcRecordingHost, public tcDecoderLog {
public:
    using tcRecordingHost::tcRecordingHost;
    tcDecoderLog& DecoderLog() override { return *this; }
    void Line(std::string_view line) override { calls.push_back("Log " + std::string(line)); }
};
