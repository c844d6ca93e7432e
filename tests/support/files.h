#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "archive/archive_reader.h"

using tcBytes = std::vector<std::uint8_t>;

// A stream positioned at the start of `bytes`, backed by a temporary file so
// that it is a real C stream on every platform.
tcFilePtr StreamOf(const tcBytes& bytes);

// The parts one after another.
tcBytes Concat(std::initializer_list<tcBytes> parts);
// The first `size` bytes.
tcBytes Prefix(const tcBytes& bytes, std::size_t size);
// A 32-bit field of the archive's layout: little-endian, two's complement.
tcBytes Int32LE(std::int32_t value);

void WriteFile(const std::filesystem::path& path, const tcBytes& bytes);
tcBytes ReadFile(const std::filesystem::path& path);

// Bytes that a compressor cannot shrink much, from a fixed seed.
tcBytes NoiseBytes(std::size_t size, std::uint32_t seed);
// Bytes with long repeats, as game data has.
tcBytes PatternBytes(std::size_t size, std::uint32_t seed);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class tcTempDir {
public:
    tcTempDir();
    ~tcTempDir();
    tcTempDir(const tcTempDir&) = delete;
    tcTempDir& operator=(const tcTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
