#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/implode/compressor.h"

// Builders of PACKED.DAT archives for tests, benchmarks and the sample.

inline constexpr std::size_t BUILDER_CHUNK_SIZE = 0x100000;
inline constexpr std::size_t BUILDER_CHUNK_HEADER_SIZE = 36;

// Splits `content` into chunks of at most 1,048,576 bytes and compresses
// each behind a 36-byte chunk header. A chunk of exactly that size carries no
// end-of-stream code. Empty content gives no chunk at all.
std::vector<std::uint8_t> ImplodeEntry(const std::vector<std::uint8_t>& content,
                                       std::uint8_t dictionaryBits,
                                       tcPacker packer = tcPacker::Greedy);

// One chunk: a 36-byte header (filled with a pattern the extractor must skip)
// followed by `stream`.
std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& stream);

struct tcEntrySpec {
    // Up to 13 bytes go into the record's name field, NUL-padded; a name of
    // exactly 13 bytes leaves the field without a NUL.
    std::string fileName;
    std::int32_t unpackedSize = 0;
    std::vector<std::uint8_t> data; // the entry's chunks, as stored
};

// An entry whose unpackedSize is the size of `content`.
tcEntrySpec ImplodedEntry(std::string fileName, const std::vector<std::uint8_t>& content,
                          std::uint8_t dictionaryBits = 6, tcPacker packer = tcPacker::Greedy);

// The 25-byte directory record, little-endian.
std::vector<std::uint8_t> EncodeRecord(std::int32_t unpackedSize, const std::string& fileName,
                                       std::int32_t dataOffset);

// An 8-byte header, the directory of all entries right after it, then each
// entry's data in order. Offsets are filled in.
std::vector<std::uint8_t> BuildArchive(const std::vector<tcEntrySpec>& entries);
