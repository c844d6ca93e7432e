/*
 * Cuts one block into equal buffers and lends them as a stack, so the buffer released last is
 * acquired next.
 */
#include "archive/chunk_pool.h"

#include "archive/layout.h"

tcChunkPool::tcChunkPool(std::size_t capacity)
    : m_block(std::make_unique_for_overwrite<std::uint8_t[]>(capacity * CHUNK_OUTPUT_LIMIT)) {
    for (std::size_t n = 0; n < capacity; ++n) {
        m_free.push_back(m_block.get() + n * CHUNK_OUTPUT_LIMIT);
    }
}

std::unique_ptr<std::uint8_t[]> tcChunkPool::Make() {
    return std::make_unique_for_overwrite<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
}

std::uint8_t* tcChunkPool::Acquire() {
    // Needs a free buffer: HasFree must hold first.
    std::uint8_t* buffer = m_free.back();
    m_free.pop_back();
    return buffer;
}
