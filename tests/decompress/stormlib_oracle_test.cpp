// Expand against a packer we did not write: StormLib's SCompImplode packs
// each input, and our decoder must give back the same bytes. StormLib picks
// the window from the input's length, so the lengths reach all three.
#include <StormLib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "decompress/decompressor.h"
#include "tests/support/decoder_over.h"
#include "tests/support/files.h"

namespace {

constexpr std::uint32_t CHUNK_LIMIT = 0x100000;

tcBytes StormImplode(const tcBytes& input) {
    // Room for bytes that do not shrink: 9 bits each, and the codes around them.
    tcBytes packed(input.size() * 2 + 64);
    int size = static_cast<int>(packed.size());
    tcBytes in = input; // the API takes a non-const buffer
    EXPECT_TRUE(SCompImplode(packed.data(), &size, in.data(), static_cast<int>(in.size())));
    packed.resize(static_cast<std::size_t>(size));
    return packed;
}

struct tcExpanded {
    tcBytes output;
    long streamPos;
};

tcExpanded ExpandAll(const tcBytes& stream) {
    tcDecoderOver d(stream);
    EXPECT_EQ(d.Lines(), "Literal setting: 0\n");
    tcBytes output = d.Expand(CHUNK_LIMIT);
    return {output, d.StreamPos()};
}

// Dictionary bits StormLib chooses for an input of `size` bytes.
int WindowBitsFor(std::size_t size) {
    return size < 0x600 ? 4 : size < 0xC00 ? 5 : 6;
}

void ExpectRoundTrip(const std::string& name, const tcBytes& input) {
    SCOPED_TRACE(name + ", " + std::to_string(input.size()) + " bytes");
    const tcBytes packed = StormImplode(input);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0) << "binary literals";
    EXPECT_EQ(packed[1], WindowBitsFor(input.size()));
    const tcExpanded expanded = ExpandAll(packed);
    EXPECT_EQ(expanded.output, input);
    // After the end-of-stream code the stream stands past its last byte; a
    // full chunk ends at the limit and leaves that code unread.
    if (input.size() < CHUNK_LIMIT) {
        EXPECT_EQ(expanded.streamPos, static_cast<long>(packed.size()));
    } else {
        EXPECT_LT(expanded.streamPos, static_cast<long>(packed.size()));
    }
}

tcBytes RunOf(std::size_t size, std::uint8_t byte) {
    return tcBytes(size, byte);
}

tcBytes Text(std::size_t size) {
    const std::string words = "the quick brown fox jumps over the lazy dog; ";
    tcBytes bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(words[(i * 7 + i / 45) % words.size()]));
    }
    return bytes;
}

// Small alphabets and repeats from anywhere in a window: every length code,
// every distance code and copies that overlap themselves.
tcBytes RandomMix(std::mt19937& random, std::size_t size) {
    tcBytes bytes;
    const auto alphabet = static_cast<std::uint32_t>(2 + random() % 255);
    while (bytes.size() < size) {
        if (!bytes.empty() && random() % 3 == 0) {
            const std::size_t back = 1 + random() % std::min<std::size_t>(bytes.size(), 4096);
            const std::size_t run = 2 + random() % (random() % 8 == 0 ? 600 : 12);
            for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
                bytes.push_back(bytes[bytes.size() - back]);
            }
        } else {
            bytes.push_back(static_cast<std::uint8_t>(random() % alphabet));
        }
    }
    return bytes;
}

TEST(StormLibOracle, ExpandsWhatStormLibImplodes) {
    const struct {
        const char* name;
        tcBytes input;
    } cases[] = {
        {"one byte", {0x41}},
        {"a run, the longest copies", RunOf(5000, 0x80)},
        {"text, last length with the 1024-byte window", Text(0x5FF)},
        {"text, first length with the 2048-byte window", Text(0x600)},
        {"text, last length with the 2048-byte window", Text(0xBFF)},
        {"text, first length with the 4096-byte window", Text(0xC00)},
        {"noise", NoiseBytes(20000, 3)},
        {"long repeats", PatternBytes(200000, 4)},
        {"a full chunk", PatternBytes(CHUNK_LIMIT, 5)},
    };
    for (const auto& row : cases) {
        ExpectRoundTrip(row.name, row.input);
    }
}

TEST(StormLibOracle, ExpandsRandomInputsOfEveryWindow) {
    std::mt19937 random(14);
    const std::size_t ranges[][2] = {{1, 0x5FF}, {0x600, 0xBFF}, {0xC00, 70000}};
    for (int round = 0; round < 40; ++round) {
        for (const auto& range : ranges) {
            const std::size_t size = range[0] + random() % (range[1] - range[0] + 1);
            ExpectRoundTrip("random input " + std::to_string(round), RandomMix(random, size));
        }
    }
}

} // namespace
