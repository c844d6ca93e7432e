/*
 * Builds whole archives in memory, from the inside out. Content is cut into chunks, each
 * compressed as an independent stream and put behind a chunk header; the joined chunks become an
 * entry's data. BuildArchive then lays out header, directory and data, working out each offset
 * from the sizes of the entries before it. Nothing is kept between calls.
 */
#include "tools/implode/archive_builder.h"

#include <algorithm>

#include "tools/implode/compressor.h"

namespace {

// Little-endian. The shifts work on the unsigned copy, so negative values come out as two's
// complement.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

constexpr std::size_t HEADER_SIZE = 8;
// The sum of what EncodeRecord writes: 4 + 4 + 13 + 4. BuildArchive computes offsets from it, so
// the two must change together.
constexpr std::size_t RECORD_SIZE = 25;

} // namespace

std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> chunk;
    chunk.reserve(BUILDER_CHUNK_HEADER_SIZE + stream.size());
    for (std::size_t i = 0; i < BUILDER_CHUNK_HEADER_SIZE; ++i) {
        chunk.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    chunk.insert(chunk.end(), stream.begin(), stream.end());
    return chunk;
}

std::vector<std::uint8_t> ImplodeEntry(const std::vector<std::uint8_t>& content,
                                       std::uint8_t dictionaryBits, tcPacker packer) {
    std::vector<std::uint8_t> data;
    for (std::size_t start = 0; start < content.size(); start += BUILDER_CHUNK_SIZE) {
        const std::size_t size = std::min(BUILDER_CHUNK_SIZE, content.size() - start);
        // Only a chunk below the full size gets an end code. Content of 0x100001 bytes gives a
        // full chunk without one and a 1-byte chunk with one.
        const bool full = size == BUILDER_CHUNK_SIZE;
        const auto chunk =
            Chunk(ImplodeStream(content.data() + start, size, dictionaryBits, !full, packer));
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return data;
}

tcEntrySpec ImplodedEntry(std::string fileName, const std::vector<std::uint8_t>& content,
                          std::uint8_t dictionaryBits, tcPacker packer) {
    return {std::move(fileName), static_cast<std::int32_t>(content.size()),
            ImplodeEntry(content, dictionaryBits, packer)};
}

std::vector<std::uint8_t> EncodeRecord(std::int32_t unpackedSize, const std::string& fileName,
                                       std::int32_t dataOffset) {
    std::vector<std::uint8_t> record;
    PutInt32(record, unpackedSize);
    PutInt32(record, 0x5A5A5A5A);
    for (std::size_t i = 0; i < 13; ++i) {
        record.push_back(i < fileName.size() ? static_cast<std::uint8_t>(fileName[i]) : 0);
    }
    PutInt32(record, dataOffset);
    return record;
}

std::vector<std::uint8_t> BuildArchive(const std::vector<tcEntrySpec>& entries) {
    std::vector<std::uint8_t> archive;
    PutInt32(archive, static_cast<std::int32_t>(HEADER_SIZE));
    PutInt32(archive, static_cast<std::int32_t>(entries.size()));
    // Data begins behind the complete directory: with two entries at 8 + 2 * 25 = 58.
    std::size_t dataOffset = HEADER_SIZE + RECORD_SIZE * entries.size();
    for (const tcEntrySpec& entry : entries) {
        const auto record =
            EncodeRecord(entry.unpackedSize, entry.fileName, static_cast<std::int32_t>(dataOffset));
        archive.insert(archive.end(), record.begin(), record.end());
        dataOffset += entry.data.size();
    }
    // Must visit the entries in the same order as the loop above, or the recorded offsets would
    // point at the wrong data.
    for (const tcEntrySpec& entry : entries) {
        archive.insert(archive.end(), entry.data.begin(), entry.data.end());
    }
    return archive;
}
