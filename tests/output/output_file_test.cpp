// Whatever lies under an entry's final name, a run leaves it as it was until
// the entry is whole, and then replaces it without following it.
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "archive/entry_extractor.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

const tcBytes EARLIER = {'o', 'l', 'd'};

class OutputFile : public testing::Test {
public:
    void SetUp() override { fs::create_directory(Elsewhere()); }
    fs::path Output() const { return dir.Output(); }
    fs::path Elsewhere() const { return dir.Path() / "elsewhere"; }
    fs::path Final() const { return Output() / "ARCH3D.BSA"; }

    // Extracts entry 0, ARCH3D.BSA, from a sound archive, or from one whose
    // second chunk cannot be decoded.
    tcExtractResult Extract(bool damaged) {
        tcEntrySpec entry = ImplodedEntry("ARCH3D.BSA", content);
        if (damaged) {
            const tcBytes bad = Chunk({0x00, 0x0C});
            entry.data.insert(entry.data.end(), bad.begin(), bad.end());
            entry.unpackedSize += 10;
        }
        return ExtractEntry(dir.Archive({entry}), dir.Output(), 0, host);
    }

protected:
    tcArchiveFolder dir;
    tcRecordingHost host;
    tcBytes content = PatternBytes(5000, 71);
};

struct tcUnderTheName {
    const char* name;
    std::function<void(const OutputFile&)> make;
    // Whether the final name held the earlier file itself, so that a failed
    // run must leave its bytes there.
    bool holdsTheEarlierFile;
};

// Each row twice: a damaged archive leaves the final name as it was, and
// its bytes in the .part file; a sound one puts a plain file there. A link's
// target is neither read nor written.
TEST_F(OutputFile, ReplacesWhatIsThereOnlyWhenWholeAndNeverFollowsIt) {
    const tcUnderTheName cases[] = {
        {"Nothing", [](const OutputFile&) {}, false},
        {"AGoodFile", [](const OutputFile& t) { WriteFile(t.Final(), EARLIER); }, true},
#if !defined(_WIN32)
        {"ALinkToAFileElsewhere",
         [](const OutputFile& t) {
             WriteFile(t.Elsewhere() / "target", EARLIER);
             fs::create_symlink(t.Elsewhere() / "target", t.Final());
         },
         false},
        {"ADanglingLink",
         [](const OutputFile& t) { fs::create_symlink(t.Elsewhere() / "target", t.Final()); },
         false},
        {"ALinkToAFolder",
         [](const OutputFile& t) { fs::create_directory_symlink(t.Elsewhere(), t.Final()); },
         false},
        {"AFifo", [](const OutputFile& t) { ASSERT_EQ(::mkfifo(t.Final().c_str(), 0600), 0); },
         false},
#endif
    };
    for (const auto& c : cases) {
        for (const bool damaged : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (damaged ? ", damaged" : ", sound"));
            dir.ClearOutput();
            fs::remove_all(Elsewhere());
            fs::create_directory(Elsewhere());
            c.make(*this);
            const fs::file_type before = fs::symlink_status(Final()).type();
            const bool targetBefore = fs::exists(Elsewhere() / "target");

            const tcExtractResult result = Extract(damaged);
            EXPECT_EQ(result.status,
                      damaged ? tcExtractStatus::Damaged : tcExtractStatus::Extracted);
            if (damaged) {
                EXPECT_EQ(fs::symlink_status(Final()).type(), before);
                if (c.holdsTheEarlierFile) {
                    EXPECT_EQ(ReadFile(Final()), EARLIER);
                }
                EXPECT_EQ(ReadFile(Output() / "ARCH3D.BSA.part"), content);
            } else {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Final())));
                EXPECT_EQ(ReadFile(Final()), content);
                EXPECT_FALSE(fs::exists(Output() / "ARCH3D.BSA.part"));
            }
            if (targetBefore) {
                EXPECT_EQ(ReadFile(Elsewhere() / "target"), EARLIER);
            } else {
                EXPECT_TRUE(fs::is_empty(Elsewhere()));
            }
        }
    }
}

TEST_F(OutputFile, AFolderUnderTheNameIsRefusedBeforeAnythingIsMade) {
    fs::create_directory(Final());
    WriteFile(Final() / "inside", EARLIER);
    const tcExtractResult result = Extract(false);
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause, "cannot create '" + Final().string() + "': " + std::strerror(EISDIR));
    EXPECT_EQ(ReadFile(Final() / "inside"), EARLIER);
    EXPECT_FALSE(fs::exists(Output() / "ARCH3D.BSA.part"));
    EXPECT_TRUE(host.calls.empty());
}

// One .part file at most: a failed run's stands in for the earlier one,
// which the archive can give again, and is never followed if it is a link;
// a run that completes removes the one it found. Files that only look like
// leftovers, numbered ones, are not the run's and stay.
TEST_F(OutputFile, EarlierPartFilesGiveWay) {
#if !defined(_WIN32)
    WriteFile(Elsewhere() / "target", EARLIER);
    fs::create_symlink(Elsewhere() / "target", Output() / "ARCH3D.BSA.part");
#else
    WriteFile(Output() / "ARCH3D.BSA.part", EARLIER);
#endif
    WriteFile(Output() / "ARCH3D.BSA.1.part", EARLIER);
    WriteFile(Output() / "ARCH3D.BSA.2.part", EARLIER);
    const std::string part = (Output() / "ARCH3D.BSA.part").string();
    for (int run = 0; run < 200; ++run) {
        const tcExtractResult damaged = Extract(true);
        ASSERT_EQ(damaged.status, tcExtractStatus::Damaged);
        ASSERT_NE(damaged.cause.find("; what was expanded is kept in '" + part + "'"),
                  std::string::npos)
            << damaged.cause;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(part)));
    EXPECT_EQ(ReadFile(part), content);
    EXPECT_FALSE(fs::exists(Final()));
#if !defined(_WIN32)
    EXPECT_EQ(ReadFile(Elsewhere() / "target"), EARLIER);
#endif

    ASSERT_TRUE(Extract(false));
    EXPECT_EQ(ReadFile(Final()), content);
    EXPECT_EQ(dir.OutputNames(),
              (std::vector<std::string>{"ARCH3D.BSA", "ARCH3D.BSA.1.part", "ARCH3D.BSA.2.part"}));
}

#if !defined(_WIN32)
// Room for the size an entry claims is asked for before its bytes are
// written; a part kept after damage gives back what its bytes did not take.
TEST_F(OutputFile, APartKeptAfterDamageHoldsOnlyItsOwnBytes) {
    tcEntrySpec entry = ImplodedEntry("ARCH3D.BSA", content);
    const tcBytes bad = Chunk({0x00, 0x0C});
    entry.data.insert(entry.data.end(), bad.begin(), bad.end());
    entry.unpackedSize = 64 << 20;
    ASSERT_EQ(ExtractEntry(dir.Archive({entry}), dir.Output(), 0, host).status,
              tcExtractStatus::Damaged);
    struct stat part {};
    ASSERT_EQ(::stat((Output() / "ARCH3D.BSA.part").c_str(), &part), 0);
    EXPECT_EQ(part.st_size, static_cast<off_t>(content.size()));
    EXPECT_LT(part.st_blocks * 512, 1 << 20);
}
#endif

} // namespace
