#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tests/support/random_tokens.h"
#include "tests/support/token_meaning.h"
#include "tools/implode/implode_writer.h"

namespace {

struct tcExpansion {
    tcBytes output;
    std::uint32_t windowPos;
    long streamPos;
};

tcExpansion ExpandStream(const tcBytes& stream, std::uint32_t limit) {
    tcDecoderOver d(stream);
    // Has to run before the two positions are read, since they are wanted as the expansion leaves
    // them.
    tcBytes output = d.Expand(limit);
    return {output, d.Decoder().WindowPos(), d.StreamPos()};
}

struct tcVectorCase {
    const char* name;
    tcBytes stream;
    std::uint32_t limit;
    tcBytes output;
    std::uint32_t windowPos;
    long streamPos;
};

// Two literals, then a copy of 4 with distance 1. Distances count from 0, so this reaches two
// bytes back and repeats its own output.
const tcBytes ABAB = {0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0, 0x0F};
// The same two literals, a copy of 10, the literal 0x43 and the end code: 13 bytes in all.
const tcBytes LONG_COPY = {0x00, 0x04, 0x82, 0x08, 0x25, 0x0E, 0x43, 0x01, 0xFF};
const tcBytes AB_TIMES_6_C = {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41,
                              0x42, 0x41, 0x42, 0x41, 0x42, 0x43};

// A limit reached in a copy leaves the window position where the copy began: LONG_COPY gives 2 for
// limits 5 and 12 alike. With ABAB, limit 6 stops at stream position 6, while limit 7 has room
// left, so the end code is read too and the positions become 6 and 8. A limit met by a literal
// counts that literal in the window position but reads no further token.
const tcVectorCase VECTOR_CASES[] = {
    // A limit reached on a copy's last byte still returns inside the copy.
    {"CopyOverlapsItselfUpToTheLimit", ABAB, 6, {0x41, 0x42, 0x41, 0x42, 0x41, 0x42}, 2, 6},
    {"CopyOverlapsItself", ABAB, 7, {0x41, 0x42, 0x41, 0x42, 0x41, 0x42}, 6, 8},
    {"CopyOverlapsItselfLargeLimit", ABAB, 0x100000, {0x41, 0x42, 0x41, 0x42, 0x41, 0x42}, 6, 8},
    {"EndsOnEndCode", LONG_COPY, 0x100000, AB_TIMES_6_C, 13, 9},
    {"LimitOnLastLiteralLeavesEndCodeUnread", LONG_COPY, 13, AB_TIMES_6_C, 13, 7},
    {"LimitOnCopysLastByte", LONG_COPY, 12, tcBytes(AB_TIMES_6_C.begin(), AB_TIMES_6_C.end() - 1),
     2, 6},
    {"LimitInsideCopy", LONG_COPY, 5, {0x41, 0x42, 0x41, 0x42, 0x41}, 2, 6},
    {"LimitOnFirstLiteral", LONG_COPY, 1, {0x41}, 1, 4},
    {"DistanceZeroRepeatsLastByte",
     {0x00, 0x04, 0x82, 0x7A, 0x08, 0xF8, 0x07},
     0x100000,
     tcBytes(6, 0x41),
     6,
     7},
    {"LengthTwoWithTwoLowBits",
     {0x00, 0x06, 0x82, 0x08, 0x19, 0xDA, 0x0D, 0xF8, 0x07},
     0x100000,
     {0x41, 0x42, 0x43, 0x41, 0x42},
     5,
     9},
    {"HeaderOnly", {0x00, 0x04}, 0x100000, {}, 0, 2},
    {"EndsInsideFirstLiteral", {0x00, 0x04, 0x82}, 0x100000, {0x41}, 1, 3},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const tcVectorCase& c, std::ostream* os) {
    *os << c.name;
}

class ExpandVector : public testing::TestWithParam<tcVectorCase> {};

TEST_P(ExpandVector, GivesTheBytesWindowPositionAndStreamPosition) {
    const tcVectorCase& c = GetParam();
    const tcExpansion e = ExpandStream(c.stream, c.limit);
    EXPECT_EQ(e.output, c.output);
    EXPECT_EQ(e.windowPos, c.windowPos);
    EXPECT_EQ(e.streamPos, c.streamPos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandVector, testing::ValuesIn(VECTOR_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// The meaning of the script's tokens, byte by byte, in a window larger than
// any copy's reach: each byte equals the one produced distance + 1 bytes
// before it, and bytes before the chunk's start read as 0.
struct tcReference {
    tcTokenMeaning meaning{1u << 20};
    const tcBytes& Out() const { return meaning.Output(); }
    void Literal(std::uint8_t byte) { Apply({tcTokenType::Literal, byte, 0, 0}); }
    void Copy(std::uint32_t length, std::uint32_t distance) {
        Apply({tcTokenType::Copy, 0, length, distance});
    }
    void Apply(const tcToken& token) { meaning.Apply(token, SIZE_MAX); }
};

// Sends each token to the writer and the reference, so the two cannot drift apart.
struct tcTokenScript {
    tcImplodeWriter writer;
    tcReference reference;
    void Literal(std::uint8_t byte) {
        writer.Literal(byte);
        reference.Literal(byte);
    }
    void Copy(std::uint32_t length, std::uint32_t distance) {
        writer.Copy(length, distance);
        reference.Copy(length, distance);
    }
    tcBytes Stream() {
        // Adds an end code on every call, so call it once, after the last token. The reference
        // needs none, as the code yields no bytes.
        writer.EndOfStream();
        return writer.Bytes();
    }
};

TEST(ExpandCopies, RunAcrossTheWindowEndThenRepeatIt) {
    // 1024-byte window: 1624 literals put the write position at 600; a copy
    // of 518 from 515 back takes its run of 515, then repeats three bytes.
    tcTokenScript script{tcImplodeWriter(4), {}};
    // Noise rather than a pattern, so that a copy from the wrong place is unlikely to give the
    // right bytes.
    const tcBytes fill = NoiseBytes(1624, 7);
    for (const auto byte : fill) {
        script.Literal(byte);
    }
    script.Copy(518, 514);
    // From position 94 a run of 100 starts at 1018: it crosses the window's
    // end, and a copy of 300 then repeats it.
    script.Copy(300, 99);
    const tcExpansion e = ExpandStream(script.Stream(), 0x100000);
    EXPECT_EQ(e.output, script.reference.Out());
    const std::size_t copyStart = 1624;
    // Checks the repeat without the reference: the last three bytes of the copy must equal its
    // first three.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e.output[copyStart + 515 + i], e.output[copyStart + i]);
    }
}

TEST(ExpandCopies, DistanceOfAWholeWindowYieldsTheBytesOneWindowBack) {
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        const std::uint32_t window = 1u << (dictionaryBits + 6);
        tcTokenScript script{tcImplodeWriter(dictionaryBits), {}};
        // The 37 extra literals wrap the window, so the copies start at position 37 and not at its
        // beginning.
        for (const auto byte : NoiseBytes(window + 37, dictionaryBits)) {
            script.Literal(byte);
        }
        // The greatest distance: source and destination are the same window position, so each old
        // byte must be read before it is replaced. In the 1024-byte window the second copy runs
        // from 555 past the end.
        script.Copy(518, window - 1);
        script.Copy(518, window - 1);
        const tcExpansion e = ExpandStream(script.Stream(), 0x100000);
        ASSERT_EQ(e.output, script.reference.Out()) << "window " << window;
    }
}

TEST(ExpandCopies, ReachingBeforeTheChunkGivesZeros) {
    tcTokenScript script{tcImplodeWriter(6), {}};
    script.Literal(0x99);
    // Reaches 4001 bytes back with one byte produced, so all 40 bytes lie before the start and are
    // 0. Only the 4096-byte window allows this distance.
    script.Copy(40, 4000);
    const tcExpansion e = ExpandStream(script.Stream(), 0x100000);
    EXPECT_EQ(e.output, script.reference.Out());
}

// Random token streams for each window against the byte-by-byte meaning,
// with limits that cut them anywhere.
TEST(ExpandCopies, RandomStreamsMatchTheByteByByteMeaning) {
    std::mt19937 engine(2024);
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        for (int round = 0; round < 20; ++round) {
            tcTokenScript script{tcImplodeWriter(dictionaryBits), {}};
            PutRandomTokens(script, dictionaryBits, 300, engine);
            const tcBytes stream = script.Stream();
            const tcBytes& all = script.reference.Out();
            const auto limit = static_cast<std::uint32_t>(1 + engine() % all.size());
            EXPECT_EQ(ExpandStream(stream, 0x100000).output, all);
            EXPECT_EQ(ExpandStream(stream, limit).output,
                      tcBytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(limit)));
        }
    }
}

// The fast loop meets the end code where a copy would follow a run of
// literals, and stops there with the run stored: runs of each length up to
// the six it takes at once and past them. Other bytes follow the end code,
// as the next chunk does in an archive, so that the fast loop is the one to
// read it; the stream is left just past it.
TEST(ExpandEndCode, AfterARunOfEachLengthEndsTheOutputThere) {
    for (std::uint32_t run = 0; run <= 8; ++run) {
        SCOPED_TRACE(std::to_string(run) + " literals before the end code");
        tcTokenScript script{tcImplodeWriter(6), {}};
        const tcBytes noise = NoiseBytes(600 + run, 6);
        for (std::uint32_t i = 0; i < noise.size(); ++i) {
            script.Literal(noise[i]);
            if (i % 5 == 4 && i + run < noise.size()) {
                script.Copy(4, 3);
            }
        }
        const tcBytes stream = script.Stream();
        const tcExpansion e = ExpandStream(Concat({stream, NoiseBytes(200, 7)}), 0x100000);
        EXPECT_EQ(e.output, script.reference.Out());
        EXPECT_EQ(e.streamPos, static_cast<long>(stream.size()));
    }
}

} // namespace
