#pragma once

#include <cstdint>
#include <string_view>

#include "archive/extract_host.h"

// Runs extraction for the page. The module runs in a Web Worker; each
// operation hands its arguments to the worker's script at once (the calls
// declared in page_calls.h), which posts them to the page in the same order.
//
// ShowWarning cannot wait there for the user: the page holds back every
// later call until its message box is dismissed, so the order the user sees
// is the dialog's own.
class tcPageHost : public IExtractHost {
public:
    explicit tcPageHost(tcExtractPaths paths);

    tcExtractPaths FetchPaths() override;
    void ShowFileName(std::string_view name) override;
    void SetProgressRange(std::int32_t total) override;
    void SetProgressPos(std::int64_t pos) override;
    void EnableClose(bool on) override;
    void ShowWarning(std::string_view text, std::string_view caption,
                     std::string_view details) override;
    // The page's log box.
    tcDecoderLog& DecoderLog() override;

private:
    class tcPageLog : public tcDecoderLog {
    public:
        void Line(std::string_view line) override;
    };

    tcExtractPaths m_paths;
    tcPageLog m_log;
};
