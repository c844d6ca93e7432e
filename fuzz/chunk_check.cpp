#include "fuzz/chunk_check.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/layout.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "fuzz/chunk_input.h"
#include "tests/support/token_meaning.h"

namespace {

// The caller's buffer ends exactly where the limit does, so a store past the
// limit leaves the allocation and AddressSanitizer stops it.
std::uint8_t* BufferEndingAtLimit(std::uint32_t limit) {
    static const auto buffer = std::make_unique<std::uint8_t[]>(CHUNK_OUTPUT_LIMIT);
    return buffer.get() + (CHUNK_OUTPUT_LIMIT - limit);
}

tcFilePtr StreamOver(const tcChunkInput& input) {
    // fmemopen only reads; the cast does not let anything write the input.
    return tcFilePtr(fmemopen(const_cast<std::uint8_t*>(input.stream), input.streamSize, "rb"));
}

// What the stream's tokens mean, read one by one with ReadToken, up to the
// limit, and where that leaves the stream. Expand must store exactly these
// bytes and leave its stream in the same place.
struct tcMeaning {
    std::vector<std::uint8_t> bytes;
    long streamPos;
    bool atEnd;
};

tcMeaning Meaning(const tcChunkInput& input) {
    const tcFilePtr file = StreamOver(input);
    tcBitstream bits(file.get(), SilentLog());
    tcDecompressor decoder(bits, SilentLog());
    tcTokenMeaning meaning(decoder.WindowSize());
    tcToken token{};
    do {
        decoder.ReadToken(token);
    } while (meaning.Apply(token, input.limit));
    return {meaning.Output(), std::ftell(file.get()), std::feof(file.get()) != 0};
}

} // namespace

std::string CheckChunkInput(const std::uint8_t* data, std::size_t size) {
    const tcChunkInput input = SplitChunkInput(data, size);
    const tcFilePtr file = StreamOver(input);
    if (!file) {
        return "cannot open the input as a stream";
    }
    std::uint8_t* dst = BufferEndingAtLimit(input.limit);
    tcBitstream bits(file.get(), SilentLog());
    try {
        tcDecompressor decoder(bits, SilentLog());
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
        const tcMeaning meaning = Meaning(input);
        if (count != meaning.bytes.size()) {
            return "Expand stored " + std::to_string(count) + " bytes where the tokens give " +
                   std::to_string(meaning.bytes.size());
        }
        const auto [differs, expected] = std::mismatch(dst, dst + count, meaning.bytes.begin());
        if (differs != dst + count) {
            return "byte " + std::to_string(differs - dst) + " is " + std::to_string(*differs) +
                   " where the tokens give " + std::to_string(*expected);
        }
        const long streamPos = std::ftell(file.get());
        if (streamPos != meaning.streamPos) {
            return "Expand left the stream at " + std::to_string(streamPos) +
                   " where the tokens read one by one leave it at " +
                   std::to_string(meaning.streamPos);
        }
        if ((std::feof(file.get()) != 0) != meaning.atEnd) {
            return meaning.atEnd ? "Expand left the stream unmarked where the tokens meet its end"
                                 : "Expand marked the stream's end where the tokens do not";
        }
    } catch (const tcDecodeError&) {
        // A bad stream header: the decoder's own defined outcome.
    }
    return {};
}
