#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "archive/archive_reader.h"

// An output file that cannot be created, written or put in place; what()
// names the file and gives the system's reason.
class tcOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file the user keeps appears under its final name only when it is whole.
// The bytes go to a new file beside it, NAME.part, created exclusively and
// never through a link; Commit renames it over the final name, replacing
// whatever file or link was there without following it. Until then the
// final name is untouched. Nothing is ever removed: after a failure, or if
// the process ends first, the bytes written stay in PartPath().
//
// A .part file that is already there is an earlier run's, or someone
// else's: it is kept, and the next free name of NAME.1.part, NAME.2.part...
// is taken instead.
//
// There is no fsync: like tar and unzip, the extractor trusts the system's
// own write-back.
class tcOutputFile {
public:
    // Refuses a folder under `path`, and a file system that reports less
    // free space than `size` bytes, before anything is created.
    tcOutputFile(std::string path, std::uint64_t size);

    // Every write, and the final flush and close, is checked, so that a full
    // disk is an error rather than a short file reported as extracted.
    void Write(const std::uint8_t* bytes, std::size_t size);
    // Flushes, closes and renames over the final name; throws if any fails.
    void Commit();

    const std::string& Path() const { return m_path; }
    const std::string& PartPath() const { return m_partPath; }

private:
    std::string m_path;
    std::string m_partPath;
    tcFilePtr m_file;
};
