#pragma once

#include <string>
#include <string_view>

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

// A path that names a folder is searched for a regular file whose name is
// PACKED.DAT in any case; if the folder holds several (case-sensitive file
// systems), the first in byte order wins, which puts the all-capital name
// first. Any other path, one that does not exist included, is taken as the
// archive itself and left for the extraction to report. Never throws.
tcArchiveLocation LocateArchive(std::string_view path);

// The folder that holds `archive`: its parent, or "." for a bare file name.
std::string ArchiveFolder(std::string_view archive);
