/*
 * Checks how bits come out of a byte stream, first through tcBitstream alone, then through a
 * tcBitCursor laid over one. Where fetching matters, the position of the underlying stream is
 * compared as well as the value, so a byte taken too early fails too. At the end of input the
 * reader puts a mark into the value it returns, while the cursor reports it through Need() and
 * RanOut().
 */
#include "decompress/bitstream.h"

#include <gtest/gtest.h>

#include "decompress/bit_cursor.h"

#include "tests/support/decoder_over.h"
#include "tests/support/files.h"

namespace {

// What Get() returns when the stream ends short: the bits it still gathered, with the flag that
// makes the number negative.
constexpr std::int32_t Marked(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits | BITSTREAM_EOF_FLAG);
}

TEST(Bitstream, HandsOutBitsLeastSignificantFirstAcrossBytes) {
    const auto file = StreamOf({0x2D, 0xC1});
    // 0x2D is 00101 101: its low three bits give 5, and the other five go below the low three bits
    // of 0xC1 (001), giving 001 00101 = 0x25.
    tcBitstream bits(file.get());
    EXPECT_EQ(bits.Get(3), 5);
    EXPECT_EQ(bits.Get(8), 0x25);
    EXPECT_EQ(std::ftell(file.get()), 2);
    EXPECT_EQ(bits.Get(5), 0xC1 >> 3);
}

TEST(Bitstream, NewReaderOverByteBoundaryReadsWholeBytes) {
    const auto file = StreamOf({0x9A, 0x7E, 0x55});
    tcBitstream bits(file.get());
    EXPECT_EQ(bits.Get(8), 0x9A);
    EXPECT_EQ(bits.Get(8), 0x7E);
    EXPECT_EQ(std::ftell(file.get()), 2);
}

TEST(Bitstream, EndOfInputKeepsGatheredBitsAndSetsTheMark) {
    const auto file = StreamOf({0xFF});
    tcBitstream bits(file.get());
    EXPECT_EQ(bits.Get(4), 15);
    const std::int32_t cut = bits.Get(8);
    EXPECT_EQ(cut, Marked(15));
    EXPECT_LT(cut, 0);
    EXPECT_EQ(bits.Get(1), Marked(0));
    EXPECT_EQ(bits.Get(1), Marked(0)) << "stays empty once the stream ran out";
}

TEST(Bitstream, EmptyStreamGivesTheMarkAloneForEveryCount) {
    for (std::uint32_t count = 1; count <= 31; ++count) {
        const auto file = StreamOf({});
        tcBitstream bits(file.get());
        EXPECT_EQ(bits.Get(count), Marked(0)) << "count " << count;
    }
}

TEST(Bitstream, ThirtyOneBitsAfterOneHeldBit) {
    const auto file = StreamOf({0x80, 0x12, 0x34, 0x56, 0xF8, 0x99});
    tcBitstream bits(file.get());
    EXPECT_EQ(bits.Get(7), 0);
    // Held: bit 7 of the first byte (1). Then 30 bits of 12 34 56 F8.
    const std::uint32_t next30 = (0x12u | 0x34u << 8 | 0x56u << 16 | 0xF8u << 24) & 0x3FFFFFFFu;
    // The held bit and four new bytes make 33 bits, one more than a 32-bit word can hold. The
    // result, 0x70AC6825, has bit 31 clear, so it can't be taken for a marked value.
    EXPECT_EQ(bits.Get(31), static_cast<std::int32_t>(1u | next30 << 1));
    EXPECT_EQ(std::ftell(file.get()), 5);
}

TEST(Bitstream, FetchesBytesOnlyOnDemand) {
    const auto file = StreamOf(NoiseBytes(8, 1));
    tcBitstream bits(file.get());
    for (long handedOut = 1; handedOut <= 64; ++handedOut) {
        bits.Get(1);
        // Rounded up to whole bytes: after 8 bits the position is 1, and the ninth bit moves it to
        // 2.
        EXPECT_EQ(std::ftell(file.get()), (handedOut + 7) / 8) << handedOut << " bits";
    }
}

TEST(Bitstream, CountAbove31PrintsItsLineAndReadsNothing) {
    const auto file = StreamOf({0x12, 0x34, 0x56, 0x78, 0x9A});
    tcLinesLog log;
    tcBitstream bits(file.get(), log);
    EXPECT_THROW(bits.Get(32), tcDecodeError);
    EXPECT_EQ(log.Text(), "Error: tcBitstream Get() count exceeded 31 bits.\n");
    EXPECT_EQ(std::ftell(file.get()), 0);
}

// A Need() of more than 8 bits may want two bytes; where the stream holds
// one, the cursor runs out with that byte taken, as a reader of one byte at
// a time would have taken it, and the stream is left at its end. With two
// bytes the same Need() is met.
TEST(BitCursor, NeedOfTwoBytesWithOneLeftRunsOut) {
    struct tcCase {
        const char* name;
        tcBytes bytes;
        std::uint32_t heldBits; // taken with a Need() of their own first
        bool met;
    };
    // In the second case 3 bits are left of 0x07, and 0xA5 brings them to 11, one short of the 12
    // wanted.
    const tcCase cases[] = {
        {"one byte, none in hand", {0xA5}, 0, false},
        {"one byte after 3 bits of another", {0x07, 0xA5}, 5, false},
        {"two bytes, none in hand", {0xA5, 0x3C}, 0, true},
    };
    for (const auto fetch :
         {tcBitCursor::tcFetch::OneByteAtATime, tcBitCursor::tcFetch::ReadAhead}) {
        for (const tcCase& c : cases) {
            SCOPED_TRACE(c.name);
            const auto file = StreamOf(c.bytes);
            tcBitstream bitstream(file.get());
            tcBitCursor bits(bitstream, fetch);
            ASSERT_TRUE(bits.Need(c.heldBits));
            bits.Take(c.heldBits);
            EXPECT_EQ(bits.Need(12), c.met);
            EXPECT_EQ(bits.RanOut(), !c.met);
            // The two bytes give 0x3CA5, whose low 12 bits are 0xCA5. After a failed Need() the
            // whole value is 0, not the bits that were there, and bytes[1] must not be read, as a
            // case may have one byte.
            const std::uint32_t wanted = c.met ? (c.bytes[0] | c.bytes[1] << 8) & 0xFFF : 0;
            EXPECT_EQ(bits.Take(12), wanted) << "missing bits read as 0";
            bits.Release();
            EXPECT_EQ(std::ftell(file.get()), static_cast<long>(c.bytes.size()));
            // Taking exactly the last byte must not leave the end-of-file state set; only a Need()
            // that ran out does.
            EXPECT_EQ(std::feof(file.get()) != 0, !c.met);
        }
    }
}

} // namespace
