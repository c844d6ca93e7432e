// Damaged archives: each gives one defined outcome, and whatever was
// extracted before the fault is byte-exact.
#include "archive/entry_extractor.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>

#include "archive/layout.h"
#include "decompress/decompressor.h"
#include "tests/support/archive_folder.h"
#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/bit_writer.h"
#include "tools/implode/compressor.h"
#include "tools/implode/implode_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t HEADER = ARCHIVE_HEADER_SIZE;
constexpr std::size_t RECORD = DIRECTORY_RECORD_SIZE;
constexpr std::size_t CHUNK_HEADER = BUILDER_CHUNK_HEADER_SIZE;

tcBytes Stream(const tcBytes& content, std::uint8_t dictionaryBits) {
    return ImplodeStream(content.data(), content.size(), dictionaryBits);
}

tcBytes Bytes(std::string_view text) {
    return tcBytes(text.begin(), text.end());
}

// The message of the decoder's "Error: " line among `printed`, or "" when
// there is none.
std::string ErrorMessage(const std::string& printed) {
    const std::string prefix = "Error: ";
    const std::size_t at = printed.rfind(prefix);
    if (at == std::string::npos) {
        return "";
    }
    // Its stop gives way to the cause's own words.
    const std::size_t end = printed.find(".\n", at);
    return printed.substr(at + prefix.size(), end - at - prefix.size());
}

class DamagedArchive : public testing::Test {
protected:
    // Writes `archive` and extracts entry `index` from it, with the
    // decoders' lines of this extraction alone in the host's log.
    tcExtractResult Extract(const tcBytes& archive, std::int32_t index) {
        host.Clear();
        return ExtractEntry(dir.Archive(archive), dir.Output(), index, host);
    }
    // What an entry left: its file once extracted, else the .part file that
    // keeps what was expanded before the fault, there only when something
    // was.
    tcBytes WrittenBy(const std::string& name, const tcExtractResult& result) const {
        if (result) {
            return ReadFile(fs::path(dir.Output()) / name);
        }
        const fs::path part = fs::path(dir.Output()) / (name + ".part");
        if (!fs::exists(part)) {
            return {};
        }
        tcBytes bytes = ReadFile(part);
        EXPECT_FALSE(bytes.empty()) << "an empty " << part << " is left";
        return bytes;
    }

    tcArchiveFolder dir;
    tcRecordingHost host;
};

// --- The archive cut at every length -------------------------------------

// Two entries of one chunk each, with different windows, as small as still
// holds literals and copies of several reaches.
struct tcTwoEntries {
    tcBytes content[2] = {PatternBytes(500, 31), PatternBytes(300, 32)};
    const char* names[2] = {"ARCH3D.BSA", "DAGGER.SND"};
    tcBytes archive = BuildArchive(
        {ImplodedEntry(names[0], content[0], 4), ImplodedEntry(names[1], content[1], 6)});
    // Where each entry's chunk header begins and its data ends.
    std::size_t dataStart[2] = {};
    std::size_t dataEnd[2] = {};

    tcTwoEntries() {
        dataStart[0] = HEADER + 2 * RECORD;
        dataEnd[0] = dataStart[0] + ImplodeEntry(content[0], 4).size();
        dataStart[1] = dataEnd[0];
        dataEnd[1] = archive.size();
    }
};

TEST_F(DamagedArchive, CutAtEveryLengthEndsInADefinedOutcome) {
    const tcTwoEntries two;
    std::map<std::string, int> outcomes; // by the last entry tried, for the test's record
    for (std::size_t length = 0; length <= two.archive.size(); ++length) {
        SCOPED_TRACE("archive cut to " + std::to_string(length) + " bytes");
        const tcBytes cut = Prefix(two.archive, length);
        dir.ClearOutput();
        // As the Extract command: entry 1 only once entry 0 is extracted.
        for (std::int32_t index = 0; index < 2; ++index) {
            const tcExtractResult result = Extract(cut, index);
            ++outcomes["Entry" + std::to_string(index) + StatusName(result.status)];
            const fs::path file = fs::path(dir.Output()) / two.names[index];
            const tcBytes& content = two.content[index];
            if (length < HEADER + RECORD * static_cast<std::size_t>(index + 1)) {
                EXPECT_EQ(result.status, tcExtractStatus::Damaged);
                EXPECT_NE(
                    result.cause.find(length < HEADER ? "archive header" : "directory record"),
                    std::string::npos)
                    << result.cause;
                EXPECT_FALSE(fs::exists(file));
                break;
            }
            const tcBytes written = WrittenBy(two.names[index], result);
            if (length >= two.dataEnd[index]) {
                EXPECT_TRUE(result) << result.cause;
                EXPECT_EQ(written, content);
                continue;
            }
            ASSERT_EQ(result.status, tcExtractStatus::Damaged) << result.cause;
            if (written.size() == content.size()) {
                // Only the end-of-stream code, or bits of the last literal,
                // were lost: the entry looks complete but is not.
                EXPECT_NE(result.cause.find("in chunk 1 of 1: the archive ends inside this "
                                            "chunk's stream (offset " +
                                            std::to_string(two.dataStart[index] + CHUNK_HEADER)),
                          std::string::npos)
                    << result.cause;
                EXPECT_EQ(ErrorMessage(host.log.Text()), "");
            } else {
                ASSERT_NE(ErrorMessage(host.log.Text()), "");
                EXPECT_NE(result.cause.find(ErrorMessage(host.log.Text())), std::string::npos);
                const bool cutBeforeTheStream = length < two.dataStart[index] + CHUNK_HEADER + 2;
                EXPECT_NE(result.cause.find(cutBeforeTheStream ? "in chunk 1 " : "in chunk 2"),
                          std::string::npos)
                    << result.cause;
            }
            // The chunk's bytes up to the cut, of which only a literal cut
            // short may differ, in the bits it lost.
            ASSERT_LE(written.size(), content.size());
            if (!written.empty()) {
                EXPECT_EQ(Prefix(written, written.size() - 1), Prefix(content, written.size() - 1));
            }
            break;
        }
    }
    for (const auto& [outcome, count] : outcomes) {
        RecordProperty(outcome, count);
    }
}

// --- One case per damage --------------------------------------------------

// Where a stream is cut so that it ends inside one field of a token.
enum class tcCutField { Literal, LengthCode, LengthExtraBits, DistanceCode, DistanceLowBits };

struct tcCutStream {
    tcBytes stream;
    std::size_t fieldBegin = 0; // bits
    std::size_t fieldEnd = 0;
};

// The literals "ABC", a copy of length 274 and the end-of-stream code, cut
// after the byte in which `field` begins. The distance code is long or short
// so that the field asked for crosses a byte boundary.
tcCutStream StreamCutInside(tcCutField field) {
    tcBitWriter bits;
    tcCutStream cut;
    auto begin = [&](tcCutField f) {
        if (f == field) {
            cut.fieldBegin = bits.BitCount();
        }
    };
    auto end = [&](tcCutField f) {
        if (f == field) {
            cut.fieldEnd = bits.BitCount();
        }
    };
    bits.PutByte(0);
    bits.PutByte(4);
    for (const char c : {'A', 'B', 'C'}) {
        bits.PutBit(false);
        begin(tcCutField::Literal);
        bits.PutByte(static_cast<std::uint8_t>(c));
    }
    end(tcCutField::Literal);
    bits.PutBit(true);
    begin(tcCutField::LengthCode);
    bits.PutCode("0 0 0 0 0 0 0");
    end(tcCutField::LengthCode);
    begin(tcCutField::LengthExtraBits);
    bits.PutBits(10, 8);
    end(tcCutField::LengthExtraBits);
    begin(tcCutField::DistanceCode);
    bits.PutCode(field == tcCutField::DistanceLowBits ? "1 1" : "0 0 0 0 0 0 0 0");
    end(tcCutField::DistanceCode);
    begin(tcCutField::DistanceLowBits);
    bits.PutBits(5, 4);
    end(tcCutField::DistanceLowBits);
    bits.PutBit(true);
    bits.PutCode("0 0 0 0 0 0 0");
    bits.PutBits(255, 8);
    cut.stream = Prefix(bits.Bytes(), cut.fieldBegin / 8 + 1);
    return cut;
}

// Entry 0 of an archive whose only record is followed by `data`.
tcBytes OneEntry(std::int32_t unpackedSize, const tcBytes& data, std::string name = "ENTRY.BIN") {
    return BuildArchive({{std::move(name), unpackedSize, data}});
}

tcBytes WithRecord(tcBytes archive, std::size_t index, std::int32_t unpackedSize,
                   const std::string& name, std::int32_t dataOffset) {
    const tcBytes record = EncodeRecord(unpackedSize, name, dataOffset);
    std::copy(record.begin(), record.end(),
              archive.begin() + static_cast<std::ptrdiff_t>(HEADER + RECORD * index));
    return archive;
}

tcBytes WithDirectoryOffset(tcBytes archive, std::int32_t offset) {
    for (std::size_t i = 0; i < 4; ++i) {
        archive[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(offset) >> (8 * i));
    }
    return archive;
}

struct tcDamagedCase {
    const char* name;
    tcBytes archive;
    std::int32_t index;
    tcExtractStatus status;
    std::string cause; // a part of it; for Damaged, the decoder's message
    std::string file;  // the one output file expected, "" for none
    tcBytes output;
};

TEST_F(DamagedArchive, EachDamageHasItsOutcome) {
    const tcBytes small = PatternBytes(300, 41);
    const tcBytes smallChunk = Chunk(Stream(small, 5));
    const tcBytes two = BuildArchive({ImplodedEntry("ARCH3D.BSA", small, 4),
                                      ImplodedEntry("DAGGER.SND", PatternBytes(200, 42), 6)});
    const auto size = static_cast<std::int32_t>(two.size());

    // One record and no second: the directory at the end of the file.
    const tcBytes oneRecordAtTheEnd = WithDirectoryOffset(
        Concat({tcBytes(HEADER, 0), smallChunk,
                EncodeRecord(300, "ARCH3D.BSA", static_cast<std::int32_t>(HEADER))}),
        static_cast<std::int32_t>(HEADER + smallChunk.size()));
    // A third record that is nothing but damage: never read.
    const tcBytes junkThirdRecord = [&] {
        tcBytes archive = BuildArchive({ImplodedEntry("A.BIN", {1}), ImplodedEntry("B.BIN", {2}),
                                        ImplodedEntry("C.BIN", {3})});
        return WithRecord(archive, 2, INT_MIN, "../..", INT_MIN);
    }();

    tcBytes emptyChunks;
    constexpr int EMPTY_CHUNKS = 2000;
    for (int i = 0; i < EMPTY_CHUNKS; ++i) {
        const tcBytes chunk = Chunk(Stream({}, 4));
        emptyChunks.insert(emptyChunks.end(), chunk.begin(), chunk.end());
    }

    // A second chunk that copies from before its own first byte reads the
    // zeros of its fresh window, not the first chunk's bytes.
    tcImplodeWriter reachBack(6);
    reachBack.Literal('E');
    reachBack.Copy(5, 1000);
    reachBack.EndOfStream();
    const tcBytes twoChunks = Concat({Chunk(Stream(Bytes("ABCD"), 6)), Chunk(reachBack.Bytes())});

    using enum tcExtractStatus;
    const tcDamagedCase cases[] = {
        // Offsets.
        {"NegativeSizeIsDamage",
         WithRecord(two, 0, -1, "ARCH3D.BSA", static_cast<std::int32_t>(HEADER + 2 * RECORD)),
         0,
         Damaged,
         "entry 0 ('ARCH3D.BSA') claims a size of -1 bytes",
         "",
         {}},
        // Nothing to read, so nothing to reach.
        {"EmptyEntryWithANegativeOffset",
         WithRecord(two, 0, 0, "ARCH3D.BSA", INT_MIN),
         0,
         Extracted,
         "",
         "ARCH3D.BSA",
         {}},
        {"DataOffsetBeyondTheEnd",
         WithRecord(two, 0, 300, "ARCH3D.BSA", size + 1000),
         0,
         Damaged,
         "Bad header",
         "ARCH3D.BSA",
         {}},
        {"DataOffsetIntoTheDirectory",
         WithRecord(two, 0, 300, "ARCH3D.BSA", 0),
         0,
         Damaged,
         "Bad second header byte",
         "ARCH3D.BSA",
         {}},
        {"DirectoryOffsetWrapsForRecordOne",
         WithDirectoryOffset(two, INT_MAX - 10),
         1,
         Damaged,
         "directory record 1 lies at offset -2147483634, which cannot be reached",
         "",
         {}},
        {"DataOffsetOfEntryOneNegative",
         WithRecord(two, 1, 200, "DAGGER.SND", INT_MIN),
         1,
         Damaged,
         "lies at offset -2147483648, which cannot be reached",
         "",
         {}},
        // unpackedSize.
        {"HugeSizeEndsAtTheArchiveEnd", OneEntry(INT_MAX, smallChunk), 0, Damaged, "Bad header",
         "ENTRY.BIN", small},
        {"HugeSizeOverEmptyChunksEnds",
         OneEntry(INT_MAX, emptyChunks),
         0,
         Damaged,
         "chunk " + std::to_string(EMPTY_CHUNKS + 1) + " of ",
         "ENTRY.BIN",
         {}},
        // Names.
        {"NameEndsAtItsNul", OneEntry(300, smallChunk, std::string("A.BIN\0/../x", 11)), 0,
         Extracted, "", "A.BIN", small},
        {"TwoDotsBeforeTheNul",
         OneEntry(300, smallChunk, std::string("..\0/x", 5)),
         0,
         Damaged,
         "not a plain file name",
         "",
         {}},
        {"DotsBeforeANameArePlain", OneEntry(300, smallChunk, "..SND"), 0, Extracted, "", "..SND",
         small},
        {"LeadingDotIsPlain", OneEntry(300, smallChunk, ".SND"), 0, Extracted, "", ".SND", small},
        {"ThirteenBytesEndingInASlash",
         OneEntry(300, smallChunk, "ABCDEFGHIJKL/"),
         0,
         Damaged,
         "not a plain file name",
         "",
         {}},
        // Streams cut inside a token: the bytes before it stay, the cut
        // copy yields nothing, a cut literal keeps the bits it has.
        {"EndsInsideALiteral", OneEntry(100, Chunk(StreamCutInside(tcCutField::Literal).stream)), 0,
         Damaged, "Bad header", "ENTRY.BIN", Bytes("AB\x03")},
        {"EndsInsideALengthCode",
         OneEntry(100, Chunk(StreamCutInside(tcCutField::LengthCode).stream)), 0, Damaged,
         "Bad header", "ENTRY.BIN", Bytes("ABC")},
        {"EndsInsideLengthExtraBits",
         OneEntry(100, Chunk(StreamCutInside(tcCutField::LengthExtraBits).stream)), 0, Damaged,
         "Bad header", "ENTRY.BIN", Bytes("ABC")},
        {"EndsInsideADistanceCode",
         OneEntry(100, Chunk(StreamCutInside(tcCutField::DistanceCode).stream)), 0, Damaged,
         "Bad header", "ENTRY.BIN", Bytes("ABC")},
        {"EndsInsideDistanceLowBits",
         OneEntry(100, Chunk(StreamCutInside(tcCutField::DistanceLowBits).stream)), 0, Damaged,
         "Bad header", "ENTRY.BIN", Bytes("ABC")},
        // Reaching unpackedSize does not make a cut stream whole: a literal
        // short of bits once passed for extracted.
        {"LiteralCutShortAtTheSize",
         OneEntry(3, Chunk(StreamCutInside(tcCutField::Literal).stream)), 0, Damaged,
         "the archive ends inside this chunk's stream", "ENTRY.BIN", Bytes("AB\x03")},
        {"CopyCutShortAtTheSize",
         OneEntry(3, Chunk(StreamCutInside(tcCutField::DistanceCode).stream)), 0, Damaged,
         "the archive ends inside this chunk's stream", "ENTRY.BIN", Bytes("ABC")},
        // Distances.
        {"CopyBeforeTheChunkGivesZeros", OneEntry(10, twoChunks), 0, Extracted, "", "ENTRY.BIN",
         Concat({Bytes("ABCDE"), tcBytes(5, 0)})},
        // Records.
        {"OneRecordEntryZero", oneRecordAtTheEnd, 0, Extracted, "", "ARCH3D.BSA", small},
        {"OneRecordEntryOne",
         oneRecordAtTheEnd,
         1,
         Damaged,
         "directory record 1 at offset " + std::to_string(oneRecordAtTheEnd.size()) +
             " is truncated",
         "",
         {}},
        {"OneRecordThenDataReadsTheChunkHeaderAsRecordOne",
         BuildArchive({ImplodedEntry("ARCH3D.BSA", small)}),
         1,
         Damaged,
         "claims a size of -",
         "",
         {}},
        {"JunkThirdRecordIsNeverRead", junkThirdRecord, 1, Extracted, "", "B.BIN", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.ClearOutput();
        const tcExtractResult result = Extract(c.archive, c.index);
        EXPECT_EQ(result.status, c.status) << result.cause;
        EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        // Whatever the decoder reported is also in the cause.
        EXPECT_NE(result.cause.find(ErrorMessage(host.log.Text())), std::string::npos)
            << result.cause;
        if (c.status != Damaged) {
            EXPECT_EQ(ErrorMessage(host.log.Text()), "");
        }
        if (c.file.empty()) {
            EXPECT_EQ(dir.OutputNames(), std::vector<std::string>{});
            EXPECT_TRUE(host.calls.empty());
        } else if (!result && c.output.empty()) {
            // Damage before the first byte leaves nothing to keep.
            EXPECT_EQ(dir.OutputNames(), std::vector<std::string>{});
        } else {
            const std::string kept = result ? c.file : c.file + ".part";
            EXPECT_EQ(dir.OutputNames(), std::vector<std::string>{kept});
            EXPECT_EQ(ReadFile(fs::path(dir.Output()) / kept), c.output);
        }
    }
}

TEST_F(DamagedArchive, CutStreamsEndInsideTheFieldNamed) {
    for (const auto field :
         {tcCutField::Literal, tcCutField::LengthCode, tcCutField::LengthExtraBits,
          tcCutField::DistanceCode, tcCutField::DistanceLowBits}) {
        const tcCutStream cut = StreamCutInside(field);
        const std::size_t bits = 8 * cut.stream.size();
        EXPECT_GT(bits, cut.fieldBegin);
        EXPECT_LT(bits, cut.fieldEnd);
    }
}

// --- Bit flips ------------------------------------------------------------

// For each byte of `stream`, how many bytes the tokens that lie wholly
// before it expand to: a flip in that byte cannot change them.
std::vector<std::size_t> BytesBeforeEachByte(const tcBytes& stream) {
    std::vector<std::size_t> before;
    tcDecoderOver d(stream);
    std::size_t produced = 0;
    for (;;) {
        const tcToken token = d.Next();
        if (token.nType != tcTokenType::Literal && token.nType != tcTokenType::Copy) {
            break;
        }
        // The bytes up to the one that held the token's last bit.
        before.resize(static_cast<std::size_t>(d.StreamPos()), produced);
        produced += token.nType == tcTokenType::Literal ? 1 : token.nLength;
    }
    before.resize(stream.size(), produced);
    return before;
}

// The archive from an entry's stream on, as its first chunk reads it, in
// one temporary stream whose bits are flipped in place: thousands of flips
// take no file each.
class tcFlippedStream {
public:
    explicit tcFlippedStream(tcBytes bytes)
        : m_bytes(std::move(bytes)), m_file(StreamOf(m_bytes)) {}

    // The stream at its start, with `bit` flipped and the flip before undone.
    std::FILE* With(std::size_t bit) {
        Put(m_nFlipped, m_bytes[m_nFlipped]);
        m_nFlipped = bit / 8;
        Put(m_nFlipped, static_cast<std::uint8_t>(m_bytes[m_nFlipped] ^ (1u << (bit % 8))));
        std::rewind(m_file.get());
        return m_file.get();
    }

private:
    void Put(std::size_t at, std::uint8_t byte) {
        std::fseek(m_file.get(), static_cast<long>(at), SEEK_SET);
        std::fputc(byte, m_file.get());
    }

    tcBytes m_bytes;
    tcFilePtr m_file;
    std::size_t m_nFlipped = 0;
};

// What a flip does to an entry's only chunk, up to the entry's size.
enum class tcFlipOutcome { Refused, SameBytes, OtherBytes, FewerBytes };

// A flip, and what the chunk expanded to in memory.
struct tcFlip {
    std::size_t bit;
    tcBytes expanded; // up to the entry's size
    std::string lines;
};

// Every bit of each entry's stream flipped in turn, its chunk expanded in
// memory: the stream is not checked, so the entry may expand to other
// bytes, fewer or none, but never to other bytes before the flip, and the
// decoder reports nothing but a refused stream header. The first flip of
// each outcome is then extracted from a file, which keeps at least what the
// chunk expanded to, whatever the outcome, tells what the decoder reported,
// and for entry 1 leaves entry 0's file as it was.
TEST_F(DamagedArchive, FlippedBitsKeepTheBytesBeforeThem) {
    const tcTwoEntries two;
    std::map<tcFlipOutcome, int> outcomes;
    for (std::int32_t index = 0; index < 2; ++index) {
        const std::size_t streamStart = two.dataStart[index] + CHUNK_HEADER;
        const tcBytes& content = two.content[index];
        // The entry's stream and what follows it in the archive.
        const tcBytes rest(two.archive.begin() + static_cast<std::ptrdiff_t>(streamStart),
                           two.archive.end());
        const std::vector<std::size_t> unchanged =
            BytesBeforeEachByte(Prefix(rest, two.dataEnd[index] - streamStart));
        tcFlippedStream flipped(rest);
        std::map<tcFlipOutcome, tcFlip> firstOfEach;
        for (std::size_t bit = 0; bit < 8 * unchanged.size(); ++bit) {
            SCOPED_TRACE("entry " + std::to_string(index) + ", bit " + std::to_string(bit));
            tcDecoderOver d(flipped.With(bit));
            const tcBytes expanded =
                d.Refused() ? tcBytes{} : d.Expand(static_cast<std::uint32_t>(content.size()));
            ASSERT_GE(expanded.size(), unchanged[bit / 8]);
            EXPECT_EQ(Prefix(expanded, unchanged[bit / 8]), Prefix(content, unchanged[bit / 8]));
            EXPECT_EQ(ErrorMessage(d.Lines()) != "", d.Refused()) << d.Lines();
            EXPECT_TRUE(!d.Refused() || bit < 16) << "refused past the stream header";
            const tcFlipOutcome outcome = d.Refused()           ? tcFlipOutcome::Refused
                                          : expanded == content ? tcFlipOutcome::SameBytes
                                          : expanded.size() == content.size()
                                              ? tcFlipOutcome::OtherBytes
                                              : tcFlipOutcome::FewerBytes;
            ++outcomes[outcome];
            firstOfEach.try_emplace(outcome, tcFlip{bit, expanded, d.Lines()});
        }

        // Entry 1 beside entry 0, as the command leaves it.
        if (index == 1) {
            ASSERT_TRUE(Extract(two.archive, 0));
        }
        const std::string name = two.names[index];
        for (const auto& [outcome, flip] : firstOfEach) {
            SCOPED_TRACE("entry " + std::to_string(index) + ", bit " + std::to_string(flip.bit) +
                         " extracted from a file");
            tcBytes archive = two.archive;
            archive[streamStart + flip.bit / 8] ^= static_cast<std::uint8_t>(1u << (flip.bit % 8));
            const tcExtractResult result = Extract(archive, index);
            ASSERT_TRUE(result || result.status == tcExtractStatus::Damaged) << result.cause;
            const tcBytes written = WrittenBy(name, result);
            ASSERT_GE(written.size(), flip.expanded.size());
            EXPECT_EQ(Prefix(written, flip.expanded.size()), flip.expanded);
            EXPECT_TRUE(host.log.Text().starts_with(flip.lines)) << host.log.Text();
            EXPECT_NE(result.cause.find(ErrorMessage(host.log.Text())), std::string::npos)
                << result.cause;
            if (result) {
                EXPECT_GE(written.size(), content.size());
            } else if (!written.empty()) {
                const std::string part = OutputPath(dir.Output(), name + ".part");
                EXPECT_NE(result.cause.find("; what was expanded is kept in '" + part + "'"),
                          std::string::npos)
                    << result.cause;
            }
            if (index == 1) {
                EXPECT_EQ(ReadFile(fs::path(dir.Output()) / two.names[0]), two.content[0]);
            }
            fs::remove(fs::path(dir.Output()) / (name + ".part"));
        }
    }
    RecordProperty("Refused", outcomes[tcFlipOutcome::Refused]);
    RecordProperty("SameBytes", outcomes[tcFlipOutcome::SameBytes]);
    RecordProperty("OtherBytes", outcomes[tcFlipOutcome::OtherBytes]);
    RecordProperty("FewerBytes", outcomes[tcFlipOutcome::FewerBytes]);
}

} // namespace
