#pragma once

#include <cstdint>

#include "archive/command_entries.h"
#include "archive/extract_host.h"
#include "archive/extract_result.h"

// The entry that a second worker extracts ahead (kestrune_extract_ahead)
// while the first is extracted: each has its own offset and chunks.
inline constexpr std::int32_t ENTRY_AHEAD = COMMAND_ENTRIES.back();
static_assert(COMMAND_ENTRIES.size() == 2, "one entry ahead of its turn, while the first runs");

// The Extract command as the page runs it, on two workers: OnExtract, with
// the last of the command's entries taken from the worker that extracted it
// ahead (ENTRY_AHEAD, kestrune_page_await_entry) in the entry's turn. Where
// that worker has no result to give, the entry is extracted here.
tcExtractResult OnPageExtract(IExtractHost& host);
