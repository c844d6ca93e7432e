/*
 * Reads a PACKED.DAT through one buffered stream, opened once and checked to be a regular file.
 * The constructor decodes the header, which ReadRecord needs to find a directory record;
 * SeekToFirstStream then puts the stream at an entry's data for a decoder that reads from Stream()
 * itself. The methods share one file position, so a seek in one moves where the next read begins,
 * and a user that needs its own position takes a second reader from Reopen. ReadExactly and SeekTo
 * turn failures into exceptions, and ReadExactly tells a system error from damaged content.
 */
#include "archive/archive_reader.h"

#include <cerrno>
#include <cstring>

#include "text_and_paths/file_faults.h"
#include "text_and_paths/shown_text.h"
#include "text_and_paths/utf8_path.h"

#if defined(_WIN32)
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t ARCHIVE_STREAM_BUFFER = 64 * 1024;

[[noreturn]] void CannotOpen(const std::string& path, const char* why) {
    throw tcArchiveError("cannot open archive " + Quoted(path) + ": " + why);
}

// Only a regular file can be the archive. A FIFO would wait for a writer
// when opened, so it is opened without waiting, and then told apart.
tcFilePtr OpenForReading(const std::string& path) {
#if defined(_WIN32)
    tcFilePtr file(FaultInjected(tcFileOperation::Open, path)
                       ? nullptr
                       : _wfopen(SystemPath(path).c_str(), L"rb"));
    if (!file) {
        CannotOpen(path, std::strerror(errno));
    }
    struct _stat64 status;
    if (_fstat64(_fileno(file.get()), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        CannotOpen(path, (status.st_mode & _S_IFMT) == _S_IFDIR ? "it is a folder"
                                                                : "it is not a regular file");
    }
    return file;
#else
    // O_NONBLOCK makes opening a FIFO for reading return at once even without a writer. It is
    // cleared again once fstat has shown a regular file.
    const int fd = FaultInjected(tcFileOperation::Open, path)
                       ? -1
                       : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        CannotOpen(path, std::strerror(errno));
    }
    struct stat status;
    // The descriptor is examined, not the path, so the answer is about the very file that was
    // opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        CannotOpen(path, S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and closes it; on failure it is still ours to
    // close.
    tcFilePtr file(::fdopen(fd, "rb"));
    if (!file) {
        // Saved first, since close may set errno itself.
        const int error = errno;
        ::close(fd);
        CannotOpen(path, std::strerror(error));
    }
    return file;
#endif
}

} // namespace

tcArchiveReader::tcArchiveReader(const std::string& path)
    : tcArchiveReader(path, OpenForReading(path)) {}

// Members are initialised in the order of their declaration, so m_file already holds the stream
// when IdentityOf asks for it.
tcArchiveReader::tcArchiveReader(const std::string& path, tcFilePtr file)
    : m_path(path), m_streamBuffer(std::make_unique<char[]>(ARCHIVE_STREAM_BUFFER)),
      m_file(std::move(file)), m_identity(IdentityOf(m_file.get())) {
    // The decoder reads ahead from the stream a few KiB at a time and steps
    // back after each chunk; a buffer larger than the default keeps those
    // steps within it, so that the file is read far fewer times.
    std::setvbuf(m_file.get(), m_streamBuffer.get(), _IOFBF, ARCHIVE_STREAM_BUFFER);
    // The header is read from where the stream stands, without a seek, so a stream handed in must
    // be at the archive's start.
    std::uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ReadExactly(bytes, "archive header");
    m_header = DecodeArchiveHeader(bytes);
}

tcArchiveReader tcArchiveReader::Reopen() const {
    // This opens whatever file now has the name and reads its header, so a replacement that cannot
    // be opened or is too short throws from here, before the identities are compared.
    tcArchiveReader again(m_path);
    if (again.m_identity != m_identity) {
        throw tcArchiveError("cannot read archive " + Quoted(m_path) +
                             " again: another file has taken its name");
    }
    return again;
}

tcDirectoryRecord tcArchiveReader::ReadRecord(std::int32_t index) {
    // One description serves both failures: the seek's "directory record 3 lies at offset ..." and
    // the read's "directory record 3 at offset ... is truncated".
    const std::string what = "directory record " + std::to_string(index);
    SeekTo(DirectoryRecordOffset(m_header, index), what);
    std::uint8_t bytes[DIRECTORY_RECORD_SIZE];
    ReadExactly(bytes, what);
    return DecodeDirectoryRecord(bytes);
}

void tcArchiveReader::SeekToFirstStream(const tcDirectoryRecord& record) {
    const std::string what = "the data of '" + record.fileName + "'";
    // Tested before FirstStreamOffset works from it, so that the message shows the offset as the
    // record stores it.
    if (record.dataOffset < 0) {
        Unreachable(record.dataOffset, what);
    }
    SeekTo(FirstStreamOffset(record), what);
}

void tcArchiveReader::SkipChunkHeader() {
    // A seek past the end is harmless: the next chunk then finds no stream
    // header, which the decoder reports.
    std::fseek(m_file.get(), CHUNK_HEADER_SIZE, SEEK_CUR);
}

void tcArchiveReader::ResumeAt(long offset) {
    // A seek by itself clears the end-of-file mark but not the error mark, which CheckStream would
    // later report as a failed read.
    std::clearerr(m_file.get());
    std::fseek(m_file.get(), offset, SEEK_SET);
}

// The position is not put back: the stream stays where this read ended, so whoever decodes next
// must seek first, as ResumeAt does. A failed seek counts as 0 bytes.
std::size_t tcArchiveReader::ReadAt(long offset, std::uint8_t* bytes, std::size_t size) {
    std::size_t got = 0;
    if (std::fseek(m_file.get(), offset, SEEK_SET) == 0) {
        got = std::fread(bytes, 1, size, m_file.get());
    }
    std::clearerr(m_file.get());
    return got;
}

std::string tcArchiveReader::DamagedArchive() const {
    return "archive " + Quoted(m_path) + " is damaged: ";
}

void tcArchiveReader::CheckStream(const std::string& entry) const {
    // Only the error mark counts; reaching the end of the file passes, and is the decoder's to
    // judge.
    if (std::ferror(m_file.get())) {
        // EIO stands in where errno holds no cause, so that the message does not give success as
        // its reason.
        const int error = errno != 0 ? errno : EIO;
        throw tcArchiveError("cannot read archive " + Quoted(m_path) + " at '" + entry +
                             "': " + std::strerror(error));
    }
}

void tcArchiveReader::SeekTo(std::int32_t offset, const std::string& what) {
    // A seek beyond the end of a regular file succeeds, so an offset that is too large passes here
    // and shows up at the next read as 0 bytes there.
    if (offset < 0 || std::fseek(m_file.get(), offset, SEEK_SET) != 0) {
        Unreachable(offset, what);
    }
}

void tcArchiveReader::Unreachable(std::int32_t offset, const std::string& what) const {
    throw tcArchiveDamage(DamagedArchive() + what + " lies at offset " + std::to_string(offset) +
                          ", which cannot be reached");
}

// N comes from the array itself, so the count asked for and the buffer's size cannot differ.
template <std::size_t N>
void tcArchiveReader::ReadExactly(std::uint8_t (&bytes)[N], const std::string& what) {
    // Taken before the read moves the position, so that a message names where the bytes should
    // have begun.
    const long at = Position();
    const bool refused = FaultInjected(tcFileOperation::Read, m_path);
    const std::size_t got = refused ? 0 : std::fread(bytes, 1, N, m_file.get());
    // Kept at once, before the calls that build the message can change errno.
    const int readError = errno;
    if (got == N) {
        return;
    }
    const std::string where = what + " at offset " + std::to_string(at) + " ";
    // The error mark blames the system; a short read without it blames the archive. A file of 5
    // bytes gives "archive header at offset 0 is truncated: only 5 of 8 bytes are there".
    if (refused || std::ferror(m_file.get())) {
        throw tcArchiveError("archive " + Quoted(m_path) + ": " + where +
                             "cannot be read: " + std::strerror(readError));
    }
    throw tcArchiveDamage(DamagedArchive() + where + "is truncated: only " + std::to_string(got) +
                          " of " + std::to_string(N) + " bytes are there");
}
