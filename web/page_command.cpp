#include "web/page_command.h"

#include <optional>
#include <string>
#include <utility>

#include "archive/extract_command.h"
#include "web/page_calls.h"

namespace {

// The worker ahead's result for entry `index`, waited for; none where it
// has none to give.
std::optional<tcExtractResult> EntryAhead(std::int32_t index) {
    if (index != ENTRY_AHEAD) {
        return std::nullopt;
    }
    const int status = kestrune_page_await_entry(index);
    if (status < 0) {
        return std::nullopt;
    }
    std::string cause(kestrune_page_entry_cause(nullptr, 0), '\0');
    kestrune_page_entry_cause(cause.data(), cause.size());
    return tcExtractResult{static_cast<tcExtractStatus>(status), std::move(cause)};
}

} // namespace

tcExtractResult OnPageExtract(IExtractHost& host) {
    return OnExtract(host, EntryAhead);
}
