#include "fuzz/chunk_check.h"

#include <cstdio>
#include <memory>

#include "archive/archive_reader.h"
#include "archive/layout.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "fuzz/chunk_input.h"

namespace {

// The caller's buffer ends exactly where the limit does, so a store past the
// limit leaves the allocation and AddressSanitizer stops it.
std::uint8_t* BufferEndingAtLimit(std::uint32_t limit) {
    static const auto buffer = std::make_unique<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
    return buffer.get() + (CHUNK_OUTPUT_LIMIT - limit);
}

} // namespace

std::string CheckChunkInput(const std::uint8_t* data, std::size_t size) {
    const tcChunkInput input = SplitChunkInput(data, size);
    // fmemopen only reads; the cast does not let anything write the input.
    const tcFilePtr file(fmemopen(const_cast<std::uint8_t*>(input.stream), input.streamSize, "rb"));
    if (!file) {
        return "cannot open the input as a stream";
    }
    std::uint8_t* dst = BufferEndingAtLimit(input.limit);
    tcBitstream bits(file.get());
    try {
        tcDecompressor decoder(bits);
        std::uint32_t count = 0;
        decoder.Expand(dst, count, input.limit);
        if (count > input.limit) {
            return "count " + std::to_string(count) + " passed the limit " +
                   std::to_string(input.limit);
        }
        if (decoder.WindowPos() >= decoder.WindowSize()) {
            return "window position " + std::to_string(decoder.WindowPos()) +
                   " outside a window of " + std::to_string(decoder.WindowSize());
        }
    } catch (const tcDecodeError&) {
        // A bad stream header: the decoder's own defined outcome.
    }
    return {};
}
