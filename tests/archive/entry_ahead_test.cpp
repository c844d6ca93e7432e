#include "archive/entry_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "output/output_folder.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

// The entry's pending file is made under a name of its own here, so that
// the test sees when the work has begun.
class EntryAhead : public testing::Test {
protected:
    void SetUp() override {
        OutputSeams().noNamelessFiles = true;
        dir.Archive({ImplodedEntry("ARCH3D.BSA", {1, 2, 3}), ImplodedEntry("DAGGER.SND", snd)});
        WriteFile(StalePart(), STALE);
    }
    void TearDown() override { OutputSeams() = {}; }

    fs::path StalePart() const { return dir.Path() / "out" / "DAGGER.SND.part"; }

    // Waits, within reason, for the entry to have begun its file.
    bool Begun() const {
        for (int wait = 0; wait < 1000; ++wait) {
            for (const std::string& name : dir.OutputNames()) {
                if (name.starts_with(".DAGGER.SND.")) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    const tcBytes STALE = {'o', 'l', 'd'};
    tcArchiveFolder dir;
    tcBytes snd = PatternBytes(3 * 0x100000, 21);
};

// The entry works before its turn, on a thread of its own, yet names and
// removes nothing until Finish: an earlier run's DAGGER.SND.part stays
// until then. Finish hands the host every call and line held back, in
// order, as extracting in its turn would have made them.
TEST_F(EntryAhead, WorksAheadAndNamesNothingBeforeItsTurn) {
    tcArchiveReader archive(dir.ArchivePath());
    const tcOutputPlan plan(archive, dir.Output());
    tcRecordingHost host;
    tcEntryAhead ahead(archive, plan, 1);
    ASSERT_TRUE(Begun());
    EXPECT_EQ(ReadFile(StalePart()), STALE);
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));

    const tcExtractResult result = ahead.Finish(host);
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"ShowFileName DAGGER.SND", "SetProgressRange 3145728",
                                        "SetProgressPos 1048576", "SetProgressPos 2097152",
                                        "SetProgressPos 3145728"}));
    EXPECT_EQ(host.log.Text(), "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n");
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    EXPECT_EQ(dir.OutputNames(), std::vector<std::string>{"DAGGER.SND"});
}

// Dropped before its turn, the entry leaves the folder as it was.
TEST_F(EntryAhead, DroppedItLeavesTheFolderAsItWas) {
    tcArchiveReader archive(dir.ArchivePath());
    const tcOutputPlan plan(archive, dir.Output());
    {
        tcEntryAhead ahead(archive, plan, 1);
        ASSERT_TRUE(Begun());
    }
    EXPECT_EQ(dir.OutputNames(), std::vector<std::string>{"DAGGER.SND.part"});
    EXPECT_EQ(ReadFile(StalePart()), STALE);
}

} // namespace
