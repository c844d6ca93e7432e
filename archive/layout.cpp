#include "archive/layout.h"

#include <algorithm>

namespace {

constexpr std::size_t HEADER_DIRECTORY_OFFSET = 0;
constexpr std::size_t RECORD_UNPACKED_SIZE = 0;
constexpr std::size_t RECORD_FILE_NAME = 8;
constexpr std::size_t RECORD_DATA_OFFSET = 21;

std::int32_t Wrap32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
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

bool IsPlainFileName(const std::string& name) {
    if (name == "." || name == "..") {
        return false;
    }
    return name.find_first_of("\\/:") == std::string::npos;
}
