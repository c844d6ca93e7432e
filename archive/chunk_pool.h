#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The buffers of chunks decoded ahead, CHUNK_OUTPUT_LIMIT bytes each: made
// as they are first wanted, up to `capacity`, and kept until the pool goes.
// Each is zeroed when made, before the decoder first reads it: a page read
// first is the shared zero page, and its copy on the first write costs a
// second fault. None is freed during a run, as freeing and mapping pages
// again cost every core a TLB shootdown. Not for two threads at once.
class tcChunkPool {
public:
    explicit tcChunkPool(std::size_t capacity) : m_nCapacity(capacity) {}

    // Whether Acquire has a buffer to give.
    bool HasFree() const { return !m_free.empty() || m_buffers.size() < m_nCapacity; }
    std::uint8_t* Acquire();
    void Release(std::uint8_t* buffer) { m_free.push_back(buffer); }

private:
    std::size_t m_nCapacity;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
    std::vector<std::uint8_t*> m_free;
};
