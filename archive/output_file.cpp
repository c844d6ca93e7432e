#include "archive/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "archive/shown_text.h"
#include "archive/utf8_path.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Earlier versions kept every failed run's .part file, numbered after the
// ones before it from NAME.1.part up to this.
constexpr int MOST_PART_FILES = 100;

std::string PartPathFor(const std::string& path, int attempt) {
    return attempt == 0 ? path + ".part" : path + "." + std::to_string(attempt) + ".part";
}

// The .part files being written, for RemovePartFilesInProgress; two entries
// may be under way at once.
std::atomic<const char*> g_partsInProgress[2];

void Register(const std::string& partPath) {
    for (std::atomic<const char*>& slot : g_partsInProgress) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, partPath.c_str())) {
            return;
        }
    }
}

void Unregister(const std::string& partPath) {
    for (std::atomic<const char*>& slot : g_partsInProgress) {
        const char* mine = partPath.c_str();
        slot.compare_exchange_strong(mine, nullptr);
    }
}

// Whether anything has that name, be it a dangling link.
bool IsThere(const std::string& path) {
    std::error_code unknown;
    return fs::exists(fs::symlink_status(SystemPath(path), unknown));
}

// Removes `path` itself, a file or a link, never what a link leads to.
// Returns the system's reason, empty when it is gone or was never there.
std::string RemoveName(const std::string& path) {
    if (!IsThere(path)) {
        return {};
    }
    std::error_code error;
    fs::remove(SystemPath(path), error);
    return error ? error.message() : std::string();
}

// Creates `path` only if nothing has that name, not even a dangling link, so
// that no link can lead the bytes elsewhere. Returns null with errno set.
std::FILE* CreateExclusively(const std::string& path) {
#if defined(_WIN32)
    const int fd =
        _wopen(SystemPath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    const auto close = _close;
    const auto fdopen = _fdopen;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    const auto close = ::close;
    const auto fdopen = ::fdopen;
#endif
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// Puts `from` in the place of `to`, replacing a file or link there without
// following it. Returns the system's reason, empty on success.
std::string ReplaceWith(const std::string& to, const std::string& from) {
#if defined(_WIN32)
    if (MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return {};
    }
    return std::system_category().message(static_cast<int>(GetLastError()));
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return {};
    }
    return std::strerror(errno);
#endif
}

[[noreturn]] void Fail(const char* doing, const std::string& path, int error) {
    throw tcOutputError(std::string("cannot ") + doing + " " + Quoted(path) + ": " +
                        std::strerror(error));
}

// A folder under the final name would only be found out by the rename,
// after every byte was written.
void RefuseAFolder(const std::string& path) {
    std::error_code notThere;
    if (fs::is_directory(fs::symlink_status(SystemPath(path), notThere))) {
        throw tcOutputError("cannot create " + Quoted(path) + ": " + std::strerror(EISDIR));
    }
}

// Where the file system reports its free space; some, Emscripten's among
// them, report nothing useful, and then the writes find out.
void RefuseWithoutRoom(const std::string& path, std::uint64_t size) {
    std::error_code unknown;
    const fs::space_info space = fs::space(SystemPath(path).parent_path(), unknown);
    if (unknown || space.capacity == 0 || space.available == static_cast<std::uintmax_t>(-1)) {
        return;
    }
    if (space.available < size) {
        throw tcOutputError("no room for " + Quoted(path) + ": it needs " + std::to_string(size) +
                            " bytes and the file system has " + std::to_string(space.available) +
                            " bytes free");
    }
}

} // namespace

tcOutputFile::tcOutputFile(std::string path, std::uint64_t size)
    : m_path(std::move(path)), m_partPath(PartPathFor(m_path, 0)) {
    RefuseAFolder(m_path);
    RefuseAFolder(m_partPath);
    RefuseWithoutRoom(m_path, size);
    // An earlier run's is of no use once this one starts; the archive still
    // holds its bytes.
    if (const std::string refused = RemoveName(m_partPath); !refused.empty()) {
        throw tcOutputError("cannot remove the earlier " + Quoted(m_partPath) + ": " + refused);
    }
    m_file.reset(CreateExclusively(m_partPath));
    if (!m_file) {
        Fail("create", m_partPath, errno);
    }
    Register(m_partPath);
}

tcOutputFile::~tcOutputFile() {
    if (!m_bDone) {
        m_file.reset();
        RemoveName(m_partPath);
        Unregister(m_partPath);
    }
}

void tcOutputFile::Write(const std::uint8_t* bytes, std::size_t size) {
    if (size != 0 && std::fwrite(bytes, 1, size, m_file.get()) != size) {
        Fail("write", m_partPath, errno);
    }
    m_nWritten += size;
}

void tcOutputFile::Close() {
    const bool flushed = std::fflush(m_file.get()) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(m_file.release()) == 0;
    if (!flushed || !closed) {
        Fail("write", m_partPath, flushed ? errno : flushErrno);
    }
}

void tcOutputFile::Commit() {
    Close();
    if (const std::string refused = ReplaceWith(m_path, m_partPath); !refused.empty()) {
        throw tcOutputError("cannot put " + Quoted(m_partPath) + " in the place of " +
                            Quoted(m_path) + ": " + refused);
    }
    m_bDone = true;
    Unregister(m_partPath);
    // They end at the first number missing.
    for (int attempt = 1; attempt < MOST_PART_FILES && IsThere(PartPathFor(m_path, attempt));
         ++attempt) {
        RemoveName(PartPathFor(m_path, attempt));
    }
}

void tcOutputFile::Keep() {
    Close();
    m_bDone = true;
    Unregister(m_partPath);
}

void RemovePartFilesInProgress() noexcept {
    for (std::atomic<const char*>& slot : g_partsInProgress) {
        if (const char* path = slot.load()) {
#if defined(_WIN32)
            _wunlink(SystemPath(path).c_str());
#else
            ::unlink(path);
#endif
        }
    }
}
