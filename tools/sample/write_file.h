#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Writes `bytes` as the whole of `path`, for the developer programs that make
// archives and their expected files; throws std::runtime_error naming the
// file when it cannot be written.
void WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
