#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/chunk_pool.h"
#include "archive/thread_placement.h"

// Worker threads that decode the chunks of a command's entries ahead of the
// chains that extract them, each chunk at once.
//
// Each chunk is decoded by a fresh decoder over a zeroed window, so a decode
// started at a chunk's first byte is the very one its chain would make. A
// worker does not know where chunks start: it looks for one in the
// compressed bytes ahead of a chain, at an offset whose stream opens with the
// header of its entry's first stream and can open a chunk (StartsLikeAChunk),
// decodes it, and keeps it only where its end leads to another such start or
// to the end of the archive; from a start it keeps, it follows the chunks
// after it. A chain takes a worker's chunk only at an offset the chain itself
// reached, and only where that decode ended cleanly: on its end-of-stream
// code or at the limit, with no decode error, no end of file and no read
// error. Anything else the chain decodes itself, so that what the chain
// shows, writes and returns never depends on the workers' guesses.
class tcChunkLookAhead {
public:
    class tcChunk;
    class tcChain;

    // A look-ahead for the chains that start at `firstStreams`, with room
    // for `workers` workers; a worker looks between one start and the next.
    // Until Start, the chains decode every chunk themselves.
    tcChunkLookAhead(const std::vector<long>& firstStreams, unsigned workers);
    // Starts the workers, each on a reader of its own of `archive`'s file,
    // placed on the cores of `cores` from its thread `firstThread` on. A
    // worker whose reader cannot be opened or whose thread cannot start is
    // not started, nor any after it. Called once, after the chains' threads
    // have started: a thread started later may wait out a worker's turn on
    // its core before it runs at all.
    void Start(const tcArchiveReader& archive, const tcCorePlan& cores, unsigned firstThread);
    // Stops the workers and waits for them.
    ~tcChunkLookAhead();
    tcChunkLookAhead(const tcChunkLookAhead&) = delete;
    tcChunkLookAhead& operator=(const tcChunkLookAhead&) = delete;

private:
    // A chunk's decode by a worker: its stream's offsets, its bytes in a
    // buffer of the pool, and the decoder's lines.
    struct tcDecoded {
        long start = 0;
        long end = 0; // just past the stream's last byte, where the decoder stopped
        std::uint8_t* bytes = nullptr;
        std::uint32_t count = 0;
        std::vector<std::string> lines;
    };
    // An offset that is being decoded, decoded, or left to the chain there.
    struct tcSlot {
        enum class tcState { Decoding, Ready, Chain } state;
        tcDecoded decoded;
    };
    // The stretch of compressed bytes between an entry's first stream and
    // the next entry's, with its chain's progress.
    struct tcRegion {
        long first;
        long end;
        long chainAt;
        long scanFrom; // where the next look for a start begins
        bool done = false;
    };
    // What a worker does next: decodes the chunk at a start that is known,
    // or looks for one from `offset` on.
    struct tcJob {
        std::size_t region;
        long offset;
        bool known;
        std::uint8_t* buffer;
    };

    void Work(tcArchiveReader reader, std::optional<int> core);
    std::optional<tcJob> NextJob();
    std::optional<tcJob> PickJob();
    void LookForStart(tcArchiveReader& reader, const tcJob& job);
    // Whether the worker looking at `offset` goes on looking.
    enum class tcLook { Claimed, Skip, Stop };
    tcLook Claim(tcArchiveReader& reader, const tcJob& job, long offset);
    bool Decode(tcArchiveReader& reader, const tcJob& job, long offset, bool checkNext);
    void Publish(std::size_t region, tcDecoded decoded);
    void EndsAt(std::size_t region, long end);
    void LeaveToChain(long offset);
    void GiveBack(std::uint8_t* buffer);
    // Gives up what the region holds before `until`.
    void DropBehind(tcRegion& region, long until);
    tcRegion* RegionOf(long first);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<long, tcSlot> m_slots;
    std::vector<tcRegion> m_regions;
    tcChunkPool m_pool;
    // How far apart chunks' streams lie, as far as seen: the step between
    // two looks for a start.
    long m_nStride;
    std::int64_t m_nStreamBytes = 0;
    std::int64_t m_nStreams = 0;
    unsigned m_nWorkers;
    bool m_bStop = false;
    std::vector<std::thread> m_workers; // last: they start once the rest is made
};

// A chunk a worker decoded, handed to the chain that reached its stream's
// first byte. Its buffer goes back to the pool with it.
class tcChunkLookAhead::tcChunk {
public:
    tcChunk(tcChunk&& other) noexcept;
    ~tcChunk();
    tcChunk& operator=(tcChunk&&) = delete;

    const std::uint8_t* Bytes() const { return m_decoded.bytes; }
    std::uint32_t Count() const { return m_decoded.count; }
    // Where the chain's reader goes on, just past the stream's last byte.
    long End() const { return m_decoded.end; }
    // The decoder's lines, to be written in the chain's turn.
    const std::vector<std::string>& Lines() const { return m_decoded.lines; }

private:
    friend class tcChunkLookAhead;
    tcChunk(tcChunkLookAhead& owner, tcDecoded decoded)
        : m_pOwner(&owner), m_decoded(std::move(decoded)) {}

    tcChunkLookAhead* m_pOwner;
    tcDecoded m_decoded;
};

// One entry's chain, as the look-ahead sees it: where it has reached, and
// what it takes. Once it goes, nothing more is decoded for it.
class tcChunkLookAhead::tcChain {
public:
    // With no look-ahead, the chain decodes every chunk itself.
    tcChain(tcChunkLookAhead* owner, long firstStream);
    ~tcChain();
    tcChain(const tcChain&) = delete;
    tcChain& operator=(const tcChain&) = delete;

    // The chain has reached the stream at `offset`: the chunk a worker
    // decoded there cleanly, waiting for a worker that is decoding it, or
    // nothing, and the chain decodes it itself.
    std::optional<tcChunk> Take(long offset);

private:
    tcChunkLookAhead* m_pOwner;
    long m_nFirst;
};
