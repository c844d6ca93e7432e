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
    // The stored name up to its NUL, or all 13 bytes of a field without one,
    // read as Windows-1252 (NameFromWindows1252).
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

// The game's tools wrote their names in Windows-1252, the code page the
// program's own version resource declares; read that way on every system,
// a name is the same file everywhere. Returns UTF-8, but for the five
// bytes that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D):
// each stays the byte it is, which is no UTF-8, so that Escaped shows it as
// \x81 and no plain file name holds it.
std::string NameFromWindows1252(std::string_view stored);

// A stored name, as NameFromWindows1252 reads it, may only name a file
// inside the output folder, and one that every system writes under that
// very name: not empty, no folder part, not "." or "..", none of the
// characters that Windows keeps out of file names (< > : " / \ | ? * and
// the controls below 0x20), no DEL, no byte that is not UTF-8 (the code
// page's undefined bytes), no trailing dot or space (Windows drops them),
// and not a Windows device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9,
// COM and LPT with a superscript 1, 2 or 3, CONIN$, CONOUT$), in any case
// and with any extension, and none that Windows' shell acts on
// (desktop.ini, autorun.inf, and names ending in .lnk, .url, .scf,
// .library-ms or .searchConnector-ms, in any case), since the files may
// reach Windows later. The rule is the same everywhere: these archives
// come from a Windows game.
bool IsPlainFileName(std::string_view name);

// Whether two names name the same file on a system that ignores case,
// folded in full: ß and SS are one name, as on ext4's casefold folders.
bool IsSameFileName(std::string_view a, std::string_view b);
