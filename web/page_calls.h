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
// The Extract command has returned; `cause` names the file and the reason of
// a failure, and is empty on success.
void kestrune_page_finished(int extracted, const char* cause, std::size_t causeSize);
}
