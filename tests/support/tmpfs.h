#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A small tmpfs mounted over an empty folder for the life of the object, for
// the faults that only a file system of its own can give a root user: no
// room, a read-only folder. POSIX (Linux) only.
class tcTmpfs {
public:
    // Mounts, or returns the reason it cannot: tests run unprivileged or in
    // containers without the capability.
    static std::optional<std::string> Mount(const std::filesystem::path& folder, std::size_t bytes,
                                            std::optional<tcTmpfs>& mounted);
    explicit tcTmpfs(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~tcTmpfs();
    tcTmpfs(const tcTmpfs&) = delete;
    tcTmpfs& operator=(const tcTmpfs&) = delete;

    bool RemountReadOnly() const;

private:
    std::filesystem::path m_folder;
};
