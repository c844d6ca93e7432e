#include "output/output_folder.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <system_error>
#include <vector>

#include "output/pending_names.h"
#include "text_and_paths/file_faults.h"
#include "text_and_paths/shown_text.h"
#include "text_and_paths/utf8_path.h"

namespace {

constexpr int NAME_ATTEMPTS = 16;

// The system's commonest reasons and the C runtime's words for them, so that
// a message reads the same as the runtime's own; the rest are given in the
// system's. The first of each errno value is the one it stands for.
struct tcReason {
    DWORD error;
    int errnoValue;
};
constexpr tcReason REASONS[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},  {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},   {ERROR_DIRECTORY, ENOTDIR},
};

std::string ReasonFor(DWORD error) {
    const auto known =
        std::find_if(std::begin(REASONS), std::end(REASONS),
                     [error](const tcReason& reason) { return reason.error == error; });
    return known != std::end(REASONS) ? std::strerror(known->errnoValue)
                                      : std::system_category().message(static_cast<int>(error));
}

// FaultInjected as the system's calls fail here: with the last error set.
bool Refused(tcFileOperation operation, std::string_view path) {
    if (!FaultInjected(operation, path)) {
        return false;
    }
    const int refusal = errno;
    const auto known =
        std::find_if(std::begin(REASONS), std::end(REASONS),
                     [refusal](const tcReason& reason) { return reason.errnoValue == refusal; });
    SetLastError(known != std::end(REASONS) ? known->error : ERROR_GEN_FAILURE);
    return true;
}

[[noreturn]] void Fail(const char* doing, const std::string& path, const std::string& reason) {
    throw tcOutputError(std::string("cannot ") + doing + " " + Quoted(path) + ": " + reason);
}

std::wstring SystemName(const std::string& path) {
    return SystemPath(path).wstring();
}

bool Dispose(HANDLE handle, bool whenClosed) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(whenClosed)};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Opens what `path` holds as itself, a link as the link, a folder too.
HANDLE OpenAsItself(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A file that another program has open, even only to look at it (another
// run, a virus scanner, Explorer's preview), cannot be replaced until it
// lets go, which is a matter of moments: the rename is tried again for up
// to about a second before its refusal counts.
bool RenameWhenFree(HANDLE handle, FILE_RENAME_INFO* rename, DWORD size) {
    constexpr int ATTEMPTS = 40;
    constexpr DWORD PAUSE_MS = 25;
    for (int attempt = 1;; ++attempt) {
        if (SetFileInformationByHandle(handle, FileRenameInfo, rename, size)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (attempt == ATTEMPTS ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            SetLastError(error);
            return false;
        }
        Sleep(PAUSE_MS);
    }
}

bool IsAFolderByAttributes(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

tcHeldName HeldBy(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return {tcHeldName::tcKind::Other, std::nullopt};
    }
    const bool folder = IsAFolderByAttributes(info.dwFileAttributes);
    return {folder ? tcHeldName::tcKind::Folder : tcHeldName::tcKind::File,
            tcFileIdentity{info.dwVolumeSerialNumber,
                           std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow}};
}

// HeldBy's answer to whether `handle` is a folder, without the identity
// that HeldBy also gives: under Wine that takes a query of the volume's
// serial number, about 0.6 ms.
bool IsAFolder(HANDLE handle) {
    FILE_BASIC_INFO info;
    return GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) &&
           IsAFolderByAttributes(info.FileAttributes);
}

// The file index alone, which the system answers without the volume, and
// under Wine at once.
std::optional<std::uint64_t> IndexOf(HANDLE handle) {
    IO_STATUS_BLOCK status;
    FILE_INTERNAL_INFORMATION info;
    if (NtQueryInformationFile(handle, &status, &info, sizeof info, FileInternalInformation) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.IndexNumber.QuadPart);
}

} // namespace

tcSignalsHeld::tcSignalsHeld() = default;
tcSignalsHeld::~tcSignalsHeld() = default;

void RemoveOwnName(const tcOwnName& name) noexcept {
    DeleteFileW(name.path);
}

tcOutputFolder::tcOutputFolder(std::string path) : m_path(std::move(path)), m_handle(nullptr) {
    // No FILE_SHARE_DELETE: nobody renames or removes the folder meanwhile.
    const HANDLE folder = CreateFileW(SystemName(m_path).c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        throw tcOutputError(ReasonFor(GetLastError()));
    }
    if (!IsAFolder(folder)) {
        CloseHandle(folder);
        throw tcOutputError(std::strerror(ENOTDIR));
    }
    m_handle = folder;
}

tcOutputFolder::~tcOutputFolder() {
    CloseHandle(static_cast<HANDLE>(m_handle));
}

// Another file index is another folder, told without asking for volumes;
// the same index may still be on another volume.
bool tcOutputFolder::IsAt(const std::string& path) const {
    const HANDLE there = CreateFileW(SystemName(path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (there == INVALID_HANDLE_VALUE) {
        return false;
    }
    const auto here = static_cast<HANDLE>(m_handle);
    const std::optional<std::uint64_t> index = IndexOf(there);
    const std::optional<std::uint64_t> ownIndex = IndexOf(here);
    bool same = !index || !ownIndex || index == ownIndex;
    if (same) {
        const std::optional<tcFileIdentity> identity = HeldBy(there).identity;
        same = identity && identity == HeldBy(here).identity;
    }
    CloseHandle(there);
    return same;
}

tcHeldName tcOutputFolder::Held(std::string_view name) const {
    const HANDLE handle = OpenAsItself(SystemName(PathOf(name)), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? tcHeldName{}
                   : tcHeldName{tcHeldName::tcKind::Other, std::nullopt};
    }
    const tcHeldName held = HeldBy(handle);
    CloseHandle(handle);
    return held;
}

std::optional<std::uint64_t> tcOutputFolder::FreeSpace() const {
    if (OutputSeams().freeSpace) {
        return OutputSeams().freeSpace;
    }
    ULARGE_INTEGER available;
    if (Refused(tcFileOperation::FreeSpace, m_path) ||
        !GetDiskFreeSpaceExW(SystemName(m_path).c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return available.QuadPart;
}

tcPendingFile tcOutputFolder::CreatePending(std::string_view name) const {
    const std::string path = PathOf(name);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string own = FreshOwnName(name);
        const std::wstring ownPath = SystemName(PathOf(own));
        const HANDLE handle = CreateFileW(ownPath.c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            Fail("create", path, ReasonFor(error));
        }
        tcPendingFile pending;
        pending.m_own.name = own;
        pending.m_own.path = ownPath;
        // Where the file system cannot remove it by itself, an interrupt does.
        pending.m_own.goesByItself = Dispose(handle, true);
        if (!pending.m_own.goesByItself && ownPath.size() < std::size(tcOwnName{}.path)) {
            tcOwnName slotName;
            std::wcsncpy(slotName.path, ownPath.c_str(), std::size(slotName.path) - 1);
            pending.m_own.slot = ClaimSlot(slotName);
            MarkSlot(pending.m_own.slot, true);
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(handle);
            Fail("create", path, std::strerror(errno));
        }
        pending.m_file.reset(_fdopen(fd, "wb"));
        if (!pending.m_file) {
            _close(fd);
            Fail("create", path, std::strerror(errno));
        }
        return pending;
    }
    Fail("create", path, std::strerror(EEXIST));
}

void tcOutputFolder::GiveName(tcPendingFile& file, std::string_view name) const {
    const std::string path = PathOf(name);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.m_file.get())));
    const std::wstring target = SystemName(path);
    // The structure ends in the name, of any length.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, target.c_str(), rename->FileNameLength);
    if ((file.m_own.goesByItself && !Dispose(handle, false)) ||
        Refused(tcFileOperation::Rename, path) ||
        !RenameWhenFree(handle, rename, static_cast<DWORD>(buffer.size()))) {
        const DWORD error = GetLastError();
        if (file.m_own.goesByItself) {
            Dispose(handle, true);
        }
        Fail("create", path, ReasonFor(error));
    }
    MarkSlot(file.m_own.slot, false);
    file.m_own = {};
}

std::string tcOutputFolder::Remove(std::string_view name, const tcHeldName& held) const {
    // Checked and removed through one handle, so that nothing can take the
    // name in between.
    const std::string path = PathOf(name);
    const HANDLE handle = OpenAsItself(SystemName(path), DELETE | FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ""
                                                                              : ReasonFor(error);
    }
    const tcHeldName now = HeldBy(handle);
    std::string refused;
    if (now.kind != tcHeldName::tcKind::File || now.identity != held.identity) {
        refused = "it is not the file that was there";
    } else if (Refused(tcFileOperation::Unlink, path) || !Dispose(handle, true)) {
        refused = ReasonFor(GetLastError());
    }
    CloseHandle(handle);
    return refused;
}

// Setting the file's allocation first (FileAllocationInfo) measured no
// faster under Wine, and nothing here measures Windows itself.
void tcPendingFile::ReserveRoom(std::uint64_t) noexcept {}

void tcPendingFile::ReturnRoom() noexcept {}

void tcPendingFile::Discard() noexcept {
    // Closing removes a file marked for it; one that could not be marked
    // is removed by name.
    m_file.reset();
    if (!m_own.name.empty() && !m_own.goesByItself) {
        BusySlot(m_own.slot);
        DeleteFileW(m_own.path.c_str());
        MarkSlot(m_own.slot, false);
    }
    m_own = {};
}
