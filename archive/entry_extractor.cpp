#include "archive/entry_extractor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <system_error>

#include "archive/archive_reader.h"
#include "archive/output_file.h"
#include "archive/utf8_path.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"

namespace {

#if defined(_WIN32)
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

using tcChunkWriter = std::function<void(const std::uint8_t*, std::size_t)>;

struct tcOpenedEntry {
    tcArchiveReader archive;
    tcDirectoryRecord record;
};

void RefuseTheName(const tcArchiveReader& archive, std::int32_t index,
                   const tcDirectoryRecord& record, const std::string& why) {
    throw tcArchiveDamage("archive '" + archive.Path() + "': entry " + std::to_string(index) +
                          " is stored as '" + record.fileName +
                          "', which is not a plain file name" + why);
}

// Opens the archive and reads the entry's record, so that every fault of
// the archive itself shows before any output file exists. A later entry
// stored under the first one's name would replace its file.
tcOpenedEntry OpenEntry(const std::string& sourcePath, std::int32_t index) {
    tcOpenedEntry entry{tcArchiveReader(sourcePath), {}};
    entry.record = entry.archive.ReadRecord(index);
    CheckStoredName(entry.archive, index, entry.record);
    entry.archive.SeekToFirstStream(entry.record);
    return entry;
}

// An entry stored under the archive's own name, extracted into the
// archive's folder, would replace the archive. A link of that name is
// replaced, not followed, and does no harm.
void RefuseTheArchiveItself(const std::string& outputPath, const std::string& sourcePath) {
    namespace fs = std::filesystem;
    const fs::path output = PathFromUtf8(outputPath);
    std::error_code notThere;
    if (!fs::is_symlink(fs::symlink_status(output, notThere)) &&
        fs::equivalent(output, PathFromUtf8(sourcePath), notThere)) {
        throw tcOutputError("cannot create '" + outputPath + "': it is the archive being read");
    }
}

std::unique_ptr<std::uint8_t[]> AllocateChunkBuffer() {
    return std::make_unique_for_overwrite<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
}

// The chunk loop: a fresh bit reader and decoder per chunk, until the bytes
// produced reach the record's unpackedSize. Every byte a chunk expands to is
// kept, also past unpackedSize.
tcExtractResult ExpandChunks(tcOpenedEntry& entry, std::uint8_t* buffer, IExtractHost& host,
                             const tcChunkWriter& write) {
    host.ShowFileName(entry.record.fileName);
    host.SetProgressRange(entry.record.unpackedSize);
    std::int64_t total = 0;
    for (int chunk = 1; total < entry.record.unpackedSize; ++chunk) {
        const long streamOffset = entry.archive.Position();
        const auto damaged = [&](const std::string& why) {
            return tcExtractResult{tcExtractStatus::Damaged,
                                   "archive '" + entry.archive.Path() + "': '" +
                                       entry.record.fileName + "', chunk " + std::to_string(chunk) +
                                       " at offset " + std::to_string(streamOffset) + ": " + why};
        };
        std::uint32_t count = 0;
        try {
            tcBitstream bits(entry.archive.Stream(), host.DecoderLog());
            tcDecompressor decoder(bits, host.DecoderLog());
            decoder.Expand(buffer, count, CHUNK_OUTPUT_LIMIT);
        } catch (const tcDecodeError& error) {
            return damaged(error.what());
        }
        // A stream ends on its end-of-stream code or at the limit, neither of
        // which reads past it; running into the end of the archive instead
        // means the stream was cut, and its last literal may have lost bits.
        const bool cut = std::feof(entry.archive.Stream()) != 0;
        // The decoder stopped just past the last byte it used: the next
        // chunk header starts there.
        entry.archive.SkipChunkHeader();
        write(buffer, count);
        total += count;
        host.SetProgressPos(total);
        // Short of unpackedSize, the next chunk finds no stream header and
        // the decoder reports that; having reached it, the cut would pass
        // for a complete entry.
        if (cut && total >= entry.record.unpackedSize) {
            return damaged("the archive ends inside this chunk's stream");
        }
    }
    return {};
}

template <typename Body> tcExtractResult Guarded(Body body) {
    try {
        return body();
    } catch (const tcArchiveDamage& error) {
        return {tcExtractStatus::Damaged, error.what()};
    } catch (const tcArchiveError& error) {
        return {tcExtractStatus::Failed, error.what()};
    } catch (const tcOutputError& error) {
        return {tcExtractStatus::Failed, error.what()};
    } catch (const std::bad_alloc&) {
        return {tcExtractStatus::Failed, "not enough memory for the output buffer"};
    } catch (const std::system_error& error) {
        // A path the system cannot take, such as a stored name that is not
        // UTF-8 on Windows.
        return {tcExtractStatus::Failed, error.what()};
    }
}

} // namespace

void CheckStoredName(tcArchiveReader& archive, std::int32_t index,
                     const tcDirectoryRecord& record) {
    if (!IsPlainFileName(record.fileName)) {
        RefuseTheName(archive, index, record, "");
    }
    if (index != 0 && IsSameFileName(record.fileName, archive.ReadRecord(0).fileName)) {
        RefuseTheName(archive, index, record, ": entry 0 has that name");
    }
}

std::string OutputPath(std::string_view folder, std::string_view fileName) {
    std::string path(folder);
    if (path.empty() || path.back() != PATH_SEPARATOR) {
        path += PATH_SEPARATOR;
    }
    path += fileName;
    return path;
}

tcExtractResult ExtractEntry(const std::string& sourcePath, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host) {
    return Guarded([&] {
        tcOpenedEntry entry = OpenEntry(sourcePath, index);
        const std::string outputPath = OutputPath(outputFolder, entry.record.fileName);
        RefuseTheArchiveItself(outputPath, sourcePath);
        const auto buffer = AllocateChunkBuffer();
        tcOutputFile output(outputPath,
                            static_cast<std::uint64_t>(std::max(entry.record.unpackedSize, 0)));
        tcExtractResult result = ExpandChunks(
            entry, buffer.get(), host,
            [&](const std::uint8_t* bytes, std::size_t size) { output.Write(bytes, size); });
        if (result) {
            output.Commit();
        } else {
            result.cause += "; what was expanded is kept in '" + output.PartPath() + "'";
        }
        return result;
    });
}

tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host) {
    return Guarded([&] {
        tcOpenedEntry entry = OpenEntry(sourcePath, index);
        const auto buffer = AllocateChunkBuffer();
        return ExpandChunks(entry, buffer.get(), host, [](const std::uint8_t*, std::size_t) {});
    });
}
