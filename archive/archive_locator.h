#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the player names is often the game's Arena2 folder rather than the
// archive inside it; every front end takes either.
enum class tcArchiveOperand {
    File,          // anything but a folder: taken as the archive itself
    FoundInFolder, // a folder that holds the archive
    NoneInFolder,  // a folder without one, or one that cannot be read
};

struct tcArchiveLocation {
    tcArchiveOperand operand;
    // The archive to open: the path as given, or the file found in the
    // folder it names; empty when that folder holds none.
    std::string archive;
    // For a folder, a line for people: which file was found, or that none
    // was and why. Empty for a file.
    std::string message;
};

// Which of the regular files of a folder, given by name, is the archive:
// PACKED.DAT in any case; if the folder holds several (case-sensitive file
// systems), the first in byte order, which puts the all-capital name first.
// `others` are the rest of them, in byte order.
struct tcArchiveChoice {
    std::string name;
    std::vector<std::string> others;
};
std::optional<tcArchiveChoice> ChooseArchive(std::vector<std::string> fileNames);

// A path that names a folder is searched for the archive by ChooseArchive;
// the archive found has the platform's own separators throughout, and the
// message names the others it passed over. Any other path, one that does
// not exist included, is taken as the archive itself and left for the
// extraction to report. Never throws.
tcArchiveLocation LocateArchive(std::string_view path);

// The folder that holds `archive`: its parent, or "." for a bare file name.
std::string ArchiveFolder(std::string_view archive);
