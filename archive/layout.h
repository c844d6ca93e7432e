#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The layout of PACKED.DAT: an 8-byte header, a directory of 25-byte records,
// and per entry a run of chunks, each a 36-byte chunk header and one implode
// stream. Integers are little-endian signed 32-bit; offsets are absolute.

inline constexpr std::size_t ARCHIVE_HEADER_SIZE = 8;
inline constexpr std::size_t DIRECTORY_RECORD_SIZE = 25;
inline constexpr long CHUNK_HEADER_SIZE = 36;
// The most one chunk expands to; also the size of the extractor's buffer.
inline constexpr std::uint32_t CHUNK_OUTPUT_LIMIT = 0x100000;
inline constexpr std::size_t FILE_NAME_FIELD_SIZE = 13;

struct tcArchiveHeader {
    std::int32_t directoryOffset; // file offset of directory record 0
};

struct tcDirectoryRecord {
    std::int32_t unpackedSize; // what the entry expands to; compared signed
    // The stored name up to its NUL, or all 13 bytes of a field without one.
    std::string fileName;
    std::int32_t dataOffset; // file offset of the entry's first chunk header
};

std::int32_t ReadInt32LE(const std::uint8_t* bytes);

tcArchiveHeader DecodeArchiveHeader(const std::uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]);
tcDirectoryRecord DecodeDirectoryRecord(const std::uint8_t (&bytes)[DIRECTORY_RECORD_SIZE]);

// Directory record `index` lies 25 * index bytes after record 0, in 32-bit
// arithmetic as the game's tools compute it.
std::int32_t DirectoryRecordOffset(const tcArchiveHeader& header, std::int32_t index);

// The first compressed stream of an entry, just past its first chunk header,
// again in 32-bit arithmetic.
std::int32_t FirstStreamOffset(const tcDirectoryRecord& record);

// A stored name may only name a file inside the output folder, and one
// that every system writes under that very name: not empty, no folder part
// (\ / :), not "." or "..", no control byte (below 0x20, or 0x7F), no
// trailing dot or space (Windows drops them), and not a Windows device name
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$), in any case
// and with any extension. The rule is the same everywhere: these archives
// come from a Windows game.
bool IsPlainFileName(std::string_view name);

// Whether two stored names name the same file on a system that ignores case.
bool IsSameFileName(std::string_view a, std::string_view b);
