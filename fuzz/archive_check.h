#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A scratch folder for archive fuzzer inputs, removed with what it holds.
class tcArchiveScratch {
public:
    tcArchiveScratch();
    ~tcArchiveScratch();
    tcArchiveScratch(const tcArchiveScratch&) = delete;
    tcArchiveScratch& operator=(const tcArchiveScratch&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// Writes `data` as an archive file into the scratch folder and extracts
// entries 0 and 1 from it with ExtractEntry, each whatever became of the
// other. Damaged and Failed are expected outcomes; what must hold is that
// every failure names a file of the scratch folder and that an entry reported
// as extracted has a file of at least its unpackedSize bytes. The output
// files are removed afterwards.
//
// Returns an empty string when everything held, else what did not.
// The decoders' lines go nowhere, as in the chunk check.
std::string CheckArchiveInput(const tcArchiveScratch& scratch, const std::uint8_t* data,
                              std::size_t size);
