#pragma once

#include <optional>
#include <vector>

// Where a command's threads run. A thread the process starts begins on its
// creator's core, and the scheduler was seen to leave it there while the
// other allowed cores idled; so each thread a command starts takes a core of
// its own from the set the process may use, the creator's core last.
class tcCorePlan {
public:
    // Reads the allowed set and the calling thread's core now.
    tcCorePlan();

    // How many cores the process may use; at least 1.
    unsigned Count() const { return static_cast<unsigned>(m_cores.size()); }
    // The core of the thread started `n`th (0 first), round the allowed set;
    // none where the process has only one core, or the system says nothing.
    std::optional<int> CoreFor(unsigned n) const;

private:
    std::vector<int> m_cores; // the creator's core last, where it is known
};

// Keeps the calling thread on `core` alone; nothing where there is none or
// the system has no such call.
void PlaceThisThread(std::optional<int> core);
