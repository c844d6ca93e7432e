/*
 * Turns an open stream or a path into a pair of numbers that can be compared to tell whether two
 * names reach one file. Both overloads end in one helper per platform, which builds the pair from
 * what the system reports; a failed query gives nothing.
 */
#include "text_and_paths/file_identity.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "text_and_paths/utf8_path.h"
#else
#include <sys/stat.h>
#endif

namespace {

#if defined(_WIN32)
std::optional<tcFileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    // A failed open arrives here as INVALID_HANDLE_VALUE, so callers need not test for it first.
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    // Widened before the shift, since 32 bits cannot be shifted by 32: high 1 and low 2 give
    // 0x100000002.
    return tcFileIdentity{info.dwVolumeSerialNumber,
                          std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}
#else
tcFileIdentity IdentityOfStat(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}
#endif

} // namespace

std::optional<tcFileIdentity> IdentityOf(std::FILE* file) {
#if defined(_WIN32)
    // The handle still belongs to the stream, so it is not closed here.
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
#else
    struct stat status;
    if (::fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return IdentityOfStat(status);
#endif
}

std::optional<tcFileIdentity> IdentityOf(const std::string& path, tcLinks links) {
#if defined(_WIN32)
    // Backup semantics: folders open too. A reparse point opened as itself
    // is the link, not what it leads to.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (links == tcLinks::Stop ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Access 0 asks for attributes only, and full sharing admits files that others hold open.
    const HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    const std::optional<tcFileIdentity> identity = IdentityOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return identity;
#else
    struct stat status;
    const int found =
        links == tcLinks::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (found != 0) {
        return std::nullopt;
    }
    return IdentityOfStat(status);
#endif
}
