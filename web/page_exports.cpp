// The module's interface to the worker's script: one Extract command, the
// entry that a second worker extracts ahead for it, the core's rules that
// the page needs before and after it (which file of a folder is the
// archive, how a name is shown to people), and the failure texts for the
// page's own failures after it.

#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_locator.h"
#include "archive/archive_reader.h"
#include "archive/command_entries.h"
#include "archive/entry_extractor.h"
#include "archive/extract_command.h"
#include "text_and_paths/shown_text.h"
#include "web/page_calls.h"
#include "web/page_command.h"
#include "web/page_host.h"

namespace {

// No file name holds a '/', so it can separate names both ways.
constexpr char NAME_SEPARATOR = '/';

std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> split;
    while (!names.empty()) {
        const std::size_t end = names.find(NAME_SEPARATOR);
        split.emplace_back(names.substr(0, end));
        names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
    }
    return split;
}

} // namespace

extern "C" {

// Extracts entries 0 and 1 of the archive at `sourcePath` into
// `outputFolder`, both paths in the module's file system; an empty path is
// the user's missing choice, which the command itself reports. It waits for
// the worker ahead in entry 1's turn, so the script calls it asynchronously.
EMSCRIPTEN_KEEPALIVE void kestrune_extract(const char* sourcePath, const char* outputFolder) {
    tcPageHost host({sourcePath, outputFolder});
    const tcExtractResult result = OnPageExtract(host);
    kestrune_page_finished(StatusName(result.status), result.cause.data(), result.cause.size());
}

// In a second worker: extracts ENTRY_AHEAD alone, as the command would in
// its turn, into that worker's own folder, whose outputs and host calls
// then go to the first worker's kestrune_page_await_entry. Returns the
// status as a number for that call.
EMSCRIPTEN_KEEPALIVE int kestrune_extract_ahead(const char* sourcePath, const char* outputFolder) {
    tcPageHost host({sourcePath, outputFolder});
    const tcExtractResult result = ExtractEntry(sourcePath, outputFolder, ENTRY_AHEAD, host);
    kestrune_page_finished(StatusName(result.status), result.cause.data(), result.cause.size());
    return static_cast<int>(result.status);
}

// Whether the file at `path` holds the archive's header and the two
// directory records that the command reads: what tells a damaged archive
// from a file that is none at all.
EMSCRIPTEN_KEEPALIVE int kestrune_has_archive_layout(const char* path) {
    try {
        tcArchiveReader archive(path);
        for (const std::int32_t index : COMMAND_ENTRIES) {
            archive.ReadRecord(index);
        }
        return 1;
    } catch (const tcArchiveError&) {
        return 0;
    }
}

// Where the data of ENTRY_AHEAD begins in the archive at `path`, where the
// file system parts the two workers' reads; -1 where its record
// cannot be read, which the command then reports in its turn.
EMSCRIPTEN_KEEPALIVE std::int32_t kestrune_entry_ahead_offset(const char* path) {
    try {
        return tcArchiveReader(path).ReadRecord(ENTRY_AHEAD).dataOffset;
    } catch (const tcArchiveError&) {
        return -1;
    }
}

// Which of a folder's regular files, their names joined by '/', is the
// archive: its name followed by those of the others passed over, joined the
// same way; empty when there is none. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kestrune_choose_archive(const char* fileNames) {
    static std::string chosen;
    chosen.clear();
    if (const std::optional<tcArchiveChoice> choice = ChooseArchive(SplitNames(fileNames))) {
        chosen = choice->name;
        for (const std::string& other : choice->others) {
            chosen += NAME_SEPARATOR;
            chosen += other;
        }
    }
    return chosen.c_str();
}

// `text` as every host shows a name or a path. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kestrune_escaped(const char* text) {
    static std::string shown;
    shown = Escaped(text);
    return shown.c_str();
}

// When the files cannot be put where the user chose, after the command
// succeeded, the page says so in the command's own words. Both are string
// literals, so they end in a NUL.
EMSCRIPTEN_KEEPALIVE const char* kestrune_extract_failed_text() {
    return EXTRACT_FAILED_TEXT.data();
}

EMSCRIPTEN_KEEPALIVE const char* kestrune_extract_failed_caption() {
    return EXTRACT_FAILED_CAPTION.data();
}
}
