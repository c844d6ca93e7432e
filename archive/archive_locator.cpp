#include "archive/archive_locator.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "archive/layout.h"
#include "archive/utf8_path.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ARCHIVE_NAME = "PACKED.DAT";

// Joins the pieces of a message. (Chained operator+ on strings trips a
// false -Wrestrict of g++ 12.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

} // namespace

tcArchiveLocation LocateArchive(std::string_view path) {
    const fs::path folder = PathFromUtf8(path);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return {tcArchiveOperand::File, std::string(path), ""};
    }
    std::vector<fs::path> found;
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code typeError;
        if (IsSameFileName(Utf8FromPath(entry->path().filename()), ARCHIVE_NAME) &&
            entry->is_regular_file(typeError)) {
            found.push_back(entry->path());
        }
    }
    if (error) {
        return {tcArchiveOperand::NoneInFolder, "",
                Joined({"Cannot search folder '", path, "' for ", ARCHIVE_NAME, ": ",
                        error.message(), "."})};
    }
    if (found.empty()) {
        return {tcArchiveOperand::NoneInFolder, "",
                Joined({"No ", ARCHIVE_NAME, " in folder '", path, "'."})};
    }
    const std::string archive = Utf8FromPath(*std::min_element(found.begin(), found.end()));
    return {tcArchiveOperand::FoundInFolder, archive, Joined({"Found '", archive, "'."})};
}

std::string ArchiveFolder(std::string_view archive) {
    const fs::path parent = PathFromUtf8(archive).parent_path();
    return parent.empty() ? "." : Utf8FromPath(parent);
}
