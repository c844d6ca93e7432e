#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The buffers of chunks decoded ahead, CHUNK_OUTPUT_LIMIT bytes each, at
// most `capacity` of them, kept until the pool goes. Each is zeroed when
// made (Make), so that its pages are in place, on the core of the thread
// that made it, before a decoder stores into it; the chains' own buffers
// are made the same way. None is freed during a run, as freeing and mapping
// pages again cost every core a TLB shootdown. Not for two threads at once, but for Make, which
// the threads that want buffers call outside their lock, each on its own
// core.
class tcChunkPool {
public:
    explicit tcChunkPool(std::size_t capacity) : m_nUnpromised(capacity) {}

    // How many of `wanted` buffers the caller may make and Add.
    std::size_t Promise(std::size_t wanted);
    static std::unique_ptr<std::uint8_t[]> Make();
    void Add(std::unique_ptr<std::uint8_t[]> buffer);

    bool HasFree() const { return !m_free.empty(); }
    std::uint8_t* Acquire();
    void Release(std::uint8_t* buffer) { m_free.push_back(buffer); }

private:
    std::size_t m_nUnpromised;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
    std::vector<std::uint8_t*> m_free;
};
