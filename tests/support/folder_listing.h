#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/extract_command.h"
#include "tests/support/files.h"

// How a run of the Extract command is made in the folder tests; the core
// picks none of these by itself in a test.
struct tcRunVariant {
    const char* name;
    tcThreads threads;
    bool nameless; // else the pending files have names of their own
};

inline constexpr tcRunVariant RUN_VARIANTS[] = {
    {"OneThread_Nameless", tcThreads::One, true},
    {"OneThread_OwnNames", tcThreads::One, false},
    {"TwoThreads_Nameless", tcThreads::Two, true},
    {"TwoThreads_OwnNames", tcThreads::Two, false},
};

// Every name in a folder, each with what it holds in a test's words: the
// word of the known bytes it equals, "N other bytes", or "not a file";
// sorted by name.
using tcListing = std::vector<std::pair<std::string, std::string>>;
// The words for the bytes a test knows.
using tcKnown = std::vector<std::pair<std::string, const tcBytes*>>;

tcListing Listing(const std::filesystem::path& folder, const tcKnown& known);

// The listing a test's rows expect: each file's name with the word of
// `known` at its `holds`, an enum in the order of `known`.
template <typename File> tcListing Expected(const std::vector<File>& files, const tcKnown& known) {
    std::vector<std::pair<std::string, std::string>> listing;
    for (const File& file : files) {
        listing.emplace_back(file.name, known[static_cast<std::size_t>(file.holds)].first);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

// `text` with every `from` replaced by `to`: the rows' "<archive>" and
// "<out>" by the paths of a run.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
