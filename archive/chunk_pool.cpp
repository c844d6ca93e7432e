#include "archive/chunk_pool.h"

#include "archive/layout.h"

std::uint8_t* tcChunkPool::Acquire() {
    if (m_free.empty()) {
        m_buffers.push_back(std::make_unique<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT));
        return m_buffers.back().get();
    }
    std::uint8_t* buffer = m_free.back();
    m_free.pop_back();
    return buffer;
}
