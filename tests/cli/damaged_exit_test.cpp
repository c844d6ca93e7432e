// Damaged archives and faults of the file system as the console reports
// them: exit status 2 for damage, 1 for every other failure, one line on
// standard error with the cause, and what was extracted kept byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tests/support/tmpfs.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/bit_writer.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

const std::string EXTRACT_FAILED =
    "kestrune-cli: Extract failed. Please check your paths and try again.";

// The literals 'A', 'B' and the first five bits of 'C': the archive ends
// inside a literal.
tcBytes StreamEndingInsideALiteral() {
    // Two header bytes and three literals of 9 bits, a zero flag and the letter, need 16 + 27 = 43
    // bits.
    tcBitWriter bits;
    bits.PutByte(0);
    bits.PutByte(4);
    for (const char letter : {'A', 'B', 'C'}) {
        bits.PutBit(false);
        bits.PutByte(static_cast<std::uint8_t>(letter));
    }
    // Five bytes hold 40 bits, so 'C' keeps its flag and its five low bits. 'C' is 0x43, whose low
    // five bits are 00011; with the missing bits as zeros it comes out as 0x03, the last byte the
    // test expects.
    return Prefix(bits.Bytes(), 5);
}

// One archive and what a verbose extraction of it has to leave on both streams and in the output
// folder.
struct tcExitCase {
    const char* name;
    tcBytes archive;
    int status;
    std::string error; // the decoder's last line under --verbose, "" for none
    std::string cause; // in the parentheses of the last line on standard error
    // What DAGGER.SND holds after a sound run, or DAGGER.SND.part after a
    // failed one, when that is defined.
    std::optional<tcBytes> dagger;
    // Separate from dagger because a .part can be required without its contents being fixed, as in
    // CutInsideEntryOne.
    bool kept; // a failed run left DAGGER.SND.part
};

TEST(CliExitStatus, DamageIsTwoAndKeepsWhatWasExpanded) {
    tcTempDir dir;
    tcTempDir scratch;
    const tcBytes arch = PatternBytes(2000, 61);
    const tcBytes snd = PatternBytes(900, 62);
    const tcEntrySpec entry0 = ImplodedEntry("ARCH3D.BSA", arch, 4);
    const tcBytes good = BuildArchive({entry0, ImplodedEntry("DAGGER.SND", snd, 6)});
    const std::string archive = dir / "PACKED.DAT";
    // Entry 1's data follows the 8-byte header, two 25-byte records and entry 0's data. Its first
    // stream starts 36 bytes further on, and that is the offset messages quote.
    const std::size_t sndData = 8 + 2 * 25 + entry0.data.size();
    const std::string sndStream = std::to_string(sndData + 36);

    tcBytes emptyChunks;
    // Each of these chunks expands to nothing and takes 36 + 4 bytes, so the 501st would start 500
    // * 40 bytes into the entry's data, right where the archive ends.
    for (int i = 0; i < 500; ++i) {
        const tcBytes chunk = Chunk(ImplodeStream(nullptr, 0, 4));
        emptyChunks.insert(emptyChunks.end(), chunk.begin(), chunk.end());
    }
    const std::string in = "DAGGER.SND: the archive is damaged in chunk ";
    const std::string of = " of '" + archive + "')";
    // One record, and the directory at the end so that record 1 lies past it.
    const tcBytes oneRecord =
        Concat({Int32LE(static_cast<std::int32_t>(8 + entry0.data.size())), Int32LE(1), entry0.data,
                EncodeRecord(2000, "ARCH3D.BSA", 8)});

    // The chunk total is the declared size divided by 1 MiB, rounded up: INT_MAX gives 2048.
    // CutInsideEntryOne names chunk 2 without a total because 900 bytes need only one chunk. The
    // literal cut short reaches its declared 3 bytes and the decoder prints no error, yet the run
    // still has to end with status 2. In OnlyOneRecord the file ends right after record 0, so
    // record 1 would start at the file's size.
    const tcExitCase cases[] = {
        {"Intact", good, 0, "", "", snd, false},
        {"CutInsideEntryOne", Prefix(good, good.size() - 40), 2, "Error: Bad header.",
         in + "2: Bad header (offset " + std::to_string(good.size() - 40 + 36) + of, std::nullopt,
         true},
        {"CutInsideALiteralAtTheSize",
         BuildArchive({entry0, {"DAGGER.SND", 3, Chunk(StreamEndingInsideALiteral())}}), 2, "",
         in + "1 of 1: the archive ends inside this chunk's stream (offset " + sndStream + of,
         tcBytes{0x41, 0x42, 0x03}, true},
        {"HugeSizeOverEmptyChunks", BuildArchive({entry0, {"DAGGER.SND", INT_MAX, emptyChunks}}), 2,
         "Error: Bad header.",
         in + "501 of 2048: Bad header (offset " + std::to_string(sndData + 500 * (36 + 4) + 36) +
             of,
         std::nullopt, false}, // nothing was expanded, so nothing is kept
        {"NameWithAFolder", BuildArchive({entry0, ImplodedEntry("../DAGGER.SND", snd)}), 2, "",
         "archive '" + archive +
             "' is damaged: entry 1 is stored as '../DAGGER.SND', which is not a plain file name",
         std::nullopt, false},
        {"OnlyOneRecord", oneRecord, 2, "",
         "archive '" + archive + "' is damaged: directory record 1 at offset " +
             std::to_string(oneRecord.size()) + " is truncated",
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(archive, c.archive);
        const std::string out = dir / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        const tcRunResult run = RunProgram(KESTRUNE_CLI, {"-v", archive, out}, scratch.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        // Taking everything from the last "Error: " to the end also checks that the decoder
        // printed nothing after it. With no such line both sides are empty.
        const std::size_t lastError = run.out.rfind("Error: ");
        EXPECT_EQ(lastError == std::string::npos ? "" : run.out.substr(lastError),
                  c.error.empty() ? "" : c.error + "\n");
        if (c.status != 0) {
            EXPECT_NE(run.err.find("kestrune-cli: " + c.cause), std::string::npos) << run.err;
        } else {
            // This holds because the operand is the archive itself; a folder would add a Found
            // line with the same prefix even on success.
            EXPECT_EQ(run.err.find("kestrune-cli:"), std::string::npos) << run.err;
        }
        // Entry 0 must be complete in each row, even where record 1 is missing or its name
        // refused: entry 1's faults are met only after entry 0 has been written.
        EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
        EXPECT_EQ(fs::exists(out + "/DAGGER.SND"), c.status == 0);
        EXPECT_EQ(fs::exists(out + "/DAGGER.SND.part"), c.kept);
        // Where the contents are not fixed, the two existence checks above are all that is asked.
        if (c.dagger) {
            EXPECT_EQ(ReadFile(out + (c.status == 0 ? "/DAGGER.SND" : "/DAGGER.SND.part")),
                      *c.dagger);
        }
    }
}

// Faults of the file system: exit status 1, the file named, nothing that
// was there lost.
TEST(CliExitStatus, FileSystemFaultsLoseNothing) {
    tcTempDir dir;
    tcTempDir scratch;
    const tcBytes arch = PatternBytes(1200, 63);
    const tcBytes good = BuildArchive(
        {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", PatternBytes(100, 64))});
    const std::string archive = dir / "PACKED.DAT";
    WriteFile(archive, good);
    const std::string out = dir / "out";
    fs::create_directories(out + "/DAGGER.SND");
    // Entry 0 would replace another name of the archive itself.
    const std::string selfArchive = out + "/PACKED.DAT";
    const tcBytes self = BuildArchive({ImplodedEntry("OTHER.DAT", arch)});
    WriteFile(selfArchive, self);
    fs::create_hard_link(selfArchive, out + "/OTHER.DAT");
    // Another name of the archive is the archive's own name: damage, as
    // every name that would replace it is.
    struct {
        const char* name;
        std::string archive;
        int status;
        std::string line;
    } const cases[] = {
        {"OutputNameIsADirectory", archive, 1,
         EXTRACT_FAILED + " (cannot create '" + out + "/DAGGER.SND': " + std::strerror(EISDIR) +
             ")\n"},
        {"EntryNamedLikeAHardLinkOfTheArchive", selfArchive, 2,
         "kestrune-cli: archive '" + selfArchive +
             "' is damaged: entry 0 is stored as 'OTHER.DAT', which is not a plain file name: in "
             "the output folder it names the archive; get PACKED.DAT again from the game's "
             "installer or store\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tcRunResult run = RunProgram(KESTRUNE_CLI, {c.archive, out}, scratch.Path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Error: "), std::string::npos);
    }
    EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
    EXPECT_TRUE(fs::is_directory(out + "/DAGGER.SND"));
    EXPECT_EQ(ReadFile(selfArchive), self);
}

// The exit-status table of the README, --help and the man page, one row per
// cause: 2 for every fault in the archive's content, 1 for every fault of
// the system or the command line. "@A" stands for the archive, "@O" for the
// output folder.
TEST(CliExitStatus, Table) {
    tcTempDir dir;
    tcTempDir scratch;
    const tcBytes good = BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(2000, 65)),
                                       ImplodedEntry("DAGGER.SND", PatternBytes(300000, 66))});
    const auto size = static_cast<std::int32_t>(good.size());
    // The directory's offset is the first field of the header, so overwriting the first four bytes
    // moves the directory and leaves everything else sound.
    const auto withDirectoryAt = [&](std::int32_t offset) {
        tcBytes archive = good;
        const tcBytes field = Int32LE(offset);
        std::copy(field.begin(), field.end(), archive.begin());
        return archive;
    };
    // Record 0 starts right after the 8-byte header. The size stays at the true 2000, and 58 = 8 +
    // 2 * 25 is entry 0's true data offset, so rows that pass 58 are wrong in the name alone.
    const auto withRecord0 = [&](const std::string& name, std::int32_t dataOffset) {
        tcBytes archive = good;
        const tcBytes record = EncodeRecord(2000, name, dataOffset);
        std::copy(record.begin(), record.end(), archive.begin() + 8);
        return archive;
    };
    const tcBytes undecodable = BuildArchive({{"ARCH3D.BSA", 10, Chunk({0x00, 0x0C})}});
    // A folder despite its name, and empty, so the program finds no PACKED.DAT in it.
    const std::string folderArchive = dir / "folder.dat";
    fs::create_directory(folderArchive);

    // ShortHeader keeps 5 of the header's 8 bytes, and ShortRecord keeps record 0 and 10 of record
    // 1's 25 bytes. Rows with an empty archive do not name it in their arguments.
    // OutputCannotBeCreated asks for a folder below the archive, which is a plain file.
    // BesideTheArchive writes into dir, which the loop does not clear.
    const struct {
        const char* name;
        tcBytes archive;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"Sound", good, {"@A", "@O"}, 0},
        {"SoundListed", good, {"-l", "@A"}, 0},
        {"SoundTested", good, {"-t", "@A"}, 0},
        {"ShortHeader", Prefix(good, 5), {"@A", "@O"}, 2},
        {"ShortHeaderListed", Prefix(good, 5), {"-l", "@A"}, 2},
        {"ShortHeaderTested", Prefix(good, 5), {"-t", "@A"}, 2},
        {"ShortRecord", Prefix(good, 8 + 25 + 10), {"@A", "@O"}, 2},
        {"ShortRecordListed", Prefix(good, 8 + 25 + 10), {"-l", "@A"}, 2},
        {"RecordCannotBeReached", withDirectoryAt(-5), {"@A", "@O"}, 2},
        {"DirectoryPastTheEnd", withDirectoryAt(size + 100), {"-l", "@A"}, 2},
        {"DataOffsetCannotBeReached", withRecord0("ARCH3D.BSA", -1), {"@A", "@O"}, 2},
        {"DataOffsetPastTheEnd", withRecord0("ARCH3D.BSA", size + 100), {"@A", "@O"}, 2},
        {"StreamCannotBeDecoded", undecodable, {"@A", "@O"}, 2},
        {"StreamCannotBeDecodedTested", undecodable, {"-t", "@A"}, 2},
        {"EndsEarly", Prefix(good, good.size() - 40), {"@A", "@O"}, 2},
        {"NameNotPlain", withRecord0("CON", 58), {"@A", "@O"}, 2},
        {"NameNotPlainListed", withRecord0("CON", 58), {"-l", "@A"}, 2},
        {"NameNotPlainTested", withRecord0("CON", 58), {"-t", "@A"}, 2},
        {"NameOfEntryOneAgainListed", withRecord0("dagger.snd", 58), {"-l", "@A"}, 2},
        {"NoArchive", {}, {dir / "missing.dat", "@O"}, 1},
        {"NoArchiveListed", {}, {"-l", dir / "missing.dat"}, 1},
        {"NoArchiveTested", {}, {"-t", dir / "missing.dat"}, 1},
        {"FolderWithoutArchive", {}, {folderArchive, "@O"}, 1},
        {"OutputCannotBeCreated", good, {"@A", dir / "PACKED.DAT" + "/sub"}, 1},
        {"WrongCommandLine", good, {"-x", "@A", "@O"}, 1},
        {"BesideTheArchive", good, {"@A"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = dir / "PACKED.DAT";
        const std::string out = dir / "out";
        // The output folder is removed and not made again, so the rows that extract also rely on
        // the program creating it.
        fs::remove_all(out);
        WriteFile(archive, c.archive);
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            // Only an argument that is exactly a placeholder is replaced; paths built from dir
            // pass through as they are.
            arg = arg == "@A" ? archive : arg == "@O" ? out : arg;
        }
        const tcRunResult run = RunProgram(KESTRUNE_CLI, args, scratch.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        // The prefix must appear exactly when the run fails. A sound row with a folder as its
        // operand would break this, since the Found line starts the same way.
        EXPECT_EQ(run.err.find("kestrune-cli: ") != std::string::npos, c.status != 0) << run.err;
    }
}

// No room is a fault of the system: exit status 1.
TEST(CliExitStatus, NoRoomIsOne) {
    tcTempDir dir;
    tcTempDir scratch;
    const std::string small = dir / "small";
    fs::create_directory(small);
    // Declared after dir, so it is destroyed first, while the folder it was mounted on still
    // exists.
    std::optional<tcTmpfs> disk;
    // Mount returns a reason when it fails. Mounting may not be permitted where the tests run, so
    // that skips the test and does not fail it.
    if (const std::optional<std::string> why = tcTmpfs::Mount(small, 64 * 1024, disk)) {
        GTEST_SKIP() << "no small file system to fill: " << *why;
    }
    const std::string archive = dir / "PACKED.DAT";
    // The archive lies outside the small file system, so only the extraction runs out of room:
    // entry 0 alone needs 300,000 bytes and there are 65,536.
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(300000, 67)),
                                     ImplodedEntry("DAGGER.SND", PatternBytes(10, 68))}));
    const tcRunResult run = RunProgram(KESTRUNE_CLI, {archive, small}, scratch.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    // Only the start of the message is checked here; the cause in the parentheses is left open.
    EXPECT_NE(run.err.find(EXTRACT_FAILED + " ("), std::string::npos) << run.err;
}

} // namespace
