#include "output/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/interrupt_cleanup.h"
#include "output/pending_names.h"
#include "text_and_paths/file_faults.h"
#include "text_and_paths/shown_text.h"

namespace {

// How often a fresh own name is drawn again when one is taken.
constexpr int NAME_ATTEMPTS = 16;

[[noreturn]] void Fail(const char* doing, const std::string& path, int error) {
    throw tcOutputError(std::string("cannot ") + doing + " " + Quoted(path) + ": " +
                        std::strerror(error));
}

// The mode a file created the usual way gets: 0666 less the umask. Files
// made without a name, or under a name of their own, start as 0600.
mode_t UsualMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Whether a file without a name can be given one here: through the
// descriptor's entry in /proc, which a container may lack.
bool CanNameNamelessFiles(int folderFd) {
#if defined(__EMSCRIPTEN__) || !defined(O_TMPFILE)
    (void)folderFd;
    return false;
#else
    const std::string entry = "/proc/self/fd/" + std::to_string(folderFd);
    return !OutputSeams().noNamelessFiles && ::access(entry.c_str(), F_OK) == 0;
#endif
}

std::FILE* StreamOf(int fd) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

tcOwnName OwnNameIn(int folderFd, const std::string& name) {
    tcOwnName own;
    own.folderFd = folderFd;
    std::strncpy(own.name, name.c_str(), sizeof own.name - 1);
    return own;
}

// A file without a name in the folder, or -1 where the file system makes
// none; then the file is made by name.
int OpenNameless(int folderFd) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    return ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, UsualMode());
#else
    (void)folderFd;
    return -1;
#endif
}

struct tcTakenName {
    std::string name;
    int slot;
};

// Makes a file of this run's under a fresh name of its own with `make`,
// which returns 0 or the system's reason, drawing the name again while one
// is taken. The slot tells an interrupt of the name before it exists, and
// the signals are held back until the two agree.
template <typename Make>
tcTakenName TakeOwnName(int folderFd, std::string_view name, const std::string& path, Make make) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string own = FreshOwnName(name);
        const tcSignalsHeld held;
        const int slot = ClaimSlot(OwnNameIn(folderFd, own));
        if (slot == SLOTS_CLOSED) {
            Fail("create", path, EINTR);
        }
        const int error = make(own);
        MarkSlot(slot, error == 0);
        if (error == 0) {
            return {own, slot};
        }
        if (error != EEXIST) {
            Fail("create", path, error);
        }
    }
    Fail("create", path, EEXIST);
}

} // namespace

tcSignalsHeld::tcSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : TERMINATING_SIGNALS) {
        sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &m_saved);
}

tcSignalsHeld::~tcSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}

void RemoveOwnName(const tcOwnName& name) noexcept {
    ::unlinkat(name.folderFd, name.name, 0);
}

tcOutputFolder::tcOutputFolder(std::string path)
    : m_path(std::move(path)), m_fd(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd < 0) {
        throw tcOutputError(std::strerror(errno));
    }
    m_bNameless = CanNameNamelessFiles(m_fd);
}

tcOutputFolder::~tcOutputFolder() {
    ::close(m_fd);
}

tcHeldName tcOutputFolder::Held(std::string_view name) const {
    struct stat status;
    if (::fstatat(m_fd, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    const tcHeldName::tcKind kind = S_ISDIR(status.st_mode) ? tcHeldName::tcKind::Folder
                                    : S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)
                                        ? tcHeldName::tcKind::File
                                        : tcHeldName::tcKind::Other;
    return {kind, tcFileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                 static_cast<std::uint64_t>(status.st_ino)}};
}

bool tcOutputFolder::IsAt(const std::string& path) const {
    struct stat there;
    struct stat here;
    return ::stat(path.c_str(), &there) == 0 && ::fstat(m_fd, &here) == 0 &&
           there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

std::optional<std::uint64_t> tcOutputFolder::FreeSpace() const {
    if (OutputSeams().freeSpace) {
        return OutputSeams().freeSpace;
    }
#if defined(__EMSCRIPTEN__)
    return std::nullopt; // made-up figures
#else
    struct statvfs space;
    if (FaultInjected(tcFileOperation::FreeSpace, m_path) || ::fstatvfs(m_fd, &space) != 0 ||
        space.f_blocks == 0) {
        return std::nullopt;
    }
    return std::uint64_t{space.f_bavail} * space.f_frsize;
#endif
}

tcPendingFile tcOutputFolder::CreatePending(std::string_view name) const {
    const std::string path = PathOf(name);
    tcPendingFile pending;
    pending.m_own.folderFd = m_fd;
    int fd = m_bNameless ? OpenNameless(m_fd) : -1;
    if (fd < 0) {
        const tcTakenName taken =
            TakeOwnName(m_fd, name, path, [&fd, this](const std::string& own) {
                fd = ::openat(m_fd, own.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                return fd >= 0 ? 0 : errno;
            });
        pending.m_own.name = taken.name;
        pending.m_own.slot = taken.slot;
    }
    pending.m_file.reset(StreamOf(fd));
    if (!pending.m_file) {
        Fail("create", path, errno);
    }
    return pending;
}

void tcOutputFolder::GiveName(tcPendingFile& file, std::string_view name) const {
    const std::string path = PathOf(name);
    const std::string target(name);
    const int fd = fileno(file.m_file.get());
    if (::fchmod(fd, UsualMode()) != 0) {
        Fail("create", path, errno);
    }
    if (file.m_own.name.empty()) {
        // Linked under a fresh name of its own first: linkat will not
        // replace a name, and rename will.
        const std::string entry = "/proc/self/fd/" + std::to_string(fd);
        const tcTakenName taken = TakeOwnName(m_fd, name, path, [&](const std::string& own) {
            return ::linkat(AT_FDCWD, entry.c_str(), m_fd, own.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        });
        file.m_own.name = taken.name;
        file.m_own.slot = taken.slot;
    }
    const tcSignalsHeld held;
    BusySlot(file.m_own.slot);
    const bool renamed = !FaultInjected(tcFileOperation::Rename, path) &&
                         ::renameat(m_fd, file.m_own.name.c_str(), m_fd, target.c_str()) == 0;
    const int error = errno;
    MarkSlot(file.m_own.slot, !renamed);
    if (!renamed) {
        Fail("create", path, error);
    }
    file.m_own.slot = -1;
    file.m_own.name.clear();
}

// unlinkat takes whatever the name holds when it runs, and another run may
// have put its file there since the check: the file is first moved aside
// under a fresh name of this run's own, checked again there, and put back
// if it is not the one that was there.
std::string tcOutputFolder::Remove(std::string_view name, const tcHeldName& held) const {
    const auto isHeld = [&held](const tcHeldName& now) {
        return now.kind == tcHeldName::tcKind::File && now.identity == held.identity;
    };
    const tcHeldName now = Held(name);
    if (!now.IsThere()) {
        return {};
    }
    if (!isHeld(now)) {
        return "it is not the file that was there";
    }
    const std::string target(name);
    const std::string own = FreshOwnName(name);
    const tcSignalsHeld signalsHeld;
    // Busy throughout: an interrupt waits, and finds nothing of it after.
    const int slot = ClaimSlot(OwnNameIn(m_fd, own));
    if (slot == SLOTS_CLOSED) {
        return std::strerror(EINTR);
    }
    std::string refused;
    if (::renameat(m_fd, target.c_str(), m_fd, own.c_str()) != 0) {
        refused = errno == ENOENT ? "" : std::strerror(errno);
    } else if (isHeld(Held(own))) {
        if (FaultInjected(tcFileOperation::Unlink, PathOf(name)) ||
            ::unlinkat(m_fd, own.c_str(), 0) != 0) {
            refused = std::strerror(errno);
            ::renameat(m_fd, own.c_str(), m_fd, target.c_str());
        }
    } else {
        // Unless a newer file has taken the name meanwhile, which would have
        // replaced it; a link never replaces, and where the file system has
        // none, a rename does.
        if (::linkat(m_fd, own.c_str(), m_fd, target.c_str(), 0) == 0 || errno == EEXIST) {
            ::unlinkat(m_fd, own.c_str(), 0);
        } else {
            ::renameat(m_fd, own.c_str(), m_fd, target.c_str());
        }
        refused = "it is not the file that was there";
    }
    MarkSlot(slot, false);
    return refused;
}

void tcPendingFile::ReserveRoom(std::uint64_t size) noexcept {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Not posix_fallocate, which sets the size: a file kept after damage
    // would then end in zeros.
    if (size > 0) {
        ::fallocate(fileno(m_file.get()), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    }
#else
    (void)size;
#endif
}

// A file cut to its own size drops the blocks reserved past it. Where the
// cut fails, they stay with the file: space, not bytes of it.
void tcPendingFile::ReturnRoom() noexcept {
    if (::ftruncate(fileno(m_file.get()), static_cast<off_t>(m_nWritten)) != 0) {
        return;
    }
}

void tcPendingFile::Discard() noexcept {
    m_file.reset();
    if (!m_own.name.empty()) {
        const tcSignalsHeld held;
        BusySlot(m_own.slot);
        ::unlinkat(m_own.folderFd, m_own.name.c_str(), 0);
        MarkSlot(m_own.slot, false);
        m_own.name.clear();
        m_own.slot = -1;
    }
}
