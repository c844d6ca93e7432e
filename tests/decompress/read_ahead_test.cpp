// Expand reads ahead of the bits it uses and then puts the stream back. Held
// against ReadToken, which reads one byte at a time, over streams that span
// many fills of the read-ahead buffer: whatever the limit and wherever the
// stream ends, the stream must stand where it stands after the tokens read
// one by one, with the same end-of-file state, and the bits of the last byte
// used must still be there for the next call.
#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tools/implode/compressor.h"
#include "tools/implode/implode_writer.h"

namespace {

struct tcStop {
    tcBytes output;
    std::uint32_t windowPos;
    long streamPos;
    bool atEnd;
    tcBytes next; // what a second call then gives
    tcBytes rest; // what the stream still held after both calls
};

tcBytes Rest(std::FILE* stream) {
    tcBytes rest;
    for (int byte = std::fgetc(stream); byte != EOF; byte = std::fgetc(stream)) {
        rest.push_back(static_cast<std::uint8_t>(byte));
    }
    return rest;
}

template <typename Expander>
tcStop StopOf(Expander& expander, std::FILE* stream, std::uint32_t limit) {
    tcStop stop;
    stop.output = expander.Expand(limit);
    stop.streamPos = std::ftell(stream);
    stop.atEnd = std::feof(stream) != 0;
    stop.next = expander.Expand(0x100000);
    stop.rest = Rest(stream);
    return stop;
}

tcStop ReadingAhead(const tcBytes& stream, std::uint32_t limit) {
    tcDecoderOver d(stream);
    tcStop stop = StopOf(d, d.Stream(), limit);
    stop.windowPos = d.Decoder().WindowPos();
    return stop;
}

tcStop TokenByToken(const tcBytes& stream, std::uint32_t limit) {
    tcTokenByTokenExpander reference(stream);
    tcStop stop = StopOf(reference, reference.Stream(), limit);
    stop.windowPos = reference.WindowPos();
    return stop;
}

void ExpectSameStop(const tcBytes& stream, std::uint32_t limit) {
    const tcStop ahead = ReadingAhead(stream, limit);
    const tcStop reference = TokenByToken(stream, limit);
    ASSERT_EQ(ahead.output, reference.output);
    EXPECT_EQ(ahead.windowPos, reference.windowPos);
    EXPECT_EQ(ahead.streamPos, reference.streamPos);
    EXPECT_EQ(ahead.atEnd, reference.atEnd);
    EXPECT_EQ(ahead.next, reference.next);
    EXPECT_EQ(ahead.rest, reference.rest);
}

// About 180 kB of stream: many fills of the buffer.
tcBytes LongStream(bool withEnd) {
    const tcBytes content = PatternBytes(600000, 5);
    return ImplodeStream(content.data(), content.size(), 6, withEnd);
}

TEST(ExpandReadingAhead, StopsWhereTokensReadOneByOneStop) {
    const tcBytes stream = Concat({LongStream(true), NoiseBytes(5000, 9)});
    for (const std::uint32_t limit : {0x100000u, 600000u, 599999u, 300001u, 65536u, 8191u, 1u}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        ExpectSameStop(stream, limit);
    }
}

// Cut anywhere, also just before, at and after a buffer's worth: the stream
// runs out inside a token, and is then at its end, marked so.
TEST(ExpandReadingAhead, AStreamCutShortEndsAtTheEndOfTheFile) {
    const tcBytes whole = LongStream(false);
    for (const std::size_t size : {2u, 3u, 9u, 8191u, 8192u, 8193u, 8200u, 16385u, 100003u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        ExpectSameStop(Prefix(whole, size), 0x100000);
        EXPECT_TRUE(ReadingAhead(Prefix(whole, size), 0x100000).atEnd);
    }
}

// The end-of-stream code in the file's last byte: nothing asked for more, so
// the end of the file is not marked, though the buffer's fill met it.
TEST(ExpandReadingAhead, AStreamEndingWithTheFileLeavesNoEndMark) {
    const tcBytes stream = LongStream(true);
    const tcStop stop = ReadingAhead(stream, 0x100000);
    EXPECT_EQ(stop.streamPos, static_cast<long>(stream.size()));
    EXPECT_FALSE(stop.atEnd);
    ExpectSameStop(stream, 0x100000);
}

// Literals are taken six at a time and stored as one word, whatever the
// run's length, for what follows to store over the bytes past the run. A
// stream whose last tokens are a few literals, with its end code or without,
// so that neither a copy nor the buffer's next fill comes after the run: the
// output still ends on its last literal.
TEST(ExpandReadingAhead, LiteralsLastEndTheOutputOnTheLastOfThem) {
    for (const bool withEnd : {true, false}) {
        for (std::uint32_t last = 0; last <= 13; ++last) {
            SCOPED_TRACE(std::to_string(last) + " literals last" +
                         (withEnd ? ", then the end" : ""));
            tcImplodeWriter writer(6);
            const tcBytes noise = NoiseBytes(3000 + last, 4);
            for (std::uint32_t i = 0; i < noise.size(); ++i) {
                writer.Literal(noise[i]);
                if (i % 7 == 6 && i + last < noise.size()) {
                    writer.Copy(3, 5);
                }
            }
            if (withEnd) {
                writer.EndOfStream();
            }
            ExpectSameStop(writer.Bytes(), 0x100000);
        }
    }
}

// A stream whose reads fail from a given byte on, and which can seek.
struct tcFailingSource {
    tcBytes bytes;
    std::size_t failAt;
    std::size_t at = 0;
};

std::FILE* FailingStream(tcFailingSource& source) {
    cookie_io_functions_t functions{};
    functions.read = [](void* cookie, char* out, std::size_t size) -> ssize_t {
        auto& s = *static_cast<tcFailingSource*>(cookie);
        if (s.at >= s.failAt) {
            return -1;
        }
        const std::size_t n = std::min(size, s.failAt - s.at);
        std::memcpy(out, s.bytes.data() + s.at, n);
        s.at += n;
        return static_cast<ssize_t>(n);
    };
    functions.seek = [](void* cookie, off64_t* offset, int whence) {
        auto& s = *static_cast<tcFailingSource*>(cookie);
        const std::size_t base = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? s.at
                                                      : s.bytes.size();
        s.at = static_cast<std::size_t>(static_cast<off64_t>(base) + *offset);
        *offset = static_cast<off64_t>(s.at);
        return 0;
    };
    return fopencookie(&source, "rb", functions);
}

TEST(ExpandReadingAhead, AReadErrorStaysMarkedOnTheStream) {
    tcFailingSource source{LongStream(true), 50000};
    const tcFilePtr stream(FailingStream(source));
    ASSERT_TRUE(stream);
    tcDecoderOver d(stream.get());
    const tcBytes output = d.Expand(0x100000);
    EXPECT_NE(std::ferror(stream.get()), 0);
    const tcBytes content = PatternBytes(600000, 5);
    ASSERT_LT(output.size(), content.size());
    EXPECT_EQ(output, Prefix(content, output.size()));
}

} // namespace
