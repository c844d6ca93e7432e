#include "archive/extract_command.h"

#include "archive/entry_extractor.h"

#include <optional>

tcExtractResult OnExtract(IExtractHost& host) {
    const tcExtractPaths paths = host.FetchPaths();
    if (paths.sourcePath.empty() || paths.outputFolder.empty()) {
        host.ShowWarning(MISSING_PATHS_TEXT, MISSING_PATHS_CAPTION, "");
        return {tcExtractStatus::MissingPaths, std::string(MISSING_PATHS_TEXT)};
    }
    host.EnableClose(false);
    std::optional<tcArchiveReader> archive;
    tcExtractResult result = OpenArchive(paths.sourcePath, archive);
    for (const std::int32_t index : {0, 1}) {
        if (result) {
            result = ExtractEntry(*archive, paths.outputFolder, index, host);
        }
    }
    if (result) {
        host.SetProgressPos(0);
        host.ShowFileName("");
    } else {
        host.ShowWarning(EXTRACT_FAILED_TEXT, EXTRACT_FAILED_CAPTION, result.cause);
    }
    host.EnableClose(true);
    return result;
}
