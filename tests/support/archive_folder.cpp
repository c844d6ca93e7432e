/*
 * Lays out a test's temporary folder, writes the archive into it and lists or empties its output
 * folder. Entries are first built into bytes and then take the same path as raw bytes, so both
 * forms end in one file.
 */
#include "tests/support/archive_folder.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

tcArchiveFolder::tcArchiveFolder() {
    fs::create_directory(Output());
}

std::string tcArchiveFolder::Archive(const tcBytes& bytes) const {
    WriteFile(ArchivePath(), bytes);
    return ArchivePath();
}

std::string tcArchiveFolder::Archive(const std::vector<tcEntrySpec>& entries) const {
    return Archive(BuildArchive(entries));
}

std::vector<std::string> tcArchiveFolder::OutputNames() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Output())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no specified order, so the sort is what lets a test compare
    // against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void tcArchiveFolder::ClearOutput() const {
    fs::remove_all(Output());
    fs::create_directory(Output());
}
