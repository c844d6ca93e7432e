#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The buffers of chunks decoded ahead, CHUNK_OUTPUT_LIMIT bytes each, kept
// until the pool goes. They are cut from one block, allocated once when the
// pool is made: a buffer freed and mapped again costs every core a TLB
// shootdown, and each allocation of its own is a mapping that holds up the
// page faults of every other thread while it is made. Nothing is written
// into a buffer when it is made (Make), the chains' own buffers neither:
// the decoder stores each byte before it reads it, but for the few past a
// short copy that its move loads and at once stores over, so each page is
// first touched by the thread that decodes into it, and nearly always by a
// store. Not for two threads at once.
class tcChunkPool {
public:
    explicit tcChunkPool(std::size_t capacity);

    // A buffer of its own, for a chain that decodes without the pool.
    static std::unique_ptr<std::uint8_t[]> Make();

    bool HasFree() const { return !m_free.empty(); }
    std::uint8_t* Acquire();
    void Release(std::uint8_t* buffer) { m_free.push_back(buffer); }

private:
    std::unique_ptr<std::uint8_t[]> m_block;
    std::vector<std::uint8_t*> m_free;
};
