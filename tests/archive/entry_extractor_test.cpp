/*
 * Builds small archives in a folder of its own, extracts or tests one entry of each, and checks
 * the outcome from every side a caller can see: the returned status and cause, the files in the
 * output folder, the calls made to the host and the lines the decoders log. The tests keep two
 * kinds of failure apart: Damaged for faults in the archive's content, Failed for files that
 * cannot be opened or read. They also hold that the final name appears on success alone; damage
 * met midway leaves a .part file instead. One recording host serves all cases of a test, so its
 * record must be emptied between them.
 */
#include "archive/entry_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive_reader.h"
#include "archive/layout.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/stored_names.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

// The most content one chunk holds in these tests. An entry of 2597152 bytes therefore takes three
// chunks, of 1048576, 1048576 and 500000 bytes, and the host hears of progress after each.
constexpr std::size_t MIB = 0x100000;
// How every cause of damage ends.
const std::string ADVICE = "; get PACKED.DAT again from the game's installer or store";

// Passing false for endCode leaves off the mark that closes the stream. The tests do so just for
// chunks of a full MIB, where the decoder has to stop because the chunk is full and not because
// the stream says so.
tcBytes Stream(const tcBytes& content, std::uint8_t dictionaryBits = 6, bool endCode = true) {
    return ImplodeStream(content.data(), content.size(), dictionaryBits, endCode);
}

// GoogleTest makes a new fixture for each test, so no archive, output file or host call passes
// from one test to the next. Cases looped over inside one test do share them.
class EntryExtractor : public testing::Test {
protected:
    // Extracts, with the decoders' lines of this extraction alone in the
    // host's log.
    tcExtractResult Extract(const std::string& archive, std::int32_t index) {
        // The log alone is emptied here; host.calls keeps growing, so a test that extracts more
        // than once and compares the calls must clear them itself.
        host.log.Clear();
        return ExtractEntry(archive, dir.Output(), index, host);
    }

    tcArchiveFolder dir;
    tcRecordingHost host;
};

TEST_F(EntryExtractor, ThreeChunksExtractByteForByte) {
    const tcBytes content = PatternBytes(2 * MIB + 500000, 3);
    // The empty entry comes first so that the entry under test has index 1, which makes the
    // extractor find a record and data that are not the first in the archive.
    const std::string archive =
        dir.Archive({ImplodedEntry("EMPTY", {}), ImplodedEntry("ARCH3D.BSA", content, 4)});
    const tcExtractResult result = Extract(archive, 1);
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), content);
    // The range is the entry's whole size, 2 * 1048576 + 500000 = 2597152, and each position is
    // the running total after a chunk, not the size of that chunk.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"ShowFileName ARCH3D.BSA", "SetProgressRange 2597152",
                                        "SetProgressPos 1048576", "SetProgressPos 2097152",
                                        "SetProgressPos 2597152"}));
    // One line for each chunk, since every chunk is a stream with a header of its own.
    EXPECT_EQ(host.log.Text(), "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n");
}

// The loop reads another chunk as long as the total written is below the entry's size. With a size
// of 1049576, the first chunk brings the total to 1048576, so a second is read; with 1000000, that
// same first chunk already ends the loop and the garbage after it is never decoded. The last chunk
// is written whole even where it passes the size: a size of 10 still gives 1000 bytes.
TEST_F(EntryExtractor, ChunkLoopEndsWhenTheTotalReachesUnpackedSize) {
    const tcBytes full = PatternBytes(MIB, 4);
    const tcBytes small = PatternBytes(1000, 5);
    const tcBytes garbage = {0x07, 0x07, 0x07};
    struct {
        const char* name;
        std::int32_t unpackedSize;
        tcBytes data;
        tcBytes output;
        std::vector<std::string> progress;
    } const cases[] = {
        {"SizeBelowFirstChunkReadsOneChunk",
         1000000,
         Concat({Chunk(Stream(full, 6, false)), garbage}),
         full,
         {"SetProgressPos 1048576"}},
        {"FullChunkWithoutEndCodeThenNext",
         static_cast<std::int32_t>(MIB + 1000),
         Concat({Chunk(Stream(full, 5, false)), Chunk(Stream(small, 4))}),
         Concat({full, small}),
         {"SetProgressPos 1048576", "SetProgressPos 1049576"}},
        {"EmptyChunkReportsAndGoesOn",
         1000,
         Concat({Chunk(Stream({})), Chunk(Stream(small))}),
         small,
         {"SetProgressPos 0", "SetProgressPos 1000"}},
        {"ZeroSizeReadsNoChunk", 0, garbage, {}, {}},
        {"LastChunkMayPassUnpackedSize", 10, Chunk(Stream(small)), small, {"SetProgressPos 1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        const std::string archive = dir.Archive({{"ENTRY.BIN", c.unpackedSize, c.data}});
        const tcExtractResult result = Extract(archive, 0);
        ASSERT_TRUE(result) << result.cause;
        EXPECT_EQ(ReadFile(dir / "out/ENTRY.BIN"), c.output);
        // The name and the range are expected even for a size of zero, where no chunk is read and
        // no position follows.
        std::vector<std::string> expected = {"ShowFileName ENTRY.BIN",
                                             "SetProgressRange " + std::to_string(c.unpackedSize)};
        expected.insert(expected.end(), c.progress.begin(), c.progress.end());
        EXPECT_EQ(host.calls, expected);
    }
}

TEST_F(EntryExtractor, OutputPathHasOneSeparator) {
    // preferred_separator is a wide character on Windows and a narrow one elsewhere; comparing it
    // with a wide literal compiles on both.
    const char sep = fs::path::preferred_separator == L'\\' ? '\\' : '/';
    const std::string name = "ARCH3D.BSA";
    const std::string one(1, sep);
    const struct {
        std::string folder;
        std::string path;
    } cases[] = {
        {"dir", "dir" + one + name},
        {"dir" + one, "dir" + one + name},
        {"", one + name},
        // Typed with '/', which Windows takes too: its own separator throughout.
        {"ro/", "ro" + one + name},
        {"a/b", "a" + one + "b" + one + name},
    };
    // An empty folder gives the separator followed by the name, so the path starts at the root and
    // not in the current folder.
    for (const auto& c : cases) {
        EXPECT_EQ(OutputPath(c.folder, name), c.path) << c.folder;
    }

    const std::string archive = dir.Archive({ImplodedEntry("X.BIN", {1, 2, 3})});
    // The same rule seen through a real extraction: a folder given with a trailing separator still
    // leads to out/X.BIN.
    ASSERT_TRUE(ExtractEntry(archive, dir.Output() + sep, 0, host));
    EXPECT_EQ(ReadFile(dir / "out/X.BIN"), (tcBytes{1, 2, 3}));
}

// A size below zero is the record's fault: the file there stays, and no
// file is begun.
TEST_F(EntryExtractor, NegativeSizeIsDamageAndKeepsTheOldFile) {
    const tcBytes earlier = {'o', 'l', 'd'};
    WriteFile(dir / "out/ENTRY.BIN", earlier);
    // INT32_MIN is included because it has no positive counterpart in 32 bits, so a check that
    // negated the size would go wrong on it alone.
    for (const std::int32_t size : {-1, -5, INT32_MIN}) {
        SCOPED_TRACE(size);
        host.calls.clear();
        const std::string archive = dir.Archive({{"ENTRY.BIN", size, Chunk(Stream({}))}});
        const tcExtractResult result = Extract(archive, 0);
        EXPECT_EQ(result.status, tcExtractStatus::Damaged);
        EXPECT_NE(result.cause.find("claims a size of " + std::to_string(size) + " bytes"),
                  std::string::npos)
            << result.cause;
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(ReadFile(dir / "out/ENTRY.BIN"), earlier);
        EXPECT_FALSE(fs::exists(dir / "out/ENTRY.BIN.part"));
    }
}

#if defined(__GLIBC__)
// A stream over `bytes` whose reads fail with EIO from byte `failAt` on, as a
// bad sector of an old CD does.
struct tcFailingDisc {
    tcBytes bytes;
    // Bytes before this offset are served as usual. Seeking to or past it succeeds; the error
    // comes with the next read there.
    std::size_t failAt;
    std::size_t at = 0;
};

// The stream keeps a pointer to the caller's struct and not a copy, so the struct must outlive the
// stream. The test declares the disc before the reader for this reason: locals are destroyed in
// reverse order.
tcFilePtr OpenFailingDisc(tcFailingDisc& failing) {
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& disc = *static_cast<tcFailingDisc*>(cookie);
        // Minus one tells stdio of an error, where zero would mean the end of the file. Returning
        // zero here would make the bad sector look like an archive cut short, which counts as
        // damage.
        if (disc.at >= disc.failAt) {
            errno = EIO;
            return -1;
        }
        // A read that would cross failAt is cut short, and the one after it fails. Asked for 4096
        // bytes at position 0 with failAt at 70, this gives 70 bytes first and EIO on the next
        // call. The check above has ensured that failAt - at is not below zero.
        const std::size_t count =
            std::min({size, disc.failAt - disc.at, disc.bytes.size() - disc.at});
        std::copy_n(disc.bytes.begin() + static_cast<std::ptrdiff_t>(disc.at), count, buffer);
        disc.at += count;
        return static_cast<ssize_t>(count);
    };
    io.seek = [](void* cookie, off64_t* offset, int whence) {
        auto& disc = *static_cast<tcFailingDisc*>(cookie);
        const off64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<off64_t>(disc.at)
                                                  : static_cast<off64_t>(disc.bytes.size());
        if (base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        // The new position must also be written back through offset, since that is how
        // fopencookie's caller learns where the stream now stands.
        disc.at = static_cast<std::size_t>(base + *offset);
        *offset = static_cast<off64_t>(disc.at);
        return 0;
    };
    return tcFilePtr(fopencookie(&failing, "rb", io));
}

// A read error is the system's fault, not damage, wherever it strikes: in
// a chunk's stream header, inside its tokens, or on the last byte once the
// entry's size is reached, where the end of the data would pass for the
// end of the entry. Nothing is left behind, and the old file stays.
TEST_F(EntryExtractor, ReadErrorsAreFailuresOfTheSystem) {
    const tcBytes content = PatternBytes(3000, 9);
    const tcBytes archive = BuildArchive({ImplodedEntry("ENTRY.BIN", content, 5)});
    // Where the first chunk's stream header starts, counted from the front of the archive: the
    // file header, the single directory record, then 36 bytes of the entry's data that come before
    // the stream.
    const std::size_t stream = ARCHIVE_HEADER_SIZE + DIRECTORY_RECORD_SIZE + 36;
    const tcBytes earlier = {'o', 'l', 'd'};
    // Every one of these offsets lies past the file header and the directory record, so the plan
    // can be made and the error strikes during the extraction itself.
    for (const std::size_t failAt : {stream, stream + 1, stream + 40, archive.size() - 1}) {
        SCOPED_TRACE(failAt);
        WriteFile(dir / "out/ENTRY.BIN", earlier);
        tcFailingDisc disc{archive, failAt};
        tcArchiveReader reader(dir.ArchivePath(), OpenFailingDisc(disc));
        const tcOutputPlan plan(reader, dir.Output());
        const tcExtractResult result = ExtractEntry(reader, plan, 0, host);
        EXPECT_EQ(result.status, tcExtractStatus::Failed) << result.cause;
        // The cause must carry the system's text for EIO, so errno has to survive from the failed
        // read until the message is made, whatever cleaning up is done in between.
        EXPECT_EQ(result.cause, "cannot read archive '" + dir.ArchivePath() +
                                    "' at 'ENTRY.BIN': " + std::strerror(EIO));
        EXPECT_EQ(ReadFile(dir / "out/ENTRY.BIN"), earlier);
        EXPECT_FALSE(fs::exists(dir / "out/ENTRY.BIN.part"));
    }
}
#endif

TEST_F(EntryExtractor, OverwritesAnExistingFile) {
    // The old file is longer than the new content, 5000 bytes against 3, so any part of it left
    // behind would show.
    WriteFile(dir / "out/X.BIN", tcBytes(5000, 9));
    ASSERT_TRUE(Extract(dir.Archive({ImplodedEntry("X.BIN", {1, 2, 3})}), 0));
    EXPECT_EQ(ReadFile(dir / "out/X.BIN"), (tcBytes{1, 2, 3}));
}

TEST_F(EntryExtractor, IndexBeyondTheDirectoryReadsWhateverLiesThere) {
    // Record 2 of a two-entry directory overlaps entry 0's data: it is read as
    // a record all the same and its name refused.
    const std::string archive =
        dir.Archive({ImplodedEntry("A.BIN", PatternBytes(100, 1)), ImplodedEntry("B.BIN", {})});
    EXPECT_EQ(Extract(archive, 2).status, tcExtractStatus::Damaged);
    // This record would start at 8 + 100000 * 25 = 2500008, far past the end of the file, so it
    // cannot be read at all.
    EXPECT_EQ(Extract(archive, 100000).status, tcExtractStatus::Damaged);
}

// Every fault of the archive's content found before the output file is
// opened is damage, and leaves no file and no host call behind.
TEST_F(EntryExtractor, ArchiveFaultsAreDamageFoundBeforeAnyOutput) {
    const tcBytes good = BuildArchive({ImplodedEntry("GOOD.BIN", {1, 2, 3})});
    // Swaps the only directory record of the good archive for another. The header takes bytes 0 to
    // 7, the record bytes 8 to 32, and the entry's data starts at 33, so an offset of 33 still
    // points at valid data.
    auto withRecord = [&](std::int32_t size, const std::string& name, std::int32_t offset) {
        tcBytes archive(good.begin(), good.begin() + 8);
        const tcBytes record = EncodeRecord(size, name, offset);
        archive.insert(archive.end(), record.begin(), record.end());
        archive.insert(archive.end(), good.begin() + 33, good.end());
        return archive;
    };
    // The offset is stored with its lowest byte first. Setting byte 3 to 0x80 sets the sign bit;
    // setting byte 2 to 0x10 adds 0x100000, far more than this small archive holds.
    tcBytes badDirectory = good;
    badDirectory[3] = 0x80; // a negative directoryOffset
    tcBytes farDirectory = good;
    farDirectory[2] = 0x10; // beyond the end of the file
    // Each cause is a piece of the message to look for, not the whole. In the last case the offset
    // is 15 below INT32_MAX: it is positive as stored, but adding 16 or more to it in 32 bits
    // wraps to a negative position, which must be caught before seeking.
    struct {
        const char* name;
        tcBytes archive;
        const char* cause;
    } const cases[] = {
        {"EmptyFile", {}, "archive header at offset 0 is truncated: only 0 of 8 bytes"},
        {"ShortHeader", tcBytes(good.begin(), good.begin() + 5), "only 5 of 8 bytes"},
        {"ShortRecord", tcBytes(good.begin(), good.begin() + 20),
         "directory record 0 at offset 8 is truncated"},
        {"NegativeDirectoryOffset", badDirectory, "cannot be reached"},
        {"DirectoryBeyondEnd", farDirectory, "is truncated"},
        {"NegativeDataOffset", withRecord(3, "GOOD.BIN", -1),
         "lies at offset -1, which cannot be reached"},
        {"DataOffsetWrapsNegative", withRecord(3, "GOOD.BIN", 0x7FFFFFF0), "cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Archive(c.archive);
        const tcExtractResult result = Extract(path, 0);
        EXPECT_EQ(result.status, tcExtractStatus::Damaged);
        EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        EXPECT_NE(result.cause.find(path), std::string::npos) << result.cause;
        EXPECT_TRUE(fs::is_empty(dir.Output()));
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.log.Text(), "");
    }
    for (const tcStoredName& name : StoredNames()) {
        if (name.plain) {
            continue;
        }
        SCOPED_TRACE(name.shown);
        const std::string path = dir.Archive(withRecord(3, name.stored, 33));
        // Both calls run before the loop body, so the checks after it cover extracting and testing
        // alike: neither may touch the host or the folder on account of a refused name.
        for (const tcExtractResult& result : {Extract(path, 0), TestEntry(path, 0, host)}) {
            EXPECT_EQ(result.status, tcExtractStatus::Damaged);
            EXPECT_NE(result.cause.find(
                          "archive '" + path + "' is damaged: entry 0 is stored as '" +
                          NameFromWindows1252(name.stored) + "', which is not a plain file name"),
                      std::string::npos)
                << result.cause;
        }
        EXPECT_TRUE(fs::is_empty(dir.Output()));
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(EntryExtractor, ThirteenByteNameWithoutNulIsTakenWhole) {
    // Nine letters, a dot and three more letters fill the 13 bytes of the name field, leaving no
    // room for a closing NUL. A reader that looked for one would run on into the next field of the
    // record.
    ASSERT_TRUE(Extract(dir.Archive({ImplodedEntry("ABCDEFGHI.BSA", {5})}), 0));
    EXPECT_EQ(ReadFile(dir / "out/ABCDEFGHI.BSA"), tcBytes{5});
}

// Entry 1 under entry 0's name, in any case, would replace entry 0's file.
TEST_F(EntryExtractor, EntryOneUnderEntryZerosNameIsRefused) {
    for (const char* name : {"ARCH3D.BSA", "arch3d.bsa", "Arch3D.Bsa"}) {
        SCOPED_TRACE(name);
        const std::string archive = dir.Archive(
            {ImplodedEntry("ARCH3D.BSA", {1, 2}), ImplodedEntry(name, PatternBytes(300, 1))});
        // Entry 0 must still extract: the clash is held against the later entry, and the first
        // keeps its name.
        ASSERT_TRUE(Extract(archive, 0));
        host.Clear();
        const std::string cause =
            "archive '" + archive + "' is damaged: entry 1 is stored as '" + name +
            "', which is not a plain file name: entry 0 has that name" + ADVICE;
        // Called directly and not through Extract, which would empty the log; the single check of
        // the log below then covers both calls.
        const tcExtractResult extracted = ExtractEntry(archive, dir.Output(), 1, host);
        const tcExtractResult tested = TestEntry(archive, 1, host);
        EXPECT_EQ(host.log.Text(), "");
        for (const tcExtractResult& result : {extracted, tested}) {
            EXPECT_EQ(result.status, tcExtractStatus::Damaged);
            EXPECT_EQ(result.cause, cause);
        }
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), (tcBytes{1, 2}));
        // Removing entry 0's file shows that the refused entry left nothing else in the folder,
        // and gives the next spelling of the name an empty one.
        fs::remove(dir / "out/ARCH3D.BSA");
        EXPECT_TRUE(fs::is_empty(dir.Output()));
    }
}

TEST_F(EntryExtractor, FilesThatCannotBeOpened) {
    const std::string archive = dir.Archive({ImplodedEntry("X.BIN", {1})});
    // In the last case the archive is sound and the output cannot be created. The message gives
    // the final path, not that of a .part file, and the host has not been told the file name by
    // then.
    struct {
        const char* name;
        std::string source;
        std::string folder;
        std::int32_t index;
        std::string cause;
    } const cases[] = {
        {"MissingArchive", dir / "NOPE.DAT", dir.Output(), 0, "cannot open archive"},
        {"ArchiveIsAFolder", dir.Output(), dir.Output(), 0, dir.Output()},
        {"MissingFolder", archive, dir / "missing", 0,
         "cannot create '" + OutputPath(dir / "missing", "X.BIN") + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Clear();
        const tcExtractResult result = ExtractEntry(c.source, c.folder, c.index, host);
        EXPECT_EQ(host.log.Text(), "");
        EXPECT_EQ(result.status, tcExtractStatus::Failed);
        EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        EXPECT_TRUE(host.calls.empty());
        EXPECT_TRUE(fs::is_empty(dir.Output()));
    }
}

// A bad stream header mid-entry is reported as damage; the chunks before it
// stay in the .part file, flushed and closed, and the final name is not
// used.
TEST_F(EntryExtractor, DamagedChunkKeepsEverythingWrittenBefore) {
    const tcBytes first = PatternBytes(MIB, 8);
    struct {
        const char* name;
        tcBytes secondChunk;
        const char* printed;
        const char* cause;
    } const cases[] = {
        {"CodedLiterals",
         {0x01, 0x04},
         "Literal setting: 1\nError: Variable-length literals are not supported.\n",
         ": Variable-length literals are not supported ("},
        {"BadMode", {0x07, 0x04}, "Literal setting: 7\nError: Bad header.\n", ": Bad header ("},
        {"BadDictionary",
         {0x00, 0x09},
         "Literal setting: 0\nError: Bad second header byte.\n",
         ": Bad second header byte ("},
        {"ArchiveEndsBeforeTheEntry",
         {},
         "Literal setting: -2147483648\nError: Bad header.\n",
         ": Bad header ("},
    };
    // The entry claims 2 * 1048576 bytes, so after one full chunk a second is due, hence "chunk 2
    // of 2" in the cause. The first byte of that chunk's stream is the literal setting that gets
    // logged, and the second gives the dictionary size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        tcBytes data = Chunk(Stream(first, 6, false));
        // Empty stands for no second chunk at all, not for a chunk without content: the archive
        // simply ends after the first.
        if (!c.secondChunk.empty()) {
            data = Concat({data, Chunk(c.secondChunk)});
        }
        const std::string archive =
            dir.Archive({{"HALF.BIN", static_cast<std::int32_t>(2 * MIB), data}});
        const tcExtractResult result = Extract(archive, 0);
        EXPECT_EQ(result.status, tcExtractStatus::Damaged);
        // rfind with a start position of 0 can match at the very beginning alone, so this asks
        // whether the cause starts with the text.
        EXPECT_EQ(result.cause.rfind("HALF.BIN: the archive is damaged in chunk 2 of 2: ", 0), 0u)
            << result.cause;
        EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        const std::string part = OutputPath(dir.Output(), "HALF.BIN.part");
        const std::string end = "; what was expanded is kept in '" + part + "'" + ADVICE;
        EXPECT_TRUE(result.cause.ends_with(end)) << result.cause;
        EXPECT_EQ(host.log.Text(), std::string("Literal setting: 0\n") + c.printed);
        EXPECT_EQ(ReadFile(part), first);
        EXPECT_FALSE(fs::exists(dir / "out/HALF.BIN"));
        // The cases share the name HALF.BIN, so a .part file left here could pass for the work of
        // the next case.
        fs::remove(part);
        // The last position is that of the chunk that succeeded; the damaged one reports no
        // progress.
        EXPECT_EQ(host.calls.back(), "SetProgressPos 1048576");
    }
}

TEST_F(EntryExtractor, TestEntryExpandsWithoutWriting) {
    const tcBytes content = PatternBytes(MIB + 10, 2);
    const std::string archive = dir.Archive({ImplodedEntry("X.BIN", content)});
    // Testing takes no output folder, yet decodes every chunk and reports progress as extracting
    // does, up to 1048576 + 10 = 1048586.
    const tcExtractResult result = TestEntry(archive, 0, host);
    EXPECT_EQ(host.log.Text(), "Literal setting: 0\nLiteral setting: 0\n");
    EXPECT_TRUE(result) << result.cause;
    EXPECT_TRUE(fs::is_empty(dir.Output()));
    EXPECT_EQ(host.calls.back(), "SetProgressPos 1048586");
}

} // namespace
