#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "archive/extract_host.h"
#include "archive/extract_result.h"

inline constexpr std::string_view MISSING_PATHS_TEXT =
    "Please specify source file and destination path.";
inline constexpr std::string_view MISSING_PATHS_CAPTION = "More information needed";
inline constexpr std::string_view EXTRACT_FAILED_TEXT =
    "Extract failed. Please check your paths and try again.";
inline constexpr std::string_view EXTRACT_FAILED_CAPTION = "Extract failed";

// The Extract command: takes both paths from the host, makes the output
// folder if it is missing (MakeMissingFolder), extracts entry 0 and, only if
// that succeeded, entry 1, keeping Close disabled meanwhile. Success
// resets the progress and clears the file name; any failure, a damaged
// archive included, shows one "Extract failed" warning. A missing path shows
// the "More information needed" warning and touches nothing else.
//
// The dialog needs nothing back; a console front end reads the status and
// cause of the result (those of the entry that failed).
//
// Where the process may use a second core, entry 1 is expanded on a second
// thread meanwhile (tcEntryAhead), and where it may use more, workers decode
// the entries' chunks ahead of them (tcChunkLookAhead); each thread on a
// core of its own while there are cores for all. What the host sees, and in
// what order, is the same.
tcExtractResult OnExtract(IExtractHost& host);

enum class tcThreads { One, Two };
// Two where the process may use a second core.
tcThreads ThreadsAtHand();
// The look-ahead's workers for the cores the process may use; none on fewer
// than three, where decoding ahead only takes time from the chains.
unsigned WorkersAtHand();
// The same with the threads chosen, and no workers; Two falls back to one
// where no thread can start.
tcExtractResult OnExtract(IExtractHost& host, tcThreads threads);
// The same with `workers` workers; fewer where their readers cannot open.
tcExtractResult OnExtract(IExtractHost& host, tcThreads threads, unsigned workers);

// An entry extracted ahead of its turn by someone the command does not run
// (the page's second worker): asked for in the entry's turn, once every
// entry before it is whole, and never after a failure. Gives the entry's
// result, or none where it has none to give; the command then extracts the
// entry itself.
using tcEntryFromElsewhere = std::function<std::optional<tcExtractResult>(std::int32_t index)>;
// The command with the threads and workers at hand, taking each entry from
// `elsewhere` where it has one.
tcExtractResult OnExtract(IExtractHost& host, const tcEntryFromElsewhere& elsewhere);
