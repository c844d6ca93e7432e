#include "output/output_folder.h"

#include "output/pending_names.h"
#include "text_and_paths/file_faults.h"
#include "text_and_paths/shown_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <process.h>
#endif

namespace {

// A slot tells an interrupt of one pending file's own name. BUSY while its
// owner creates, names or removes the file: an interrupt on another thread
// waits for that to end, and the owner's own thread holds the signals back
// meanwhile, so that no interrupt comes between a file and its slot.
// CLOSED once an interrupt has swept it: the other threads run on until the
// process ends, and none of them may then give a file a name of its own.
enum tcSlotState : int { FREE, BUSY, OWNED, CLOSED };

struct tcSlot {
    std::atomic<int> state{FREE};
    tcOwnName name;
};

// Two entries are pending at once in a command; the rest are for tests
// that run several commands side by side.
std::array<tcSlot, 8> g_slots;
std::atomic<bool> g_bInterrupted{false};

// Moves `slot` from `from` to `to`, unless an interrupt has closed it.
void ChangeSlot(int slot, int from, int to) {
    if (slot >= 0) {
        g_slots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(from, to);
    }
}

[[noreturn]] void FailToWrite(const std::string& path, int error) {
    throw tcOutputError("cannot write " + Quoted(path) + ": " + std::strerror(error));
}

#if defined(_WIN32)
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

} // namespace

std::string OutputPath(std::string_view folder, std::string_view fileName) {
    std::string path(folder);
#if defined(_WIN32)
    // Windows also takes '/', which a folder may be typed with; a path
    // joined with '\' to it would read both.
    std::replace(path.begin(), path.end(), '/', PATH_SEPARATOR);
#endif
    if (path.empty() || path.back() != PATH_SEPARATOR) {
        path += PATH_SEPARATOR;
    }
    path += fileName;
    return path;
}

std::string tcOutputFolder::PathOf(std::string_view name) const {
    return OutputPath(m_path, name);
}

tcOutputSeams& OutputSeams() {
    static tcOutputSeams seams;
    return seams;
}

namespace {

// What seeds a thread's own-name letters: the clock and the thread, and
// the system's random bits. On Windows std::random_device draws on
// advapi32.dll, which the program loads for nothing else, and two more
// libraries with it: 3 ms of every extraction under Wine. There the
// process id stands in for them, which with the clock and the thread tells
// runs and threads apart as well; a name is still created exclusively, and
// another tried where it is taken.
std::uint64_t NameSeed() {
    const auto clock =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
#if defined(_WIN32)
    return clock ^ thread ^ std::uint64_t{static_cast<std::uint32_t>(_getpid())} << 32;
#else
    return clock ^ thread ^ std::random_device{}();
#endif
}

} // namespace

std::string FreshOwnName(std::string_view name) {
    static constexpr std::string_view LETTERS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(NameSeed());
    std::string own = ".";
    own += name;
    own += '.';
    for (int i = 0; i < 6; ++i) {
        own += LETTERS[static_cast<std::size_t>(random() % LETTERS.size())];
    }
    own += ".part";
    return own;
}

int ClaimSlot(const tcOwnName& name) {
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        int expected = FREE;
        if (g_slots[i].state.compare_exchange_strong(expected, BUSY)) {
            g_slots[i].name = name;
            return static_cast<int>(i);
        }
    }
    return g_bInterrupted.load() ? SLOTS_CLOSED : -1;
}

void MarkSlot(int slot, bool owned) {
    ChangeSlot(slot, BUSY, owned ? OWNED : FREE);
}

void BusySlot(int slot) {
    ChangeSlot(slot, OWNED, BUSY);
}

void RemoveFilesInProgress() noexcept {
    g_bInterrupted.store(true);
    for (tcSlot& slot : g_slots) {
        int state = slot.state.load();
        for (;;) {
            if (state == BUSY) {
                state = slot.state.load();
                continue;
            }
            if (state == OWNED) {
                RemoveOwnName(slot.name);
            }
            if (slot.state.compare_exchange_strong(state, CLOSED)) {
                break;
            }
        }
    }
}

tcPendingFile::tcPendingFile(tcPendingFile&& other) noexcept
    : m_file(std::move(other.m_file)), m_own(std::exchange(other.m_own, {})),
      m_nWritten(other.m_nWritten) {}

tcPendingFile::~tcPendingFile() {
    Discard();
}

void tcPendingFile::Write(const std::uint8_t* bytes, std::size_t size,
                          const std::string& shownPath) {
    if (size != 0 && (FaultInjected(tcFileOperation::Write, shownPath) ||
                      std::fwrite(bytes, 1, size, m_file.get()) != size)) {
        FailToWrite(shownPath, errno);
    }
    m_nWritten += size;
}

void tcPendingFile::Flush(const std::string& shownPath) {
    if (FaultInjected(tcFileOperation::Flush, shownPath) || std::fflush(m_file.get()) != 0) {
        FailToWrite(shownPath, errno);
    }
}

void tcPendingFile::Close(const std::string& shownPath) {
    if (std::fclose(m_file.release()) != 0 || FaultInjected(tcFileOperation::Close, shownPath)) {
        FailToWrite(shownPath, errno);
    }
}
