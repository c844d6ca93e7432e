#include "archive/entry_ahead.h"

#include <utility>

#include "archive/entry_extractor.h"
#include "archive/thread_placement.h"

// What the entry's extractor calls, and what its decoders write, held back
// as calls to make on the real host in their turn.
class tcEntryAhead::tcHeldHost : public IExtractHost, public tcDecoderLog {
public:
    explicit tcHeldHost(tcEntryAhead& owner) : m_owner(owner) {}

    // The extractor asks for no paths and shows no warning.
    tcExtractPaths FetchPaths() override { return {}; }
    void EnableClose(bool) override {}
    void ShowWarning(std::string_view, std::string_view, std::string_view) override {}

    void ShowFileName(std::string_view name) override {
        // The closure owns a copy of the text, since the view may be dead by the time it runs.
        m_owner.Hold([name = std::string(name)](IExtractHost& host) { host.ShowFileName(name); });
    }
    void SetProgressRange(std::int32_t total) override {
        m_owner.Hold([total](IExtractHost& host) { host.SetProgressRange(total); });
    }
    void SetProgressPos(std::int64_t pos) override {
        m_owner.Hold([pos](IExtractHost& host) { host.SetProgressPos(pos); });
    }
    tcDecoderLog& DecoderLog() override { return *this; }
    void Line(std::string_view line) override {
        m_owner.Hold(
            [line = std::string(line)](IExtractHost& host) { host.DecoderLog().Line(line); });
    }

private:
    tcEntryAhead& m_owner;
};

tcEntryAhead::tcEntryAhead(const tcArchiveReader& archive, const tcOutputPlan& plan,
                           std::int32_t index, tcChunkLookAhead* lookAhead, std::optional<int> core)
    : m_archive(archive.Reopen()), m_plan(plan), m_nIndex(index), m_pLookAhead(lookAhead),
      m_thread(&tcEntryAhead::Run, this, core) {}

tcEntryAhead::~tcEntryAhead() {
    // Not joinable once Finish has joined. Otherwise the drop must come before the join, or a
    // thread waiting at the gate would never end.
    if (m_thread.joinable()) {
        m_gate.Drop();
        m_thread.join();
    }
}

void tcEntryAhead::Hold(tcHeldCall call) {
    {
        const std::lock_guard lock(m_mutex);
        m_held.push_back(std::move(call));
    }
    m_changed.notify_one();
}

void tcEntryAhead::Run(std::optional<int> core) {
    PlaceThisThread(core);
    tcHeldHost held(*this);
    tcExtractResult result =
        ExtractEntryAhead(m_archive, m_plan, m_nIndex, held, m_gate, m_pLookAhead);
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        // Set after the extractor's last Hold, so whoever sees it true also sees every held call.
        m_bDone = true;
    }
    m_changed.notify_one();
}

tcExtractResult tcEntryAhead::Finish(IExtractHost& host) {
    // Must precede the wait: the extractor can stop at the gate before returning, and m_bDone
    // would then never be set.
    m_gate.Open();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_held.empty() || m_bDone; });
        // Empty after the wait means done; calls still queued at that point are made first.
        if (m_held.empty()) {
            break;
        }
        const tcHeldCall call = std::move(m_held.front());
        m_held.pop_front();
        // The host may take its time; the entry goes on meanwhile.
        lock.unlock();
        call(host);
        lock.lock();
    }
    lock.unlock();
    m_thread.join();
    return m_result;
}
