#pragma once

#include <string>
#include <string_view>

#if !defined(_WIN32)
#include <signal.h>
#endif

// The own names of pending files, kept where an interrupt finds them: what
// the two halves of tcOutputFolder, the portable one and the system's, share.

// A pending file's own name, in a form that a signal handler can remove.
struct tcOwnName {
#if defined(_WIN32)
    wchar_t path[1024] = {};
#else
    int folderFd = -1;
    char name[128] = {};
#endif
};

// ".NAME.XXXXXX.part": a name for a pending file of `name`'s that no other
// file is likely to have; it is still created exclusively.
std::string FreshOwnName(std::string_view name);

// Claims a slot for `name`, marked busy, or returns -1 when none is free
// and SLOTS_CLOSED once an interrupt has removed the files in progress, when
// the file must not be made. Only with the terminating signals held back on
// this thread (tcSignalsHeld).
inline constexpr int SLOTS_CLOSED = -2;
int ClaimSlot(const tcOwnName& name);
// Busy again, before the file under the name changes.
void BusySlot(int slot);
// Ends a busy spell: owned while the file has the name, free once it has not.
void MarkSlot(int slot, bool owned);

// The system's half: removes the name. Async-signal-safe.
void RemoveOwnName(const tcOwnName& name) noexcept;

// Holds back the terminating signals on this thread for its lifetime, so
// that a slot and its file change together; nothing to hold on Windows,
// whose console interrupts come on a thread of their own.
class tcSignalsHeld {
public:
    tcSignalsHeld();
    ~tcSignalsHeld();
    tcSignalsHeld(const tcSignalsHeld&) = delete;
    tcSignalsHeld& operator=(const tcSignalsHeld&) = delete;

private:
#if !defined(_WIN32)
    sigset_t m_saved;
#endif
};
