#include "archive/entry_extractor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "archive/archive_locator.h"
#include "archive/archive_reader.h"
#include "archive/file_identity.h"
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

// An entry extracted ahead of its turn whose work was dropped; nobody sees it.
const tcExtractResult DROPPED = {tcExtractStatus::Failed, "dropped before its turn"};

[[noreturn]] void RefuseTheName(const tcArchiveReader& archive, std::int32_t index,
                                const tcDirectoryRecord& record, const std::string& why) {
    throw tcArchiveDamage(archive.DamagedArchive() + "entry " + std::to_string(index) +
                          " is stored as '" + record.fileName +
                          "', which is not a plain file name" + why);
}

// Reads the entry's record and checks it, so that every fault of the
// archive itself shows before any output file exists.
tcDirectoryRecord OpenEntry(tcArchiveReader& archive, std::int32_t index) {
    tcDirectoryRecord record = archive.ReadRecord(index);
    CheckStoredName(archive, index, record);
    if (record.unpackedSize < 0) {
        throw tcArchiveDamage(archive.DamagedArchive() + "entry " + std::to_string(index) + " ('" +
                              record.fileName + "') claims a size of " +
                              std::to_string(record.unpackedSize) + " bytes");
    }
    // An empty entry reads no chunk, wherever its data would lie.
    if (record.unpackedSize > 0) {
        archive.SeekToFirstStream(record);
    }
    return record;
}

// The archive's own name, in the folder that holds it, as the user named it
// and, through a link, as the file it leads to.
struct tcArchiveName {
    std::string folder;
    std::string name;
};

std::vector<tcArchiveName> NamesOfTheArchive(const std::string& sourcePath) {
    namespace fs = std::filesystem;
    const fs::path named = SystemPath(sourcePath);
    std::vector<tcArchiveName> names = {
        {ArchiveFolder(sourcePath), Utf8FromPath(named.filename())}};
    // Through links in the folders above, the file keeps its name, and the
    // folders are compared by identity; only a link named as the archive
    // leads to another name.
    std::error_code unknown;
    if (fs::is_symlink(fs::symlink_status(named, unknown))) {
        const fs::path real = fs::canonical(named, unknown);
        if (!unknown) {
            names.push_back({Utf8FromPath(real.parent_path()), Utf8FromPath(real.filename())});
        }
    }
    return names;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    const std::optional<tcFileIdentity> identity = IdentityOf(a);
    return identity && identity == IdentityOf(b);
}

// An entry stored under the archive's own name, in any case, would replace
// it, or the link the user named it by, when it goes into the archive's
// folder; a later run would then take it for the archive. Another name of
// the very file (a hard link) is refused too; a link elsewhere that leads to
// it is replaced, not followed, and does no harm.
void RefuseTheArchiveItself(const tcArchiveReader& archive, std::int32_t index,
                            const tcDirectoryRecord& record, const std::string& outputFolder,
                            const std::string& outputPath) {
    for (const tcArchiveName& name : NamesOfTheArchive(archive.Path())) {
        if (IsSameFileName(record.fileName, name.name) && IsSameFolder(outputFolder, name.folder)) {
            RefuseTheName(archive, index, record, ": it is the archive's own name");
        }
    }
    if (archive.Identity() && IdentityOf(outputPath, tcLinks::Stop) == archive.Identity()) {
        throw tcOutputError("cannot create '" + outputPath + "': it is the archive being read");
    }
}

std::unique_ptr<std::uint8_t[]> AllocateChunkBuffer() {
    return std::make_unique_for_overwrite<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
}

// "Bad header." and the like, inside a sentence of ours.
std::string WithoutStop(std::string text) {
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// The chunks an entry of `size` bytes takes when each but the last is full.
std::int64_t ChunksFor(std::int32_t size) {
    return (std::int64_t{size} + CHUNK_OUTPUT_LIMIT - 1) / CHUNK_OUTPUT_LIMIT;
}

// The chunk loop: a fresh bit reader and decoder per chunk, until the bytes
// produced reach the record's unpackedSize. Every byte a chunk expands to is
// kept, also past unpackedSize.
tcExtractResult ExpandChunks(tcArchiveReader& archive, const tcDirectoryRecord& record,
                             std::uint8_t* buffer, IExtractHost& host, const tcChunkWriter& write,
                             const tcEntryGate* gate) {
    host.ShowFileName(record.fileName);
    host.SetProgressRange(record.unpackedSize);
    tcDecoderLog& log = host.DecoderLog();
    std::int64_t total = 0;
    for (std::int64_t chunk = 1; total < record.unpackedSize; ++chunk) {
        if (gate && gate->Dropped()) {
            return DROPPED;
        }
        const long streamOffset = archive.Position();
        const auto damaged = [&](const std::string& why) {
            const std::int64_t chunks = ChunksFor(record.unpackedSize);
            const std::string of = chunk <= chunks ? " of " + std::to_string(chunks) : "";
            return tcExtractResult{tcExtractStatus::Damaged,
                                   record.fileName + ": the archive is damaged in chunk " +
                                       std::to_string(chunk) + of + ": " + why + " (offset " +
                                       std::to_string(streamOffset) + " of '" + archive.Path() +
                                       "')"};
        };
        std::uint32_t count = 0;
        try {
            tcBitstream bits(archive.Stream(), log);
            tcDecompressor decoder(bits, log);
            decoder.Expand(buffer, count, CHUNK_OUTPUT_LIMIT);
        } catch (const tcDecodeError& error) {
            archive.CheckStream(record.fileName);
            return damaged(WithoutStop(error.what()));
        }
        // A read error looks to the decoder like the end of the data.
        archive.CheckStream(record.fileName);
        // A stream ends on its end-of-stream code or at the limit, neither of
        // which reads past it; running into the end of the archive instead
        // means the stream was cut, and its last literal may have lost bits.
        const bool cut = std::feof(archive.Stream()) != 0;
        // The decoder stopped just past the last byte it used: the next
        // chunk header starts there.
        archive.SkipChunkHeader();
        write(buffer, count);
        total += count;
        host.SetProgressPos(total);
        // Short of unpackedSize, the next chunk finds no stream header and
        // the decoder reports that; having reached it, the cut would pass
        // for a complete entry.
        if (cut && total >= record.unpackedSize) {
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
        // A path the system cannot take.
        return {tcExtractStatus::Failed, error.what()};
    }
}

tcExtractResult ExtractFrom(tcArchiveReader& archive, const std::string& outputFolder,
                            std::int32_t index, IExtractHost& host, tcEntryGate* gate) {
    const tcDirectoryRecord record = OpenEntry(archive, index);
    const std::string outputPath = OutputPath(outputFolder, record.fileName);
    RefuseTheArchiveItself(archive, index, record, outputFolder, outputPath);
    const auto buffer = AllocateChunkBuffer();
    tcOutputFile output(outputPath, static_cast<std::uint64_t>(record.unpackedSize));
    tcExtractResult result = ExpandChunks(
        archive, record, buffer.get(), host,
        [&](const std::uint8_t* bytes, std::size_t size) { output.Write(bytes, size); }, gate);
    if (result && gate && !gate->AwaitTurn()) {
        return DROPPED;
    }
    if (result) {
        output.Commit();
    } else if (result.status == tcExtractStatus::Damaged && output.BytesWritten() > 0) {
        // Damage, found by the decoder: what came before it is all there is.
        output.Keep();
        result.cause += "; what was expanded is kept in '" + output.PartPath() + "'";
    }
    return result;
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
        tcArchiveReader archive(sourcePath);
        return ExtractFrom(archive, outputFolder, index, host, nullptr);
    });
}

tcExtractResult ExtractEntry(tcArchiveReader& archive, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host) {
    return Guarded([&] { return ExtractFrom(archive, outputFolder, index, host, nullptr); });
}

tcExtractResult ExtractEntryAhead(tcArchiveReader& archive, const std::string& outputFolder,
                                  std::int32_t index, IExtractHost& host, tcEntryGate& gate) {
    return Guarded([&] { return ExtractFrom(archive, outputFolder, index, host, &gate); });
}

tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host) {
    return Guarded([&] {
        tcArchiveReader archive(sourcePath);
        const tcDirectoryRecord record = OpenEntry(archive, index);
        const auto buffer = AllocateChunkBuffer();
        return ExpandChunks(
            archive, record, buffer.get(), host, [](const std::uint8_t*, std::size_t) {}, nullptr);
    });
}

tcExtractResult OpenArchive(const std::string& sourcePath,
                            std::optional<tcArchiveReader>& archive) {
    return Guarded([&] {
        archive.emplace(sourcePath);
        return tcExtractResult{};
    });
}
