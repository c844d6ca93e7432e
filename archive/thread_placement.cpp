/*
 * Lists the cores open to the process, moves the constructing thread's core to the end, and deals
 * them out by thread number. An entry of -1 counts as a core but cannot be named, so no thread is
 * bound to it. PlaceThisThread binds its caller, so each new thread has to call it itself.
 */
#include "archive/thread_placement.h"

#include <algorithm>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace {

#if defined(_WIN32)
// One processor group, as a process of this size lives in.
std::vector<int> AllowedCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    std::vector<int> cores;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (int core = 0; core < static_cast<int>(sizeof(DWORD_PTR) * 8); ++core) {
            // The one is as wide as the mask, so that shifts past bit 31 stay defined in a 64-bit
            // build.
            if (process & (DWORD_PTR{1} << core)) {
                cores.push_back(core);
            }
        }
    }
    return cores;
}

int CurrentCore() {
    return static_cast<int>(GetCurrentProcessorNumber());
}
#elif defined(__linux__)
std::vector<int> AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    // Pid 0 asks for the calling thread's mask; on failure the list stays empty.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (std::size_t core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set)) {
                cores.push_back(static_cast<int>(core));
            }
        }
    }
    return cores;
}

int CurrentCore() {
    return sched_getcpu();
}
#else
// Nothing to say which cores: only how many there are (none in a build
// without threads), and no placement.
std::vector<int> AllowedCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return {};
#else
    return std::vector<int>(std::thread::hardware_concurrency(), -1);
#endif
}

int CurrentCore() {
    return -1;
}
#endif

} // namespace

tcCorePlan::tcCorePlan() : m_cores(AllowedCores()) {
    // Keeps Count at 1 or more and the modulo in CoreFor off zero.
    if (m_cores.empty()) {
        m_cores.push_back(-1);
    }
    const auto creator = std::find(m_cores.begin(), m_cores.end(), CurrentCore());
    if (creator != m_cores.end()) {
        // With cores 0 1 2 3 and the creator on 1, the order becomes 0 2 3 1: thread 3 gets core
        // 1, and thread 4 wraps to core 0.
        std::rotate(creator, creator + 1, m_cores.end());
    }
}

std::optional<int> tcCorePlan::CoreFor(unsigned n) const {
    const int core = m_cores[n % m_cores.size()];
    if (m_cores.size() < 2 || core < 0) {
        return std::nullopt;
    }
    return core;
}

void PlaceThisThread(std::optional<int> core) {
    if (!core) {
        return;
    }
#if defined(_WIN32)
    SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << *core);
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<std::size_t>(*core), &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
#endif
}
