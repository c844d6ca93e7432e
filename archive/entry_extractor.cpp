#include "archive/entry_extractor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/chunk_look_ahead.h"
#include "archive/chunk_pool.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "output/output_file.h"

namespace {

using tcChunkWriter = std::function<void(const std::uint8_t*, std::size_t)>;

// An entry extracted ahead of its turn whose work was dropped; nobody sees it.
const tcExtractResult DROPPED = {tcExtractStatus::Failed, "dropped before its turn"};

// A size and an offset that no extraction could use are the archive's
// fault, found before the output folder is looked at.
void SeekToEntry(tcArchiveReader& archive, std::int32_t index, const tcDirectoryRecord& record) {
    if (record.unpackedSize < 0) {
        throw tcArchiveDamage(archive.DamagedArchive() + "entry " + std::to_string(index) + " ('" +
                              record.fileName + "') claims a size of " +
                              std::to_string(record.unpackedSize) + " bytes");
    }
    // An empty entry reads no chunk, wherever its data would lie.
    if (record.unpackedSize > 0) {
        archive.SeekToFirstStream(record);
    }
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
//
// With a look-ahead, a chunk that a worker decoded from the very offset the
// chain reached is taken as it stands: the same bytes and decoder lines as
// the chain's own decode, which it ended cleanly, with no error or end of
// file to report.
tcExtractResult ExpandChunks(tcArchiveReader& archive, const tcDirectoryRecord& record,
                             std::uint8_t* buffer, IExtractHost& host, const tcChunkWriter& write,
                             const tcEntryGate* gate, tcChunkLookAhead* lookAhead) {
    host.ShowFileName(record.fileName);
    host.SetProgressRange(record.unpackedSize);
    tcDecoderLog& log = host.DecoderLog();
    tcChunkLookAhead::tcChain chain(record.unpackedSize > 0 ? lookAhead : nullptr,
                                    archive.Position());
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
        const std::optional<tcChunkLookAhead::tcChunk> ahead = chain.Take(streamOffset);
        const std::uint8_t* bytes = buffer;
        std::uint32_t count = 0;
        if (ahead) {
            for (const std::string& line : ahead->Lines()) {
                log.Line(line);
            }
            archive.ResumeAt(ahead->End());
            bytes = ahead->Bytes();
            count = ahead->Count();
        } else {
            try {
                tcBitstream bits(archive.Stream(), log);
                tcDecompressor decoder(bits, log);
                decoder.Expand(buffer, count, CHUNK_OUTPUT_LIMIT);
            } catch (const tcDecodeError& error) {
                archive.CheckStream(record.fileName);
                return damaged(WithoutStop(error.what()));
            }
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
        write(bytes, count);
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

// Damage is in the player's copy of the archive: no path they could give
// helps, a sound copy does.
constexpr std::string_view DAMAGE_ADVICE =
    "; get PACKED.DAT again from the game's installer or store";

tcExtractResult Advised(tcExtractResult result) {
    if (result.status == tcExtractStatus::Damaged) {
        result.cause += DAMAGE_ADVICE;
    }
    return result;
}

// Where every result leaves the extractor, once: the public functions each
// run their body in it, and no body runs another's.
template <typename Body> tcExtractResult Guarded(Body body) {
    try {
        return Advised(body());
    } catch (const tcArchiveDamage& error) {
        return Advised({tcExtractStatus::Damaged, error.what()});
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

tcExtractResult ExtractFrom(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                            IExtractHost& host, tcEntryGate* gate, tcChunkLookAhead* lookAhead) {
    const tcPlannedEntry& entry = plan.Entry(index);
    const tcDirectoryRecord& record = entry.record;
    SeekToEntry(archive, index, record);
    const tcOutputFolder& folder = plan.FolderFor(index);
    const auto buffer = tcChunkPool::Make();
    tcOutputFile output(folder, entry.names, static_cast<std::uint64_t>(record.unpackedSize),
                        archive.Identity());
    tcExtractResult result = ExpandChunks(
        archive, record, buffer.get(), host,
        [&](const std::uint8_t* bytes, std::size_t size) { output.Write(bytes, size); }, gate,
        lookAhead);
    if (gate && !gate->AwaitTurn()) {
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

tcExtractResult TestFrom(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                         IExtractHost& host) {
    const tcDirectoryRecord& record = plan.Entry(index).record;
    SeekToEntry(archive, index, record);
    const auto buffer = tcChunkPool::Make();
    return ExpandChunks(
        archive, record, buffer.get(), host, [](const std::uint8_t*, std::size_t) {}, nullptr,
        nullptr);
}

// The entries a single entry is judged with: the command's first, and itself.
std::vector<std::int32_t> PlannedWith(std::int32_t index) {
    const std::int32_t first = COMMAND_ENTRIES.front();
    return index == first ? std::vector<std::int32_t>{first}
                          : std::vector<std::int32_t>{first, index};
}

} // namespace

tcExtractResult ExtractEntry(const std::string& sourcePath, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host) {
    return Guarded([&] {
        tcArchiveReader archive(sourcePath);
        const tcOutputPlan plan(archive, outputFolder, PlannedWith(index));
        return ExtractFrom(archive, plan, index, host, nullptr, nullptr);
    });
}

tcExtractResult ExtractEntry(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                             IExtractHost& host, tcChunkLookAhead* lookAhead) {
    return Guarded([&] { return ExtractFrom(archive, plan, index, host, nullptr, lookAhead); });
}

tcExtractResult ExtractEntryAhead(tcArchiveReader& archive, const tcOutputPlan& plan,
                                  std::int32_t index, IExtractHost& host, tcEntryGate& gate,
                                  tcChunkLookAhead* lookAhead) {
    return Guarded([&] { return ExtractFrom(archive, plan, index, host, &gate, lookAhead); });
}

tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host) {
    return Guarded([&] {
        tcArchiveReader archive(sourcePath);
        const tcOutputPlan plan(archive, std::nullopt, PlannedWith(index));
        return TestFrom(archive, plan, index, host);
    });
}

tcExtractResult TestEntry(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                          IExtractHost& host) {
    return Guarded([&] { return TestFrom(archive, plan, index, host); });
}

tcExtractResult OpenArchive(const std::string& sourcePath,
                            std::optional<tcArchiveReader>& archive) {
    return Guarded([&] {
        archive.emplace(sourcePath);
        return tcExtractResult{};
    });
}
