#include "archive/entry_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

class EntryAhead : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Output());
        WriteFile(dir / "PACKED.DAT", BuildArchive({ImplodedEntry("ARCH3D.BSA", {1, 2, 3}),
                                                    ImplodedEntry("DAGGER.SND", snd)}));
    }
    std::string Output() const { return dir / "out"; }
    fs::path Part() const { return dir.Path() / "out" / "DAGGER.SND.part"; }

    // Waits, within reason, for the entry to have begun its file.
    bool Begun() const {
        for (int wait = 0; wait < 1000 && !fs::exists(Part()); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(Part());
    }

    tcTempDir dir;
    tcBytes snd = PatternBytes(3 * 0x100000, 21);
};

// The entry works before its turn, on a thread of its own, yet shows
// nothing and puts nothing in place until Finish.
TEST_F(EntryAhead, WorksAheadAndShowsNothingBeforeItsTurn) {
    tcArchiveReader archive(dir / "PACKED.DAT");
    tcRecordingHost host;
    tcEntryAhead ahead(archive, Output(), 1);
    ASSERT_TRUE(Begun());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));

    testing::internal::CaptureStdout();
    const tcExtractResult result = ahead.Finish(host);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(host.calls.front(), "ShowFileName DAGGER.SND");
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    EXPECT_FALSE(fs::exists(Part()));
}

// Dropped before its turn, the entry leaves no file.
TEST_F(EntryAhead, DroppedItLeavesNoFile) {
    tcArchiveReader archive(dir / "PACKED.DAT");
    {
        tcEntryAhead ahead(archive, Output(), 1);
        ASSERT_TRUE(Begun());
    }
    EXPECT_TRUE(fs::is_empty(Output()));
}

} // namespace
