#include "archive/chunk_pool.h"

#include <algorithm>

#include "archive/layout.h"

std::size_t tcChunkPool::Promise(std::size_t wanted) {
    const std::size_t promised = std::min(wanted, m_nUnpromised);
    m_nUnpromised -= promised;
    return promised;
}

std::unique_ptr<std::uint8_t[]> tcChunkPool::Make() {
    return std::make_unique<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
}

void tcChunkPool::Add(std::unique_ptr<std::uint8_t[]> buffer) {
    m_free.push_back(buffer.get());
    m_buffers.push_back(std::move(buffer));
}

std::uint8_t* tcChunkPool::Acquire() {
    std::uint8_t* buffer = m_free.back();
    m_free.pop_back();
    return buffer;
}
