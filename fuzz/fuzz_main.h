#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// The decoder prints a line for every chunk; on a terminal that would slow
// the fuzzer to a crawl, and nothing reads it.
inline void SilenceStandardOutput() {
    if (!std::freopen("/dev/null", "w", stdout)) {
        std::perror("cannot send standard output to /dev/null");
        std::abort();
    }
}

// A broken promise is a finding: say which, then stop as a crash would.
inline void RequireHeld(const std::string& problem) {
    if (!problem.empty()) {
        std::fprintf(stderr, "finding: %s\n", problem.c_str());
        std::abort();
    }
}
