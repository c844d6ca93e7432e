#pragma once

#include <cstdint>

#include "archive/command_entries.h"
#include "archive/extract_host.h"
#include "archive/extract_result.h"

// The entry that a second worker extracts ahead (kestrune_extract_ahead)
// while the first is extracted: each has its own offset and chunks.
inline constexpr std::int32_t ENTRY_AHEAD = COMMAND_ENTRIES.back();
static_assert(COMMAND_ENTRIES.size() == 2, "one entry ahead of its turn, while the first runs");

// The Extract command as the page runs it, on two workers: the same steps
// as OnExtract, but the last of the command's entries may come from the
// worker that extracted it ahead (ENTRY_AHEAD, kestrune_page_await_entry),
// taken in the entry's turn, that is once every entry before it is whole.
// Where that worker has no result to give, the entry is extracted here in
// its turn, as OnExtract does.
tcExtractResult OnPageExtract(IExtractHost& host);
