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
// final name is untouched.
//
// There is one NAME.part at most: one left by an earlier run is removed
// (a link of that name is removed, never followed) and made afresh. Unless
// the caller keeps it, the .part file is removed when the object ends
// without Commit, so that a fault of the system (no room, a read or write
// error) leaves nothing behind: the archive still holds those bytes. Keep
// it for the bytes a damaged archive gave before its fault. Commit also
// removes what earlier versions left as NAME.1.part to NAME.99.part.
//
// There is no fsync: like tar and unzip, the extractor trusts the system's
// own write-back.
class tcOutputFile {
public:
    // Refuses a folder under `path`, and a file system that reports less
    // free space than `size` bytes, before anything is created.
    tcOutputFile(std::string path, std::uint64_t size);
    ~tcOutputFile();
    tcOutputFile(const tcOutputFile&) = delete;
    tcOutputFile& operator=(const tcOutputFile&) = delete;

    // Every write, and the final flush and close, is checked, so that a full
    // disk is an error rather than a short file reported as extracted.
    void Write(const std::uint8_t* bytes, std::size_t size);
    // Flushes, closes and renames over the final name; throws if any fails.
    void Commit();
    // Flushes and closes the .part file and leaves it where it is; throws if
    // that fails, and then removes it.
    void Keep();

    const std::string& Path() const { return m_path; }
    const std::string& PartPath() const { return m_partPath; }
    std::uint64_t BytesWritten() const { return m_nWritten; }

private:
    void Close();

    std::string m_path;
    std::string m_partPath;
    tcFilePtr m_file;
    std::uint64_t m_nWritten = 0;
    bool m_bDone = false; // committed or kept: nothing to remove
};

// Removes every .part file that is being written right now, as an interrupt
// should: the run is over, and the archive still holds those bytes. Safe to
// call from a signal handler.
void RemovePartFilesInProgress() noexcept;
