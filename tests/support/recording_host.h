#pragma once

#include <string>
#include <vector>

#include "archive/extract_host.h"

// Plays the window: answers FetchPaths with the paths it was given and
// records every call as one line, such as "SetProgressPos 1048576".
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

    std::vector<std::string> calls;

private:
    tcExtractPaths m_paths;
};
