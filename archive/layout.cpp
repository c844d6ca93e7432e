#include "archive/layout.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t HEADER_DIRECTORY_OFFSET = 0;
constexpr std::size_t RECORD_UNPACKED_SIZE = 0;
constexpr std::size_t RECORD_FILE_NAME = 8;
constexpr std::size_t RECORD_DATA_OFFSET = 21;

std::int32_t Wrap32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Windows opens the device for these whatever follows the first dot, and
// after dropping the spaces before it.
bool IsDeviceName(std::string_view name) {
    static constexpr std::array<std::string_view, 24> DEVICES = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",   "COM4",
        "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
        "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
    std::string_view stem = name.substr(0, name.find('.'));
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    return std::any_of(DEVICES.begin(), DEVICES.end(),
                       [stem](std::string_view device) { return IsSameFileName(stem, device); });
}

} // namespace

std::int32_t ReadInt32LE(const std::uint8_t* bytes) {
    return Wrap32(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                  static_cast<std::uint32_t>(bytes[2]) << 16 |
                  static_cast<std::uint32_t>(bytes[3]) << 24);
}

tcArchiveHeader DecodeArchiveHeader(const std::uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]) {
    return {ReadInt32LE(bytes + HEADER_DIRECTORY_OFFSET)};
}

tcDirectoryRecord DecodeDirectoryRecord(const std::uint8_t (&bytes)[DIRECTORY_RECORD_SIZE]) {
    const std::uint8_t* name = bytes + RECORD_FILE_NAME;
    const std::uint8_t* nameEnd = std::find(name, name + FILE_NAME_FIELD_SIZE, 0);
    return {ReadInt32LE(bytes + RECORD_UNPACKED_SIZE), std::string(name, nameEnd),
            ReadInt32LE(bytes + RECORD_DATA_OFFSET)};
}

std::int32_t DirectoryRecordOffset(const tcArchiveHeader& header, std::int32_t index) {
    return Wrap32(static_cast<std::uint32_t>(header.directoryOffset) +
                  static_cast<std::uint32_t>(DIRECTORY_RECORD_SIZE) *
                      static_cast<std::uint32_t>(index));
}

std::int32_t FirstStreamOffset(const tcDirectoryRecord& record) {
    return Wrap32(static_cast<std::uint32_t>(record.dataOffset) +
                  static_cast<std::uint32_t>(CHUNK_HEADER_SIZE));
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') {
        return false;
    }
    if (name.find_first_of("\\/:") != std::string_view::npos ||
        std::any_of(name.begin(), name.end(), IsControlByte)) {
        return false;
    }
    return !IsDeviceName(name);
}

bool IsSameFileName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}
