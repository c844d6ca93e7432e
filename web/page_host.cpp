/*
 * Turns each extraction callback into one immediate call of the worker's script, with texts passed
 * as pointer and size; the only data kept is the paths given at construction.
 */
#include "web/page_host.h"

#include <utility>

#include "web/page_calls.h"

tcPageHost::tcPageHost(tcExtractPaths paths) : m_paths(std::move(paths)) {}

tcExtractPaths tcPageHost::FetchPaths() {
    // Returns a copy, so a repeated call gives the same paths.
    return m_paths;
}

void tcPageHost::ShowFileName(std::string_view name) {
    kestrune_page_show_file_name(name.data(), name.size());
}

void tcPageHost::SetProgressRange(std::int32_t total) {
    kestrune_page_set_progress_range(total);
}

void tcPageHost::SetProgressPos(std::int64_t pos) {
    // The conversion is exact up to 2^53; larger positions may be rounded.
    kestrune_page_set_progress_pos(static_cast<double>(pos));
}

void tcPageHost::EnableClose(bool on) {
    kestrune_page_enable_close(on ? 1 : 0);
}

// The details go unnamed and are dropped, since the script's call takes only text and caption.
void tcPageHost::ShowWarning(std::string_view text, std::string_view caption, std::string_view) {
    kestrune_page_show_warning(text.data(), text.size(), caption.data(), caption.size());
}

tcDecoderLog& tcPageHost::DecoderLog() {
    return m_log;
}

void tcPageHost::tcPageLog::Line(std::string_view line) {
    kestrune_page_log(line.data(), line.size());
}
