#pragma once

#include <array>
#include <cstdint>

#include "archive/extract_result.h"

// The directory entries that every command works on, in the order it works
// on them: ARCH3D.BSA, then DAGGER.SND. Later entries of a directory are
// none of a command's business.
inline constexpr std::array<std::int32_t, 2> COMMAND_ENTRIES = {0, 1};

// The rule of every command that goes through the entries: `step(index)`
// for each in order, stopping at the first that fails, whose result is
// returned; an entry after a failure is never tried.
template <typename Step> tcExtractResult EachCommandEntry(Step step) {
    for (const std::int32_t index : COMMAND_ENTRIES) {
        if (tcExtractResult result = step(index); !result) {
            return result;
        }
    }
    return {};
}
