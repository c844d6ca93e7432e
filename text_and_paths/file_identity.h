#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Which file a path or an open stream is, as the system tells files apart:
// device and inode, or on Windows the volume and the file index. Two names
// of one file, through a link or in another case, have one identity.
struct tcFileIdentity {
    std::uint64_t device;
    std::uint64_t file;

    bool operator==(const tcFileIdentity&) const = default;
};

// Nothing when the system cannot tell.
std::optional<tcFileIdentity> IdentityOf(std::FILE* file);
// Nothing when there is no such file.
enum class tcLinks { Follow, Stop };
std::optional<tcFileIdentity> IdentityOf(const std::string& path, tcLinks links = tcLinks::Follow);
