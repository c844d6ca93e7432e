#include "archive/extract_command.h"

#include "archive/entry_extractor.h"

#include <exception>
#include <optional>

#include "archive/command_entries.h"
#include "archive/entry_ahead.h"
#include "archive/missing_folder.h"
#include "archive/thread_placement.h"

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
            ahead.emplace(archive, plan, 1, tcCorePlan().CoreFor(0));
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

// The cores the process may use, not those the machine has: under taskset
// or a job's affinity, a second thread may have no core of its own. A build
// for the page without threads counts one (tcCorePlan); the page's host
// gives no cross-origin isolation, which threads would need.
tcThreads ThreadsAtHand() {
    return tcCorePlan().Count() >= 2 ? tcThreads::Two : tcThreads::One;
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
