// The bit reader over a pipe whose writer hands over a few bytes at a time:
// every refill of the C stream is a short read, at any bit of any token.
#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tools/implode/compressor.h"

namespace {

struct tcDecoded {
    tcBytes output;
    std::uint32_t windowPos;
    long streamPos; // bytes taken from the stream by the bit reader
    tcBytes rest;   // what the stream still held after Expand
};

tcDecoded Decode(std::FILE* file, std::uint32_t limit) {
    tcDecoderOver d(file);
    tcDecoded decoded{d.Expand(limit), d.Decoder().WindowPos(), d.StreamPos(), {}};
    for (int byte = std::fgetc(file); byte != EOF; byte = std::fgetc(file)) {
        decoded.rest.push_back(static_cast<std::uint8_t>(byte));
    }
    return decoded;
}

tcDecoded DecodeFile(const tcBytes& input, std::uint32_t limit) {
    const auto file = StreamOf(input);
    return Decode(file.get(), limit);
}

// The writer gives the pipe 1 to 7 bytes at a time and lets the reader run
// in between, so that the reader's stream mostly finds less than it asked for.
tcDecoded DecodePipe(const tcBytes& input, std::uint32_t limit) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&input, fd = ends[1]] {
        std::size_t piece = 1;
        for (std::size_t at = 0; at < input.size(); at += piece) {
            piece = std::min<std::size_t>(1 + at % 7, input.size() - at);
            if (write(fd, input.data() + at, piece) != static_cast<ssize_t>(piece)) {
                break;
            }
            std::this_thread::yield();
        }
        close(fd);
    });
    const tcFilePtr file(fdopen(ends[0], "rb"));
    tcDecoded decoded = Decode(file.get(), limit);
    writer.join();
    // A pipe has no position: what it still held tells how much was taken.
    decoded.streamPos = static_cast<long>(input.size() - decoded.rest.size());
    return decoded;
}

TEST(ExpandOverAPipe, GivesTheBytesAndStopsWhereAFileStops) {
    const tcBytes content = PatternBytes(200000, 11);
    tcBytes input = ImplodeStream(content.data(), content.size(), 5);
    const tcBytes after = NoiseBytes(100, 3);
    input.insert(input.end(), after.begin(), after.end());
    // The end-of-stream code, then limits that stop on a literal or in a copy.
    for (const std::uint32_t limit : {0x100000u, 150001u, 77777u, 1u}) {
        const tcDecoded fromFile = DecodeFile(input, limit);
        const tcDecoded fromPipe = DecodePipe(input, limit);
        ASSERT_EQ(fromPipe.output, fromFile.output) << "limit " << limit;
        EXPECT_EQ(fromPipe.windowPos, fromFile.windowPos) << "limit " << limit;
        EXPECT_EQ(fromPipe.streamPos, fromFile.streamPos) << "limit " << limit;
        EXPECT_EQ(fromPipe.rest, fromFile.rest) << "limit " << limit;
    }
    const tcDecoded whole = DecodeFile(input, 0x100000);
    EXPECT_EQ(whole.output, content);
    EXPECT_EQ(whole.rest, after);
}

} // namespace
