// The module's interface to the worker's script: one Extract command, and
// the failure texts for the page's own failures after it.

#include <emscripten/emscripten.h>

#include "archive/extract_command.h"
#include "web/page_calls.h"
#include "web/page_host.h"

extern "C" {

// Extracts entries 0 and 1 of the archive at `sourcePath` into
// `outputFolder`, both paths in the module's file system; an empty path is
// the user's missing choice, which the command itself reports.
EMSCRIPTEN_KEEPALIVE void kestrune_extract(const char* sourcePath, const char* outputFolder) {
    tcPageHost host({sourcePath, outputFolder});
    const tcExtractResult result = OnExtract(host);
    kestrune_page_finished(result ? 1 : 0, result.cause.data(), result.cause.size());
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
