#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "archive/layout.h"
#include "text_and_paths/file_identity.h"
#include "text_and_paths/file_ptr.h"

// An archive that the system cannot open or read. what() names the file and
// the cause.
class tcArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An archive that was read but whose content is at fault: a header or record
// cut short, an offset that cannot be reached, a stored name that cannot be
// used. what() begins with DamagedArchive(). Told apart where the read or seek fails, since only
// there is it known whether the system or the bytes are to blame.
class tcArchiveDamage : public tcArchiveError {
public:
    using tcArchiveError::tcArchiveError;
};

// An open PACKED.DAT with its header read. Every read is checked, so no byte
// that was not read is ever used as a value.
//
// The reader is the archive for a whole command: what is read through it
// comes from the file that was opened, whatever happens to its name.
class tcArchiveReader {
public:
    // Opens `path` ("rb") and reads the 8-byte header. Throws tcArchiveError
    // when the file cannot be opened or read, or is not a regular file (a
    // FIFO, a device or a folder is refused without waiting for a writer),
    // tcArchiveDamage when it is too short; so do the other reads and seeks.
    explicit tcArchiveReader(const std::string& path);
    // The same over a stream that is already open, named `path`.
    tcArchiveReader(const std::string& path, tcFilePtr file);

    // A second reader of the same file with a position of its own, opened by
    // the path again; throws tcArchiveError if the path no longer leads to
    // this reader's file.
    tcArchiveReader Reopen() const;

    // Reads directory record `index`; nothing checks how many records exist.
    tcDirectoryRecord ReadRecord(std::int32_t index);
    // Positions the stream at the entry's first compressed stream.
    void SeekToFirstStream(const tcDirectoryRecord& record);
    // Steps over the chunk header that follows a chunk's stream.
    void SkipChunkHeader();
    // Positions the stream at `offset`, with no end-of-file or error mark:
    // where a decoder of a chunk stream that was read elsewhere stopped, as
    // if this reader had read it cleanly.
    void ResumeAt(long offset);
    // Up to `size` bytes from `offset` into `bytes`, for a look at the data
    // out of turn; returns how many there were. No mark is left on the
    // stream: a short read only says less.
    std::size_t ReadAt(long offset, std::uint8_t* bytes, std::size_t size);
    // After the decoder read a chunk of `entry`: throws tcArchiveError, with
    // the system's reason, if a read failed, which the decoder cannot tell
    // from the end of the data.
    void CheckStream(const std::string& entry) const;

    std::FILE* Stream() const { return m_file.get(); }
    const std::string& Path() const { return m_path; }
    const std::optional<tcFileIdentity>& Identity() const { return m_identity; }
    // "archive '...' is damaged: ", how every cause of tcArchiveDamage
    // begins, so that it says what the fault is by itself.
    std::string DamagedArchive() const;
    const tcArchiveHeader& Header() const { return m_header; }
    long Position() const { return std::ftell(m_file.get()); }

private:
    void SeekTo(std::int32_t offset, const std::string& what);
    [[noreturn]] void Unreachable(std::int32_t offset, const std::string& what) const;
    template <std::size_t N> void ReadExactly(std::uint8_t (&bytes)[N], const std::string& what);

    std::string m_path;
    // The stream's buffer; declared first, so that it outlives the stream.
    std::unique_ptr<char[]> m_streamBuffer;
    tcFilePtr m_file;
    tcArchiveHeader m_header{};
    std::optional<tcFileIdentity> m_identity;
};
