/*
 * Turns the path a user gives into the archive to open, and words the outcome as a line for
 * people. LocateArchive takes a path that is not a folder as the archive itself; for a folder it
 * lists the regular files with RegularFilesIn, lets ChooseArchive pick among the names, and joins
 * the chosen name to the path as it was given. A failed search comes back as a tcArchiveOperand
 * with a message. No state is kept between calls.
 */
#include "archive/archive_locator.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <system_error>
#include <vector>

#include "archive/layout.h"
#include "text_and_paths/utf8_path.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ARCHIVE_NAME = "PACKED.DAT";

// Joins the pieces of a message. (Chained operator+ on strings trips a
// false -Wrestrict of g++ 12.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    // The views are read only during the call, so a temporary such as error.message() in the
    // caller's list is still alive here.
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

// The names of the regular files in `folder`, or an error.
std::vector<std::string> RegularFilesIn(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> files;
#if defined(_WIN32)
    // The C runtime's stat, behind std::filesystem's entries, takes no
    // \\?\ path, so the folder's own listing tells the kinds apart.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return files;
    }
    // FindFirstFileW has already filled in the first entry, so the body runs before FindNextFileW
    // is asked for another. The entries "." and ".." carry the directory attribute and drop out
    // with the folders.
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) {
            files.push_back(Utf8FromPath(fs::path(found.cFileName)));
        }
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end of the listing and on a failure; only the last
    // error tells them apart. It is read before FindClose, which may change it.
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
    }
    FindClose(search);
#else
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // Kept apart from `error`, so that one entry whose type cannot be read is skipped and does
        // not end the listing or fail the whole search.
        std::error_code typeError;
        if (entry->is_regular_file(typeError)) {
            files.push_back(Utf8FromPath(entry->path().filename()));
        }
    }
#endif
    return files;
}

} // namespace

std::optional<tcArchiveChoice> ChooseArchive(std::vector<std::string> fileNames) {
    std::vector<std::string> found;
    for (std::string& name : fileNames) {
        if (IsSameFileName(name, ARCHIVE_NAME)) {
            found.push_back(std::move(name));
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    // Capitals come before small letters in byte order: PACKED.DAT, then Packed.dat, then
    // packed.dat.
    std::sort(found.begin(), found.end());
    tcArchiveChoice choice{found.front(), {}};
    // The front name was copied into the choice above, so only the names after it are moved; with
    // a single match this range is empty.
    choice.others.assign(std::make_move_iterator(found.begin() + 1),
                         std::make_move_iterator(found.end()));
    return choice;
}

tcArchiveLocation LocateArchive(std::string_view path) {
    const fs::path folder = SystemPath(path);
    std::error_code error;
    // A path that does not exist or cannot be examined also gives false here, and the error is
    // dropped because opening the file will report it.
    if (!fs::is_directory(folder, error)) {
        return {tcArchiveOperand::File, std::string(path), ""};
    }
    std::vector<std::string> files = RegularFilesIn(folder, error);
    // Checked before the list is used: a listing that broke off midway may lack the archive, or
    // the name that should come first.
    if (error) {
        return {tcArchiveOperand::NoneInFolder, "",
                Joined({"Cannot search folder '", path, "' for ", ARCHIVE_NAME, ": ",
                        error.message(), "."})};
    }
    const std::optional<tcArchiveChoice> choice = ChooseArchive(std::move(files));
    if (!choice) {
        return {tcArchiveOperand::NoneInFolder, "",
                Joined({"No ", ARCHIVE_NAME, " in folder '", path, "'."})};
    }
    // On Windows the folder may be typed with '/', and the name is joined
    // with '\': the path found reads '\' throughout.
    const std::string archive =
        Utf8FromPath((PathFromUtf8(path) / PathFromUtf8(choice->name)).make_preferred());
    std::string message = Joined({"Found '", archive, "'"});
    // With others Packed.dat and packed.dat this appends "; passed over 'Packed.dat" and then "',
    // 'packed.dat"; the closing quote and full stop come after the loop.
    for (std::size_t i = 0; i < choice->others.size(); ++i) {
        message += Joined({i == 0 ? "; passed over '" : "', '", choice->others[i]});
    }
    message += choice->others.empty() ? "." : "'.";
    return {tcArchiveOperand::FoundInFolder, archive, message};
}

std::string ArchiveFolder(std::string_view archive) {
    const fs::path parent = PathFromUtf8(archive).parent_path();
    // "data/PACKED.DAT" gives "data"; a bare "PACKED.DAT" has an empty parent, which becomes ".".
    return parent.empty() ? "." : Utf8FromPath(parent);
}
