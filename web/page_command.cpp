#include "web/page_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "archive/archive_reader.h"
#include "archive/entry_extractor.h"
#include "archive/extract_command.h"
#include "archive/missing_folder.h"
#include "archive/output_plan.h"
#include "web/page_calls.h"

namespace {

// The worker ahead's result for entry `index`, waited for; none where it
// has none to give.
std::optional<tcExtractResult> EntryAhead(std::int32_t index) {
    const int status = kestrune_page_await_entry(index);
    if (status < 0) {
        return std::nullopt;
    }
    std::string cause(kestrune_page_entry_cause(nullptr, 0), '\0');
    kestrune_page_entry_cause(cause.data(), cause.size());
    return tcExtractResult{static_cast<tcExtractStatus>(status), std::move(cause)};
}

tcExtractResult ExtractEntries(const tcExtractPaths& paths, IExtractHost& host) {
    std::optional<tcArchiveReader> archive;
    tcExtractResult result = OpenArchive(paths.sourcePath, archive);
    if (result) {
        result = MakeMissingFolder(*archive, paths.outputFolder);
    }
    if (!result) {
        return result;
    }
    const tcOutputPlan plan(*archive, paths.outputFolder);
    // Where entry 0 fails, entry 1 is never asked for: its work is dropped.
    return EachCommandEntry([&](std::int32_t index) {
        if (index == ENTRY_AHEAD) {
            if (std::optional<tcExtractResult> ahead = EntryAhead(index)) {
                return *std::move(ahead);
            }
        }
        return ExtractEntry(*archive, plan, index, host);
    });
}

} // namespace

tcExtractResult OnPageExtract(IExtractHost& host) {
    const tcExtractPaths paths = host.FetchPaths();
    if (paths.sourcePath.empty() || paths.outputFolder.empty()) {
        host.ShowWarning(MISSING_PATHS_TEXT, MISSING_PATHS_CAPTION, "");
        return {tcExtractStatus::MissingPaths, std::string(MISSING_PATHS_TEXT)};
    }
    host.EnableClose(false);
    tcExtractResult result = ExtractEntries(paths, host);
    if (result) {
        host.SetProgressPos(0);
        host.ShowFileName("");
    } else {
        host.ShowWarning(EXTRACT_FAILED_TEXT, EXTRACT_FAILED_CAPTION, result.cause);
    }
    host.EnableClose(true);
    return result;
}
