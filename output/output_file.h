#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "output/output_folder.h"
#include "text_and_paths/file_identity.h"

// The names of one entry's file, as the command planned them.
struct tcOutputNames {
    std::string name;     // the stored name, the file's final one
    std::string partName; // NAME.part, where a damaged archive's bytes are kept
    // What NAME.part held when the command began: an earlier run's, which
    // goes once this one has settled the entry.
    tcHeldName stalePart;
};

// A file the user keeps appears under its final name only when it is whole.
// The bytes go to a file of this run's own that has no name yet
// (tcOutputFolder::CreatePending); Commit gives it the final name, replacing
// whatever file or link was there without following it. Until then the
// final name is untouched, and another run's file can take it.
//
// Without Commit or Keep, the file goes when the object does: a fault of
// the system (no room, a read or write error) or an interrupt leaves
// nothing behind, since the archive still holds those bytes. Keep names it
// NAME.part, for the bytes a damaged archive gave before its fault; so a
// NAME.part always means damage. An earlier NAME.part goes once the entry
// is committed or kept, but only if it is still the file that was there
// when the command began: another run's is left alone.
//
// No name that holds the archive, or a folder, is ever replaced or removed.
// There is no fsync: like tar and unzip, the extractor trusts the system's
// own write-back.
class tcOutputFile {
public:
    // Refuses a folder under either name, and a file system that reports
    // less free space than `size` bytes, before anything is created.
    tcOutputFile(const tcOutputFolder& folder, const tcOutputNames& names, std::uint64_t size,
                 std::optional<tcFileIdentity> archive);

    void Write(const std::uint8_t* bytes, std::size_t size);
    // Flushes, names and closes; throws if any fails.
    void Commit();
    // The same under NAME.part; throws if it fails, and the file then goes.
    void Keep();

    const std::string& Path() const { return m_path; }
    const std::string& PartPath() const { return m_partPath; }
    std::uint64_t BytesWritten() const { return m_pending.BytesWritten(); }

private:
    void NameAs(const std::string& name, const std::string& path);
    void RemoveStalePart();

    const tcOutputFolder& m_folder;
    const tcOutputNames& m_names;
    std::optional<tcFileIdentity> m_archive;
    std::string m_path;
    std::string m_partPath;
    tcPendingFile m_pending;
};
