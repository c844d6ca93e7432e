/*
 * Tests the folder's name, then whether it exists and the archive's directory reads, and only then
 * creates it, so a refused name or unreadable directory leaves the disk unchanged.
 */
#include "archive/missing_folder.h"

#include <filesystem>
#include <system_error>

#include "text_and_paths/shown_text.h"
#include "text_and_paths/utf8_path.h"

namespace {

// The first component of `folder` that Windows would change, "." and ".."
// aside; empty for none.
std::string ChangedByWindows(const std::string& folder) {
    // The root is left out of the walk; "out./data" yields "out.". A trailing separator gives an
    // empty component, on which back() would be undefined.
    for (const std::filesystem::path& component : PathFromUtf8(folder).relative_path()) {
        const std::string name = Utf8FromPath(component);
        if (name != "." && name != ".." && !name.empty() &&
            (name.back() == ' ' || name.back() == '.')) {
            return name;
        }
    }
    return {};
}

// Reads record 0 as a probe; exceptions other than tcArchiveError pass through.
bool HasDirectory(tcArchiveReader& archive) {
    try {
        archive.ReadRecord(0);
        return true;
    } catch (const tcArchiveError&) {
        return false;
    }
}

} // namespace

tcExtractResult MakeMissingFolder(tcArchiveReader& archive, const std::string& folder) {
    if (const std::string changed = ChangedByWindows(folder); !changed.empty()) {
        const char* const end = changed.back() == ' ' ? "a space" : "a dot";
        return {tcExtractStatus::Failed, "cannot use folder " + Quoted(folder) + ": " +
                                             Quoted(changed) + " ends in " + end +
                                             ", which Windows would drop"};
    }
    const std::filesystem::path path = SystemPath(folder);
    std::error_code error;
    // An existing path skips the probe. If exists() itself fails it returns false, leaving
    // create_directories to set error afresh and supply the reason.
    if (std::filesystem::exists(path, error) || !HasDirectory(archive)) {
        return {};
    }
    if (std::filesystem::create_directories(path, error); error) {
        return {tcExtractStatus::Failed,
                "cannot create folder " + Quoted(folder) + ": " + error.message()};
    }
    return {};
}
