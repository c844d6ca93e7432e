#include "archive/chunk_look_ahead.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "archive/chunk_start.h"
#include "decompress/bitstream.h"
#include "decompress/decode_error.h"
#include "decompress/decompressor.h"

namespace {

// The first step between looks for a start, before any chunk's stream has
// been measured: about what a full chunk of sound or mesh data packs to.
constexpr long FIRST_STRIDE = 512 * 1024;
// Steps shorter than this mostly find the same start again.
constexpr long MIN_STRIDE = 4096;
// What a worker reads of the compressed bytes at a time while it looks.
constexpr std::size_t LOOK_BYTES = 64 * 1024;

// Each worker decodes into one buffer and may have another waiting for its
// chain; past that, more buffers hold chunks the chains reach later still,
// and only cost memory.
constexpr std::size_t BUFFERS_PER_WORKER = 2;
constexpr std::size_t MOST_BUFFERS = 8;

// Whether a chunk whose stream ends at `end` leads on as a real one does: to
// another start that looks like a chunk's, or to the end of the archive,
// as the last entry's last chunk may.
bool LeadsOn(tcArchiveReader& reader, long end) {
    const long next = end + CHUNK_HEADER_SIZE;
    std::uint8_t header[2];
    return reader.ReadAt(next, header, sizeof header) < sizeof header ||
           StartsLikeAChunk(reader, next);
}

class tcRecordedLog : public tcDecoderLog {
public:
    void Line(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

} // namespace

tcChunkLookAhead::tcChunkLookAhead(const std::vector<long>& firstStreams, unsigned workers)
    : m_pool(std::min<std::size_t>(MOST_BUFFERS, BUFFERS_PER_WORKER * workers)),
      m_nStride(FIRST_STRIDE), m_nWorkers(workers) {
    std::vector<long> firsts = firstStreams;
    std::sort(firsts.begin(), firsts.end());
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        // A region ends where the next entry's first chunk header begins.
        const long end = i + 1 < firsts.size() ? firsts[i + 1] - CHUNK_HEADER_SIZE : LONG_MAX;
        m_regions.push_back({firsts[i], end, firsts[i], firsts[i] + 1});
    }
}

void tcChunkLookAhead::Start(const tcArchiveReader& archive, const tcCorePlan& cores,
                             unsigned firstThread) {
    for (unsigned n = 0; n < m_nWorkers; ++n) {
        try {
            m_workers.emplace_back(&tcChunkLookAhead::Work, this, archive.Reopen(),
                                   cores.CoreFor(firstThread + n));
        } catch (const std::exception&) {
            // No reader or no thread: the chains decode what these workers
            // would have, and the workers started so far must be joined.
            break;
        }
    }
}

tcChunkLookAhead::~tcChunkLookAhead() {
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

void tcChunkLookAhead::Work(tcArchiveReader reader, std::optional<int> core) {
    PlaceThisThread(core);
    while (const std::optional<tcJob> job = NextJob()) {
        if (job->known) {
            if (!Decode(reader, *job, job->offset, false)) {
                GiveBack(job->buffer);
            }
        } else {
            LookForStart(reader, *job);
        }
    }
}

// Waits for a buffer and something to do with it.
std::optional<tcChunkLookAhead::tcJob> tcChunkLookAhead::NextJob() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_bStop) {
            return std::nullopt;
        }
        if (m_pool.HasFree()) {
            if (std::optional<tcJob> job = PickJob()) {
                job->buffer = m_pool.Acquire();
                return job;
            }
        }
        m_changed.wait(lock);
    }
}

// The job nearest ahead of its chain: the chunk after one decoded, where
// no other slot covers it, or the next look for a start.
std::optional<tcChunkLookAhead::tcJob> tcChunkLookAhead::PickJob() {
    std::optional<tcJob> best;
    long bestAhead = LONG_MAX;
    const auto consider = [&](std::size_t region, long offset, bool known) {
        const long ahead = offset - m_regions[region].chainAt;
        if (ahead >= 0 && ahead < bestAhead) {
            best = tcJob{region, offset, known, nullptr};
            bestAhead = ahead;
        }
    };
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        const tcRegion& region = m_regions[r];
        if (region.done) {
            continue;
        }
        for (auto slot = m_slots.lower_bound(region.chainAt);
             slot != m_slots.end() && slot->first < region.end; ++slot) {
            const long next = slot->second.decoded.end + CHUNK_HEADER_SIZE;
            if (slot->second.state == tcSlot::tcState::Ready && next < region.end &&
                m_slots.count(next) == 0) {
                consider(r, next, true);
            }
        }
        if (region.scanFrom < region.end) {
            consider(r, region.scanFrom, false);
        }
    }
    if (best && best->known) {
        m_slots[best->offset] = {tcSlot::tcState::Decoding, {}};
    } else if (best) {
        tcRegion& region = m_regions[best->region];
        region.scanFrom = std::max(region.scanFrom, best->offset + m_nStride);
    }
    return best;
}

// Looks from the job's offset on for a start that the chain has not passed
// and nobody covers yet, and decodes the first that is taken.
void tcChunkLookAhead::LookForStart(tcArchiveReader& reader, const tcJob& job) {
    // A packer packs all of an entry's chunks with one setting, so only the
    // header of the entry's first stream is looked for: pairs of the other
    // headers would be chance, and a chunk of another setting is decoded
    // by its chain.
    std::uint8_t header[2];
    if (reader.ReadAt(m_regions[job.region].first, header, sizeof header) < sizeof header ||
        !IsStreamHeader(header[0], header[1])) {
        GiveBack(job.buffer);
        return;
    }
    std::vector<std::uint8_t> bytes(LOOK_BYTES + 1);
    for (long at = job.offset;;) {
        const std::size_t got = reader.ReadAt(at, bytes.data(), bytes.size());
        if (got < bytes.size()) {
            EndsAt(job.region, at + static_cast<long>(got));
        }
        if (got < 2) {
            break;
        }
        // Compressed bytes hold many zeros, as the header's first byte is,
        // and few of its second, the dictionary size: that is searched for.
        const std::uint8_t* const end = bytes.data() + got;
        for (const std::uint8_t* second = bytes.data() + 1; second < end; ++second) {
            second = static_cast<const std::uint8_t*>(
                std::memchr(second, header[1], static_cast<std::size_t>(end - second)));
            if (!second) {
                break;
            }
            if (second[-1] != header[0]) {
                continue;
            }
            const long offset = at + (second - 1 - bytes.data());
            const tcLook look = Claim(reader, job, offset);
            if (look == tcLook::Stop) {
                GiveBack(job.buffer);
                return;
            }
            if (look == tcLook::Claimed && Decode(reader, job, offset, true)) {
                return;
            }
        }
        at += static_cast<long>(got - 1);
    }
    GiveBack(job.buffer);
}

// Claims `offset` for the worker where it looks like a chunk's start; stops
// the look where a worker's decode covers it, or the region is over.
tcChunkLookAhead::tcLook tcChunkLookAhead::Claim(tcArchiveReader& reader, const tcJob& job,
                                                 long offset) {
    const auto check = [&] {
        const tcRegion& region = m_regions[job.region];
        const auto slot = m_slots.find(offset);
        if (m_bStop || region.done || offset >= region.end ||
            (slot != m_slots.end() && slot->second.state != tcSlot::tcState::Chain)) {
            return tcLook::Stop;
        }
        return offset < region.chainAt || slot != m_slots.end() ? tcLook::Skip : tcLook::Claimed;
    };
    {
        const std::lock_guard lock(m_mutex);
        if (const tcLook look = check(); look != tcLook::Claimed) {
            return look;
        }
    }
    // Bytes met by chance mostly fail here, within a few tokens.
    if (!StartsLikeAChunk(reader, offset)) {
        return tcLook::Skip;
    }
    const std::lock_guard lock(m_mutex);
    const tcLook look = check();
    if (look == tcLook::Claimed) {
        m_slots[offset] = {tcSlot::tcState::Decoding, {}};
    }
    return look;
}

// Decodes the claimed chunk at `offset` into the job's buffer and hands it
// on where it ended cleanly and, with `checkNext`, leads on (LeadsOn).
// Returns whether the buffer went with it; otherwise the offset is left to
// the chain and the buffer stays the worker's.
bool tcChunkLookAhead::Decode(tcArchiveReader& reader, const tcJob& job, long offset,
                              bool checkNext) {
    reader.ResumeAt(offset);
    tcRecordedLog log;
    tcBitstream bits(reader.Stream(), log);
    tcDecoded decoded{offset, 0, job.buffer, 0, {}};
    bool clean = true;
    try {
        tcDecompressor decoder(bits, log);
        decoder.Expand(decoded.bytes, decoded.count, CHUNK_OUTPUT_LIMIT);
    } catch (const tcDecodeError&) {
        clean = false;
    }
    clean = clean && !std::ferror(reader.Stream()) && !std::feof(reader.Stream());
    decoded.end = reader.Position();
    decoded.lines = std::move(log.lines);
    if (!clean || (checkNext && !LeadsOn(reader, decoded.end))) {
        LeaveToChain(offset);
        return false;
    }
    Publish(job.region, std::move(decoded));
    return true;
}

// A chunk the chain has passed, or whose chain is over, is nobody's.
void tcChunkLookAhead::Publish(std::size_t r, tcDecoded decoded) {
    {
        const std::lock_guard lock(m_mutex);
        const tcRegion& region = m_regions[r];
        m_nStreamBytes += decoded.end - decoded.start;
        ++m_nStreams;
        m_nStride = std::max<long>(MIN_STRIDE, static_cast<long>(m_nStreamBytes / m_nStreams));
        if (m_bStop || region.done || decoded.start < region.chainAt) {
            m_slots.erase(decoded.start);
            m_pool.Release(decoded.bytes);
        } else {
            tcSlot& slot = m_slots[decoded.start];
            slot.state = tcSlot::tcState::Ready;
            slot.decoded = std::move(decoded);
        }
    }
    m_changed.notify_all();
}

// No look for a start goes past the end of the file.
void tcChunkLookAhead::EndsAt(std::size_t region, long end) {
    const std::lock_guard lock(m_mutex);
    m_regions[region].end = std::min(m_regions[region].end, end);
}

// A start whose decode was refused is not tried again: the one after the
// archive's last chunk, say, would otherwise be decoded over and over while
// the chain goes on.
void tcChunkLookAhead::LeaveToChain(long offset) {
    {
        const std::lock_guard lock(m_mutex);
        m_slots[offset].state = tcSlot::tcState::Chain;
    }
    m_changed.notify_all();
}

void tcChunkLookAhead::GiveBack(std::uint8_t* buffer) {
    {
        const std::lock_guard lock(m_mutex);
        m_pool.Release(buffer);
    }
    m_changed.notify_all();
}

// What lies behind the chain is of no use to it; a decode under way there
// is dropped when it is handed on.
void tcChunkLookAhead::DropBehind(tcRegion& region, long until) {
    for (auto slot = m_slots.lower_bound(region.first);
         slot != m_slots.end() && slot->first < until;) {
        if (slot->second.state == tcSlot::tcState::Decoding) {
            ++slot;
            continue;
        }
        if (slot->second.state == tcSlot::tcState::Ready) {
            m_pool.Release(slot->second.decoded.bytes);
        }
        slot = m_slots.erase(slot);
    }
}

tcChunkLookAhead::tcRegion* tcChunkLookAhead::RegionOf(long first) {
    const auto region = std::find_if(m_regions.begin(), m_regions.end(),
                                     [&](const tcRegion& r) { return r.first == first; });
    return region == m_regions.end() ? nullptr : &*region;
}

tcChunkLookAhead::tcChunk::tcChunk(tcChunk&& other) noexcept
    : m_pOwner(std::exchange(other.m_pOwner, nullptr)), m_decoded(std::move(other.m_decoded)) {}

tcChunkLookAhead::tcChunk::~tcChunk() {
    if (m_pOwner) {
        m_pOwner->GiveBack(m_decoded.bytes);
    }
}

tcChunkLookAhead::tcChain::tcChain(tcChunkLookAhead* owner, long firstStream)
    : m_pOwner(owner), m_nFirst(firstStream) {}

tcChunkLookAhead::tcChain::~tcChain() {
    if (!m_pOwner) {
        return;
    }
    {
        const std::lock_guard lock(m_pOwner->m_mutex);
        if (tcRegion* region = m_pOwner->RegionOf(m_nFirst)) {
            region->done = true;
            m_pOwner->DropBehind(*region, region->end);
        }
    }
    m_pOwner->m_changed.notify_all();
}

std::optional<tcChunkLookAhead::tcChunk> tcChunkLookAhead::tcChain::Take(long offset) {
    if (!m_pOwner) {
        return std::nullopt;
    }
    tcChunkLookAhead& owner = *m_pOwner;
    std::unique_lock lock(owner.m_mutex);
    tcRegion* region = owner.RegionOf(m_nFirst);
    if (!region) {
        return std::nullopt;
    }
    region->chainAt = offset;
    region->scanFrom = std::max(region->scanFrom, offset + 1);
    owner.DropBehind(*region, offset);
    for (;;) {
        const auto slot = owner.m_slots.find(offset);
        if (slot == owner.m_slots.end()) {
            owner.m_slots[offset] = {tcSlot::tcState::Chain, {}};
            break;
        }
        if (slot->second.state == tcSlot::tcState::Chain) {
            break;
        }
        if (slot->second.state == tcSlot::tcState::Ready) {
            tcDecoded decoded = std::move(slot->second.decoded);
            owner.m_slots.erase(slot);
            return tcChunk(owner, std::move(decoded));
        }
        // A worker started on it before the chain got here, so it ends first.
        owner.m_changed.wait(lock);
    }
    lock.unlock();
    owner.m_changed.notify_all();
    return std::nullopt;
}
