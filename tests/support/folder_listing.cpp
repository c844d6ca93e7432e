/*
 * Describes a folder in words a test can compare. Regular files are read whole and matched by
 * content, and the first match in `known` gives the word. The other helper puts a run's own paths
 * into expected text.
 */
#include "tests/support/folder_listing.h"

#include <algorithm>

#include "text_and_paths/utf8_path.h"

tcListing Listing(const std::filesystem::path& folder, const tcKnown& known) {
    tcListing files;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        std::string holds = "not a file";
        if (entry.is_regular_file()) {
            const tcBytes bytes = ReadFile(entry.path());
            const auto same = [&](const auto& candidate) { return *candidate.second == bytes; };
            const auto found = std::find_if(known.begin(), known.end(), same);
            holds =
                found != known.end() ? found->first : std::to_string(bytes.size()) + " other bytes";
        }
        files.emplace_back(Utf8FromPath(entry.path().filename()), holds);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` still ends: "a"
    // to "aa" turns "aba" into "aabaa". `from` must not be empty, as an empty string is found at
    // every position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}
