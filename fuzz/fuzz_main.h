#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken promise is a finding: say which, then stop as a crash would.
inline void RequireHeld(const std::string& problem) {
    if (!problem.empty()) {
        std::fprintf(stderr, "finding: %s\n", problem.c_str());
        std::abort();
    }
}
