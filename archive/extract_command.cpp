#include "archive/extract_command.h"

#include "archive/entry_extractor.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/chunk_look_ahead.h"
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
                   const tcOutputPlan& plan, tcThreads threads, tcChunkLookAhead* lookAhead,
                   const tcCorePlan& cores) {
    if (threads == tcThreads::Two && plan.HasRoomForAll()) {
        try {
            ahead.emplace(archive, plan, 1, lookAhead, cores.CoreFor(0));
        } catch (const std::exception&) {
            ahead.reset(); // no thread, or no second reader: entry 1 waits its turn
        }
    }
}

// Where the entries' chains start, for those that have chunks to read.
std::vector<long> FirstStreams(const tcOutputPlan& plan) {
    std::vector<long> firsts;
    for (const std::int32_t index : COMMAND_ENTRIES) {
        try {
            const tcDirectoryRecord& record = plan.Entry(index).record;
            if (record.unpackedSize > 0 && record.dataOffset >= 0) {
                if (const long first = FirstStreamOffset(record); first >= 0) {
                    firsts.push_back(first);
                }
            }
        } catch (const tcArchiveError&) {
            // refused in its turn, where it reads nothing
        }
    }
    return firsts;
}

void MakeLookAhead(std::optional<tcChunkLookAhead>& lookAhead, const tcOutputPlan& plan,
                   unsigned workers) {
    if (workers == 0) {
        return;
    }
    try {
        lookAhead.emplace(FirstStreams(plan), workers);
    } catch (const std::exception&) {
        lookAhead.reset(); // no room for its buffers: the chains decode every chunk
    }
}

tcExtractResult ExtractBothEntries(tcArchiveReader& archive, const std::string& outputFolder,
                                   IExtractHost& host, tcThreads threads, unsigned workers,
                                   const tcEntryFromElsewhere& elsewhere) {
    const tcOutputPlan plan(archive, outputFolder);
    const tcCorePlan cores;
    // Made before entry 1's thread and gone after it, which takes from it.
    std::optional<tcChunkLookAhead> lookAhead;
    std::optional<tcEntryAhead> entryOne;
    MakeLookAhead(lookAhead, plan, workers);
    tcChunkLookAhead* const chunks = lookAhead ? &*lookAhead : nullptr;
    StartEntryOne(entryOne, archive, plan, threads, chunks, cores);
    // The workers take the cores after entry 1's thread's.
    if (chunks) {
        chunks->Start(archive, cores, entryOne ? 1 : 0);
    }
    // Where entry 0 fails, entry 1 is never tried: its work is dropped.
    return EachCommandEntry([&](std::int32_t index) {
        if (elsewhere) {
            if (std::optional<tcExtractResult> extracted = elsewhere(index)) {
                return *std::move(extracted);
            }
        }
        return index == 1 && entryOne ? entryOne->Finish(host)
                                      : ExtractEntry(archive, plan, index, host, chunks);
    });
}

tcExtractResult RunCommand(IExtractHost& host, tcThreads threads, unsigned workers,
                           const tcEntryFromElsewhere& elsewhere) {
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
        result =
            ExtractBothEntries(*archive, paths.outputFolder, host, threads, workers, elsewhere);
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

} // namespace

// The cores the process may use, not those the machine has: under taskset
// or a job's affinity, a second thread may have no core of its own. A build
// for the page without threads counts one (tcCorePlan); the page's host
// gives no cross-origin isolation, which threads would need.
tcThreads ThreadsAtHand() {
    return tcCorePlan().Count() >= 2 ? tcThreads::Two : tcThreads::One;
}

// A worker for every core, beside the chains: the chains wait for chunks
// and write them, and entry 0's is done long before entry 1's, so a worker
// to each core keeps them all busy. Measured on the 270 MB hard set on four
// cores: 0.91x the time of a worker for each core the chains leave. On two
// cores the workers only slowed the chains (1.24x).
unsigned WorkersAtHand() {
    // Past this, the pool's buffers keep more workers waiting than working.
    constexpr unsigned MOST_WORKERS = 6;
    const unsigned cores = tcCorePlan().Count();
    return cores > 2 ? std::min(cores, MOST_WORKERS) : 0;
}

tcExtractResult OnExtract(IExtractHost& host) {
    return OnExtract(host, ThreadsAtHand(), WorkersAtHand());
}

tcExtractResult OnExtract(IExtractHost& host, tcThreads threads) {
    return OnExtract(host, threads, 0);
}

tcExtractResult OnExtract(IExtractHost& host, tcThreads threads, unsigned workers) {
    return RunCommand(host, threads, workers, nullptr);
}

tcExtractResult OnExtract(IExtractHost& host, const tcEntryFromElsewhere& elsewhere) {
    return RunCommand(host, ThreadsAtHand(), WorkersAtHand(), elsewhere);
}
