/*
 * Set changes the state under the mutex and then wakes whoever blocks in AwaitTurn, while Dropped
 * reads the state without waiting for a change.
 */
#include "archive/entry_gate.h"

void tcEntryGate::Open() {
    Set(tcState::Open);
}

void tcEntryGate::Drop() {
    Set(tcState::Dropped);
}

bool tcEntryGate::Dropped() const {
    const std::lock_guard lock(m_mutex);
    return m_state == tcState::Dropped;
}

bool tcEntryGate::AwaitTurn() {
    std::unique_lock lock(m_mutex);
    // The predicate is tested first, so an Open or Drop that came earlier is not missed.
    m_changed.wait(lock, [this] { return m_state != tcState::Waiting; });
    return m_state == tcState::Open;
}

void tcEntryGate::Set(tcState state) {
    {
        const std::lock_guard lock(m_mutex);
        m_state = state;
    }
    m_changed.notify_all();
}
