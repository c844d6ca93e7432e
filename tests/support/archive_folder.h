#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tools/implode/archive_builder.h"

// Where a test of an extraction starts: a fresh temporary folder holding an
// empty output folder, "out", and room for the archive, "PACKED.DAT". Both
// go with the object, as its folder does.
class tcArchiveFolder : public tcTempDir {
public:
    tcArchiveFolder();

    std::string Output() const { return *this / "out"; }
    std::string ArchivePath() const { return *this / "PACKED.DAT"; }

    // Writes PACKED.DAT, replacing any before it, and returns its path.
    std::string Archive(const tcBytes& bytes) const;
    std::string Archive(const std::vector<tcEntrySpec>& entries) const;

    // The names in the output folder, sorted.
    std::vector<std::string> OutputNames() const;
    // Leaves the output folder there and empty, as a fresh run finds it.
    void ClearOutput() const;
};
