#pragma once

#include <cstddef>
#include <cstdint>

// What the module calls of the worker's script (page_calls.js). Texts are
// UTF-8 with their size and need no NUL.
extern "C" {
void kestrune_page_show_file_name(const char* name, std::size_t size);
void kestrune_page_set_progress_range(std::int32_t total);
// A double holds every count of bytes a browser can hold, and reaches the
// script as a plain number.
void kestrune_page_set_progress_pos(double pos);
void kestrune_page_enable_close(int on);
void kestrune_page_show_warning(const char* text, std::size_t textSize, const char* caption,
                                std::size_t captionSize);
// One line of the decoders' log.
void kestrune_page_log(const char* line, std::size_t size);
// The Extract command has returned. `status` is "extracted", "missing-paths",
// "failed" (a fault of the system) or "damaged" (of the archive's content),
// NUL-terminated; `cause` names the file and the reason of a failure, and is
// empty on success.
void kestrune_page_finished(const char* status, const char* cause, std::size_t causeSize);
// Waits for the result of entry `index` from the worker that extracted it
// ahead, and gives that worker's host calls and decoder lines to the page
// first, in their order: its status (a tcExtractStatus), or -1 where that
// worker has none to give, which leaves the entry to be extracted here.
int kestrune_page_await_entry(std::int32_t index);
// The cause of that result, in bytes: copied, with a NUL after it, into
// `into`, which has room for `capacity` bytes and the NUL.
std::size_t kestrune_page_entry_cause(char* into, std::size_t capacity);
}
