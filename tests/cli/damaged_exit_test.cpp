// Damaged archives and faults of the file system as the console reports
// them: exit status 2 for damage, 1 for every other failure, one line on
// standard error with the cause, and what was extracted kept byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>

#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/bit_writer.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

const std::string EXTRACT_FAILED =
    "kestrune-cli: Extract failed. Please check your paths and try again.";

tcBytes Concat(std::initializer_list<tcBytes> parts) {
    tcBytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

tcBytes Int32LE(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

tcBytes Prefix(const tcBytes& bytes, std::size_t size) {
    return tcBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// The literals 'A', 'B' and the first five bits of 'C': the archive ends
// inside a literal.
tcBytes StreamEndingInsideALiteral() {
    tcBitWriter bits;
    bits.PutByte(0);
    bits.PutByte(4);
    for (const char letter : {'A', 'B', 'C'}) {
        bits.PutBit(false);
        bits.PutByte(static_cast<std::uint8_t>(letter));
    }
    return Prefix(bits.Bytes(), 5);
}

struct tcExitCase {
    const char* name;
    tcBytes archive;
    int status;
    std::string error;             // the decoder's last line on standard output, "" for none
    std::string cause;             // in the parentheses of the last line on standard error
    std::optional<tcBytes> dagger; // what DAGGER.SND holds, when that is defined
    bool daggerExists;
};

TEST(CliExitStatus, DamageIsTwoAndOtherFailuresAreOne) {
    tcTempDir dir;
    tcTempDir scratch;
    const tcBytes arch = PatternBytes(2000, 61);
    const tcBytes snd = PatternBytes(900, 62);
    const tcEntrySpec entry0 = ImplodedEntry("ARCH3D.BSA", arch, 4);
    const tcBytes good = BuildArchive({entry0, ImplodedEntry("DAGGER.SND", snd, 6)});
    const std::string archive = dir / "PACKED.DAT";
    const std::size_t sndData = 8 + 2 * 25 + entry0.data.size();
    const std::string sndStream = std::to_string(sndData + 36);

    tcBytes emptyChunks;
    for (int i = 0; i < 500; ++i) {
        const tcBytes chunk = Chunk(ImplodeStream(nullptr, 0, 4));
        emptyChunks.insert(emptyChunks.end(), chunk.begin(), chunk.end());
    }
    const std::string in = "archive '" + archive + "': 'DAGGER.SND', chunk ";
    // One record, and the directory at the end so that record 1 lies past it.
    const tcBytes oneRecord =
        Concat({Int32LE(static_cast<std::int32_t>(8 + entry0.data.size())), Int32LE(1), entry0.data,
                EncodeRecord(2000, "ARCH3D.BSA", 8)});

    const tcExitCase cases[] = {
        {"Intact", good, 0, "", "", snd, true},
        {"CutInsideEntryOne", Prefix(good, good.size() - 40), 2, "Error: Bad header.",
         in + "2 at offset " + std::to_string(good.size() - 40 + 36) + ": Bad header.",
         std::nullopt, true},
        {"CutInsideALiteralAtTheSize",
         BuildArchive({entry0, {"DAGGER.SND", 3, Chunk(StreamEndingInsideALiteral())}}), 2, "",
         in + "1 at offset " + sndStream + ": the archive ends inside this chunk's stream",
         tcBytes{0x41, 0x42, 0x03}, true},
        {"HugeSizeOverEmptyChunks", BuildArchive({entry0, {"DAGGER.SND", INT_MAX, emptyChunks}}), 2,
         "Error: Bad header.",
         in + "501 at offset " + std::to_string(sndData + 500 * (36 + 4) + 36) + ": Bad header.",
         tcBytes{}, true},
        {"NameWithAFolder", BuildArchive({entry0, ImplodedEntry("../DAGGER.SND", snd)}), 1, "",
         "archive '" + archive +
             "': entry 1 is stored as '../DAGGER.SND', which is not a plain file name",
         std::nullopt, false},
        {"OnlyOneRecord", oneRecord, 1, "",
         "archive '" + archive + "': directory record 1 at offset " +
             std::to_string(oneRecord.size()) + " is truncated",
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(archive, c.archive);
        const std::string out = dir / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        const tcRunResult run = RunProgram(KESTRUNE_CLI, {archive, out}, scratch.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::size_t lastError = run.out.rfind("Error: ");
        EXPECT_EQ(lastError == std::string::npos ? "" : run.out.substr(lastError),
                  c.error.empty() ? "" : c.error + "\n");
        if (c.status != 0) {
            EXPECT_NE(run.err.find(EXTRACT_FAILED + " (" + c.cause), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find("kestrune-cli:"), std::string::npos) << run.err;
        }
        EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
        EXPECT_EQ(fs::exists(out + "/DAGGER.SND"), c.daggerExists);
        if (c.dagger) {
            EXPECT_EQ(ReadFile(out + "/DAGGER.SND"), *c.dagger);
        }
    }
}

// Faults of the file system: exit status 1, the file named, nothing that
// was there lost.
TEST(CliExitStatus, FileSystemFaultsAreOne) {
    tcTempDir dir;
    tcTempDir scratch;
    const tcBytes arch = PatternBytes(1200, 63);
    const tcBytes good = BuildArchive(
        {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", PatternBytes(100, 64))});
    const std::string archive = dir / "PACKED.DAT";
    WriteFile(archive, good);
    const std::string out = dir / "out";
    fs::create_directories(out + "/DAGGER.SND");
    const std::string selfArchive = out + "/PACKED.DAT";
    const tcBytes self = BuildArchive({ImplodedEntry("PACKED.DAT", arch)});
    WriteFile(selfArchive, self);
    struct {
        const char* name;
        std::string archive;
        std::string cause;
    } const cases[] = {
        {"OutputNameIsADirectory", archive,
         "cannot create '" + out + "/DAGGER.SND': Is a directory"},
        {"EntryNamedLikeTheArchive", selfArchive,
         "cannot create '" + selfArchive + "': it is the archive being read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tcRunResult run = RunProgram(KESTRUNE_CLI, {c.archive, out}, scratch.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(EXTRACT_FAILED + " (" + c.cause + ")\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Error: "), std::string::npos);
    }
    EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
    EXPECT_TRUE(fs::is_directory(out + "/DAGGER.SND"));
    EXPECT_EQ(ReadFile(selfArchive), self);
}

} // namespace
