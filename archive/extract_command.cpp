#include "archive/extract_command.h"

#include "archive/entry_extractor.h"

#include <exception>
#include <optional>
#include <thread>

#include "archive/command_entries.h"
#include "archive/entry_ahead.h"
#include "archive/missing_folder.h"

namespace {

// Entry 1 on a second thread while entry 0 is extracted, where there is one
// to start and room for both at once; nothing tells it from extracting them
// one after the other. Without room for both, entry 0 is written whole
// first, and entry 1 is then refused for want of room, as it would be in
// its turn.
void StartEntryOne(std::optional<tcEntryAhead>& ahead, const tcArchiveReader& archive,
                   const tcOutputPlan& plan, tcThreads threads) {
    if (threads == tcThreads::Two && plan.HasRoomForAll()) {
        try {
            ahead.emplace(archive, plan, 1);
        } catch (const std::exception&) {
            ahead.reset(); // no thread, or no second reader: entry 1 waits its turn
        }
    }
}

tcExtractResult ExtractBothEntries(tcArchiveReader& archive, const std::string& outputFolder,
                                   IExtractHost& host, tcThreads threads) {
    const tcOutputPlan plan(archive, outputFolder);
    std::optional<tcEntryAhead> entryOne;
    StartEntryOne(entryOne, archive, plan, threads);
    // Where entry 0 fails, entry 1 is never tried: its work is dropped.
    return EachCommandEntry([&](std::int32_t index) {
        return index == 1 && entryOne ? entryOne->Finish(host)
                                      : ExtractEntry(archive, plan, index, host);
    });
}

} // namespace

tcThreads ThreadsAtHand() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads; the page's host gives no cross-origin
    // isolation, which they would need.
    return tcThreads::One;
#else
    return std::thread::hardware_concurrency() >= 2 ? tcThreads::Two : tcThreads::One;
#endif
}

tcExtractResult OnExtract(IExtractHost& host) {
    return OnExtract(host, ThreadsAtHand());
}

tcExtractResult OnExtract(IExtractHost& host, tcThreads threads) {
    const tcExtractPaths paths = host.FetchPaths();
    if (paths.sourcePath.empty() || paths.outputFolder.empty()) {
        host.ShowWarning(MISSING_PATHS_TEXT, MISSING_PATHS_CAPTION, "");
        return {tcExtractStatus::MissingPaths, std::string(MISSING_PATHS_TEXT)};
    }
    host.EnableClose(false);
    std::optional<tcArchiveReader> archive;
    tcExtractResult result = OpenArchive(paths.sourcePath, archive);
    if (result) {
        result = MakeMissingFolder(*archive, paths.outputFolder);
    }
    if (result) {
        result = ExtractBothEntries(*archive, paths.outputFolder, host, threads);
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
