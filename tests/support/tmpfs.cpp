/*
 * Mounts a size-limited tmpfs over a folder and detaches it when the object goes.
 */
#include "tests/support/tmpfs.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> tcTmpfs::Mount(const std::filesystem::path& folder, std::size_t bytes,
                                          std::optional<tcTmpfs>& mounted) {
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return "cannot mount a tmpfs on " + folder.string() + ": " + std::strerror(errno);
    }
    // The object is made only once the mount has succeeded, so a failed mount leaves nothing to
    // detach.
    mounted.emplace(folder);
    return std::nullopt;
}

tcTmpfs::~tcTmpfs() {
    ::umount2(m_folder.c_str(), MNT_DETACH);
}

// A remount ignores source and type, hence the nulls.
bool tcTmpfs::RemountReadOnly() const {
    return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
