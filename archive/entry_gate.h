#pragma once

#include <condition_variable>
#include <mutex>

// Holds back an entry that is extracted ahead of its turn: it may expand
// into its .part file at once, but puts the file in place only once its
// turn has come, and stops as soon as its work is dropped.
class tcEntryGate {
public:
    // Its turn has come: the entry may put its file in place.
    void Open();
    // The entry before it failed: the work goes, and leaves no file.
    void Drop();

    bool Dropped() const;
    // Waits for Open or Drop; true for Open.
    bool AwaitTurn();

private:
    enum class tcState { Waiting, Open, Dropped };
    void Set(tcState state);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    tcState m_state = tcState::Waiting;
};
