#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "archive/archive_reader.h"
#include "archive/entry_gate.h"
#include "archive/extract_host.h"
#include "archive/extract_result.h"
#include "archive/output_plan.h"

class tcChunkLookAhead;

// Extracts an entry on a thread of its own while the entry before it is
// extracted, as each entry has its own offset and chunks. Nothing of it is
// seen before its turn: its host calls and its decoders' lines are held back
// in the order they were made, and it names, keeps or removes nothing until
// Finish is called, so that the caller sees exactly what extracting the two
// one after the other shows.
class tcEntryAhead {
public:
    // Starts on a reader of its own, opened again by `archive`'s path and
    // checked to be the same file, on `core` where one is given, taking
    // chunks from `lookAhead` where one is given. Throws tcArchiveError if
    // the reader cannot be opened and std::system_error if no thread can
    // start; the caller then extracts the entry in its turn instead.
    tcEntryAhead(const tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                 tcChunkLookAhead* lookAhead = nullptr, std::optional<int> core = std::nullopt);
    // Without Finish, the work is dropped: the thread stops at its next
    // chunk and leaves the folder as it was.
    ~tcEntryAhead();
    tcEntryAhead(const tcEntryAhead&) = delete;
    tcEntryAhead& operator=(const tcEntryAhead&) = delete;

    // The entry's turn: gives `host` what was held back, then what follows
    // as it happens, lets the entry put its file in place, and returns its
    // result.
    tcExtractResult Finish(IExtractHost& host);

private:
    class tcHeldHost;
    // One call of the host, or one decoder line, to be made in its turn.
    using tcHeldCall = std::function<void(IExtractHost&)>;

    void Hold(tcHeldCall call);
    void Run(std::optional<int> core);

    tcArchiveReader m_archive;
    const tcOutputPlan& m_plan;
    std::int32_t m_nIndex;
    tcChunkLookAhead* m_pLookAhead;
    tcEntryGate m_gate;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<tcHeldCall> m_held;
    bool m_bDone = false;
    tcExtractResult m_result;

    std::thread m_thread; // last: it starts once everything above is made
};
