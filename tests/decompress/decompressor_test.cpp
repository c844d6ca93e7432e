/*
 * Checks the decoder in two stages: the two header bytes, read when it is constructed, and then
 * the tokens it reads one at a time. Token streams are put together bit by bit from the code
 * tables, so the expected numbers don't depend on the encoder; the encoder is then held to the
 * same bytes. The streams that stop early show which tokens survive a cut and which become the end
 * of input.
 */
#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <optional>

#include "decompress/fixed_codes.h"
#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tools/implode/bit_writer.h"
#include "tools/implode/implode_writer.h"

namespace {

struct tcHeaderCase {
    const char* name;
    tcBytes stream;
    const char* printed;
    std::optional<std::uint32_t> windowSize; // empty: the header is refused
    // The stream position once the header was accepted or refused; a refused mode byte leaves the
    // second byte unread.
    long bytesRead;
};

// The second byte is the number of low distance bits, 4 to 6, and the window is 1 << (bits + 6): 4
// gives 1024 and 6 gives 4096. In the empty case the reader's end mark itself is printed as the
// mode, hence the negative number.
const tcHeaderCase HEADER_CASES[] = {
    {"Window1024", {0x00, 0x04}, "Literal setting: 0\n", 1024, 2},
    {"Window2048", {0x00, 0x05}, "Literal setting: 0\n", 2048, 2},
    {"Window4096", {0x00, 0x06}, "Literal setting: 0\n", 4096, 2},
    {"CodedLiterals",
     {0x01, 0x04},
     "Literal setting: 1\nError: Variable-length literals are not supported.\n",
     {},
     1},
    {"ModeTwo", {0x02, 0x04}, "Literal setting: 2\nError: Bad header.\n", {}, 1},
    {"Mode255", {0xFF, 0x04}, "Literal setting: 255\nError: Bad header.\n", {}, 1},
    {"DictionaryThree",
     {0x00, 0x03},
     "Literal setting: 0\nError: Bad second header byte.\n",
     {},
     2},
    {"DictionarySeven",
     {0x00, 0x07},
     "Literal setting: 0\nError: Bad second header byte.\n",
     {},
     2},
    {"OnlyModeByte", {0x00}, "Literal setting: 0\nError: Bad second header byte.\n", {}, 1},
    {"Empty", {}, "Literal setting: -2147483648\nError: Bad header.\n", {}, 0},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const tcHeaderCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state; it lets both tests below run over the same cases.
class StreamHeader : public testing::TestWithParam<tcHeaderCase> {};

TEST_P(StreamHeader, PrintsTheModeThenAcceptsOrRefuses) {
    const tcHeaderCase& c = GetParam();
    tcDecoderOver d(c.stream);
    EXPECT_EQ(d.Lines(), c.printed);
    EXPECT_EQ(d.StreamPos(), c.bytesRead);
    // Must stop the test on a mismatch: past it, an accepted header is known to have a windowSize
    // to dereference and a second byte to compare.
    ASSERT_EQ(d.Refused(), !c.windowSize.has_value());
    if (!d.Refused()) {
        EXPECT_EQ(d.Decoder().WindowSize(), *c.windowSize);
        EXPECT_EQ(d.Decoder().DictionaryBits(), c.stream[1]);
        EXPECT_EQ(d.Decoder().WindowPos(), 0u);
    }
}

// A decoder given no log prints its lines on standard output, as it always
// has: there a host that keeps IExtractHost's default log, as the dialogs
// do, shows them.
TEST_P(StreamHeader, PrintsOnStandardOutputWithoutALog) {
    const tcHeaderCase& c = GetParam();
    const tcFilePtr stream = StreamOf(c.stream);
    // Capturing starts before the decoder is constructed, because the constructor prints. A
    // refusal is caught inside, so that the capture is ended for refused headers too.
    testing::internal::CaptureStdout();
    try {
        tcBitstream bits(stream.get());
        const tcDecompressor decoder(bits);
    } catch (const tcDecodeError&) {
        // Refused: the lines say so.
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StreamHeader, testing::ValuesIn(HEADER_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// Header 00 <dictionaryBits>, then the given code bits as the tables list them.
tcBytes StreamOfCodes(std::uint8_t dictionaryBits, std::initializer_list<std::string_view> codes) {
    tcBitWriter writer;
    writer.PutByte(0);
    writer.PutByte(dictionaryBits);
    for (const auto code : codes) {
        writer.PutCode(code);
    }
    return writer.Bytes();
}

TEST(ReadToken, DecodesTheHandCheckedVector) {
    // After the header, a 0 flag and eight bits give 0x41, then the same again gives 0x42, ending
    // inside 0xCD. The copy is flag 1, length code 1 0 0 (4), distance code 1 1 (0) and low bits 1
    // 0 0 0 (1). The end is flag 1, seven zeros and eight ones: 264 + 255 = 519.
    tcDecoderOver d({0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0, 0x0F});
    tcToken t = d.Next();
    EXPECT_EQ(t.nType, tcTokenType::Literal);
    EXPECT_EQ(t.nLiteral, 0x41);
    t = d.Next();
    EXPECT_EQ(t.nType, tcTokenType::Literal);
    EXPECT_EQ(t.nLiteral, 0x42);
    t = d.Next();
    EXPECT_EQ(t.nType, tcTokenType::Copy);
    EXPECT_EQ(t.nLength, 4u);
    EXPECT_EQ(t.nDistance, 1u);
    t = d.Next();
    EXPECT_EQ(t.nType, tcTokenType::EndOfStream);
    EXPECT_EQ(t.nLength, END_OF_STREAM_LENGTH);
    EXPECT_EQ(d.StreamPos(), 8) << "the last four bits stay unread";
}

// A copy token written from the tables by hand: flag, length code, extra
// bits, distance code, low bits.
tcBytes HandWrittenCopy(std::uint8_t dictionaryBits, const tcLengthCode& length,
                        std::uint32_t extra, std::string_view distanceCode, std::uint32_t low) {
    tcBitWriter writer;
    writer.PutByte(0);
    writer.PutByte(dictionaryBits);
    writer.PutBit(true);
    writer.PutCode(length.bits);
    writer.PutBits(extra, length.extraBits);
    // The length decides how many low bits follow the distance code: two for a copy of 2,
    // otherwise as many as the header says. This is why the length has to come first in the
    // stream.
    const std::uint32_t lowBits = length.base + extra == 2 ? 2 : dictionaryBits;
    writer.PutCode(distanceCode);
    writer.PutBits(low, lowBits);
    return writer.Bytes();
}

// The same single token from the encoder, with no end of stream after it, so that it can be
// compared byte for byte with HandWrittenCopy().
tcBytes EncodedCopy(std::uint8_t dictionaryBits, std::uint32_t length, std::uint32_t distance) {
    tcImplodeWriter writer(dictionaryBits);
    writer.Copy(length, distance);
    return writer.Bytes();
}

TEST(LengthCodes, EveryLengthDecodesFromTheTableAndEncodesToIt) {
    for (const tcLengthCode& row : LENGTH_CODES) {
        for (std::uint32_t extra = 0; extra < (1u << row.extraBits); ++extra) {
            const std::uint32_t length = row.base + extra;
            // The highest extra value of the last row means the end, not a copy, and has no
            // distance to compare.
            if (length == END_OF_STREAM_LENGTH) {
                continue;
            }
            const tcBytes stream = HandWrittenCopy(4, row, extra, DISTANCE_CODES[0], 0);
            tcDecoderOver d(stream);
            const tcToken t = d.Next();
            EXPECT_EQ(t.nType, tcTokenType::Copy) << row.bits;
            EXPECT_EQ(t.nLength, length) << row.bits << " + " << extra;
            EXPECT_EQ(EncodedCopy(4, length, 0), stream) << "length " << length;
        }
    }
}

TEST(LengthCodes, LongestCopyAndTheEndOfStreamCode) {
    const tcLengthCode& longest = LENGTH_CODES[15];
    tcDecoderOver copy(HandWrittenCopy(4, longest, 254, DISTANCE_CODES[0], 0));
    EXPECT_EQ(copy.Next().nLength, 518u);

    // Flag, seven code bits and eight extra bits fill exactly two bytes after the header. The 1 1
    // behind them falls into a fifth byte, so a decoder that went on to read a distance would move
    // the position to 5.
    tcDecoderOver end(StreamOfCodes(4, {"1", longest.bits, "1 1 1 1 1 1 1 1", "1 1"}));
    const tcToken t = end.Next();
    EXPECT_EQ(t.nType, tcTokenType::EndOfStream);
    EXPECT_EQ(t.nLength, 519u);
    EXPECT_EQ(end.StreamPos(), 4) << "no distance bits follow the end code";
}

TEST(DistanceCodes, EveryHighCodeDecodesFromTheTableAndEncodesToIt) {
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        const std::uint32_t lowMax = (1u << dictionaryBits) - 1;
        for (std::uint32_t high = 0; high < 64; ++high) {
            // No low bits, only the lowest, and all of them: the middle one shows a reversed bit
            // order. With 4 bits, high 63 and low 15 give 63 * 16 + 15 = 1023, the window size
            // less one.
            for (const std::uint32_t low : {0u, 1u, lowMax}) {
                const tcBytes stream =
                    HandWrittenCopy(dictionaryBits, LENGTH_CODES[0], 0, DISTANCE_CODES[high], low);
                tcDecoderOver d(stream);
                const std::uint32_t distance = high << dictionaryBits | low;
                EXPECT_EQ(d.Next().nDistance, distance) << DISTANCE_CODES[high];
                EXPECT_EQ(EncodedCopy(dictionaryBits, 3, distance), stream)
                    << "distance " << distance;
            }
        }
    }
}

TEST(DistanceCodes, LengthTwoTakesTwoLowBitsWhateverTheWindow) {
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        for (const std::uint32_t high : {0u, 21u, 63u}) {
            tcBytes stream =
                HandWrittenCopy(dictionaryBits, LENGTH_CODES[1], 0, DISTANCE_CODES[high], 3);
            tcDecoderOver d(stream);
            const tcToken t = d.Next();
            EXPECT_EQ(t.nLength, 2u);
            // The shift is 2 even where the header says 6, so the largest value here is 63 * 4 + 3
            // = 255.
            EXPECT_EQ(t.nDistance, high << 2 | 3u);
        }
    }
}

TEST(ReverseBitsTest, ReversesTheLowBitsOnly) {
    // Bits above the width are dropped: 0xFFF1 at width 4 counts as 0001 and gives 1000. Width 0
    // gives 0.
    struct {
        std::uint32_t value, width, reversed;
    } const cases[] = {{0b01, 2, 0b10},     {0b110, 3, 0b011}, {0b0001, 4, 0b1000},
                       {0xFFF1, 4, 0b1000}, {0x5, 0, 0},       {0b1011, 4, 0b1101}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReverseBits(c.value, c.width), c.reversed) << c.value << "/" << c.width;
    }
}

// A stream that stops anywhere inside a copy's codes yields the end of input,
// never a length or distance made from the end-of-input mark.
TEST(ReadToken, InputEndingInsideACopyIsTheEndOfInput) {
    // Extra and low bits are written lowest first: 0 1 1 1 1 1 1 1 is 254 and 1 0 1 0 1 0 is 21.
    // Cut to 3 bytes, the stream ends right after the length code, and cut to 4, right after the
    // extra bits, before the distance code.
    const tcBytes whole = StreamOfCodes(
        6, {"1", "0 0 0 0 0 0 0", "0 1 1 1 1 1 1 1", DISTANCE_CODES[40], "1 0 1 0 1 0"});
    // Every cut that leaves the flag bit but not the whole token.
    for (std::size_t size = 3; size < whole.size(); ++size) {
        tcDecoderOver d(tcBytes(whole.begin(), whole.begin() + static_cast<long>(size)));
        EXPECT_EQ(d.Next().nType, tcTokenType::EndOfInput) << size << " bytes";
    }
    tcDecoderOver full(whole);
    const tcToken t = full.Next();
    EXPECT_EQ(t.nType, tcTokenType::Copy);
    EXPECT_EQ(t.nLength, 264u + 254u);
    EXPECT_EQ(t.nDistance, 40u << 6 | 0b010101u);
}

TEST(ReadToken, InputEndingInsideALiteralKeepsItsBits) {
    // 0x82 holds the flag 0 and only seven bits of the literal, 1000001. The missing eighth reads
    // as 0, so the token is still 0x41, and the end of input shows only in the next one.
    tcDecoderOver d({0x00, 0x04, 0x82});
    const tcToken t = d.Next();
    EXPECT_EQ(t.nType, tcTokenType::Literal);
    EXPECT_EQ(t.nLiteral, 0x41);
    EXPECT_EQ(d.Next().nType, tcTokenType::EndOfInput);
}

} // namespace
