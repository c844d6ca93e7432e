/*
 * Runs OnExtract against archives built on the spot and checks the outcome from four sides: the
 * returned status and cause, the ordered list of host calls, the decoder's log lines and the files
 * left on disk. A fixture supplies the temporary folder and the bytes of two entries; the tests
 * pack those into an archive, pass its path and an output folder to a recording host, and run the
 * command. Call lists are compared whole, so an added, missing or reordered host call fails a
 * test. The last test runs the command on one thread and then on two, and compares the results.
 */
#include "archive/extract_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

const std::string MISSING =
    "ShowWarning " + std::string(MISSING_PATHS_CAPTION) + ": " + std::string(MISSING_PATHS_TEXT);
const std::string FAILED =
    "ShowWarning " + std::string(EXTRACT_FAILED_CAPTION) + ": " + std::string(EXTRACT_FAILED_TEXT);

// GoogleTest builds a new fixture for each test, so a test may change arch or snd without
// affecting another.
class ExtractCommand : public testing::Test {
protected:
    // Packs arch and snd as they are at the time of the call, so a test that changes them must
    // call this again to get a matching archive. The third entry is there to show that extraction
    // stops after two.
    std::string GoodArchive() const {
        return dir.Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd),
                            ImplodedEntry("IGNORED.BIN", {1})});
    }

    tcArchiveFolder dir;
    // 1048576 + 300 bytes: 300 more than one chunk holds, so this entry takes two chunks and
    // reports progress twice. The 4000 bytes of snd fit in one.
    tcBytes arch = PatternBytes(0x100000 + 300, 11);
    tcBytes snd = PatternBytes(4000, 12);
};

TEST_F(ExtractCommand, MissingPathsWarnAndTouchNothing) {
    const std::pair<std::string, std::string> cases[] = {{"", ""}, {"PACKED.DAT", ""}, {"", "out"}};
    for (const auto& [source, folder] : cases) {
        tcRecordingHost host(source, folder);
        EXPECT_EQ(OnExtract(host).status, tcExtractStatus::MissingPaths);
        // The list ends at the warning: with a path missing, the command must return before it
        // touches the close button.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", MISSING}));
    }
}

TEST_F(ExtractCommand, BlankPathsCountAsGiven) {
    // A single space is not empty, so it gets past the check for missing paths and fails later, as
    // a path that cannot be used.
    tcRecordingHost host(" ", " ");
    EXPECT_EQ(OnExtract(host).status, tcExtractStatus::Failed);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                    "EnableClose on"}));
}

TEST_F(ExtractCommand, ExtractsBothEntriesAndResetsTheProgress) {
    tcRecordingHost host(GoodArchive(), dir.Output());
    const tcExtractResult result = OnExtract(host);
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    EXPECT_FALSE(fs::exists(dir / "out/IGNORED.BIN"));
    // The range is the entry's unpacked size and the positions are running totals: 1048576 after
    // the first chunk, then 1048576 + 300 = 1048876. The position 0 and the empty file name come
    // only once both entries are done.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"FetchPaths", "EnableClose off", "ShowFileName ARCH3D.BSA",
                                        "SetProgressRange 1048876", "SetProgressPos 1048576",
                                        "SetProgressPos 1048876", "ShowFileName DAGGER.SND",
                                        "SetProgressRange 4000", "SetProgressPos 4000",
                                        "SetProgressPos 0", "ShowFileName ", "EnableClose on"}));
    // One line per decoded chunk: two for arch and one for snd. IGNORED.BIN adds none, as it is
    // never decoded.
    EXPECT_EQ(host.log.Text(), "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n");
}

TEST_F(ExtractCommand, SecondRunOverwritesBothFiles) {
    tcRecordingHost host(GoodArchive(), dir.Output());
    ASSERT_TRUE(OnExtract(host));
    // Both new contents are shorter than the old ones (700 against 1048876 bytes, 800 against
    // 4000), so an old tail left behind by overwriting in place would show up in the comparison.
    arch = PatternBytes(700, 21);
    snd = PatternBytes(800, 22);
    host = tcRecordingHost(GoodArchive(), dir.Output());
    ASSERT_TRUE(OnExtract(host));
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
}

TEST_F(ExtractCommand, FailureOfEntryZeroSkipsEntryOne) {
    // A plain file, so that no folder can be created beneath it.
    WriteFile(dir / "file", {1});
    const std::pair<std::string, std::string> cases[] = {
        {dir / "NOPE.DAT", dir.Output()},   // missing archive
        {GoodArchive(), dir / "file/made"}, // a folder that cannot be made
    };
    for (const auto& [source, folder] : cases) {
        tcRecordingHost host(source, folder);
        EXPECT_EQ(OnExtract(host).status, tcExtractStatus::Failed);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                        "EnableClose on"}));
        EXPECT_FALSE(fs::exists(folder + "/DAGGER.SND"));
    }
}

// A missing output folder is made, with its parents, only for an archive
// that is there and has a directory; a name that Windows would change is
// refused everywhere, before anything is made.
TEST_F(ExtractCommand, MissingFolderIsMadeForAnArchiveWithADirectory) {
    const tcBytes good =
        BuildArchive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)});
    WriteFile(dir / "file", {1});
    // In the NoDirectory row, 8 + 10 bytes keep the 8-byte header and cut the first directory
    // record short. In the ParentIsAFile row, "made" is "file/new" and not "file", because "file"
    // exists before the run.
    const struct {
        const char* name;
        std::optional<tcBytes> archive; // none: there is no archive
        std::string folder;             // under the fixture's folder
        tcExtractStatus status;
        std::string cause; // how the cause begins
        const char* made;  // the first folder the command would make
    } cases[] = {
        {"WithItsParents", good, "new/deeper/out", tcExtractStatus::Extracted, "", "new"},
        {"DotsAsComponents", good, "new/./gone/../out", tcExtractStatus::Extracted, "", "new"},
        {"NoArchive", std::nullopt, "new", tcExtractStatus::Failed, "cannot open archive", "new"},
        {"NoDirectory", Prefix(good, 8 + 10), "new", tcExtractStatus::Damaged, "archive '", "new"},
        {"ParentIsAFile", good, "file/new", tcExtractStatus::Failed,
         "cannot create folder '" + dir / "file/new" + "': ", "file/new"},
        {"TrailingSpace", good, "new ", tcExtractStatus::Failed,
         "cannot use folder '" + dir / "new " +
             "': 'new ' ends in a space, which Windows would drop",
         "new"},
        {"TrailingDotInAParent", good, "new./out", tcExtractStatus::Failed,
         "cannot use folder '" + dir / "new./out" +
             "': 'new.' ends in a dot, which Windows would drop",
         "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's archive, without which the NoArchive row would find one.
        // Removing a file that is not there is no error.
        fs::remove(dir.ArchivePath());
        if (c.archive) {
            dir.Archive(*c.archive);
        }
        tcRecordingHost host(dir.ArchivePath(), dir / c.folder);
        const tcExtractResult result = OnExtract(host);
        EXPECT_EQ(result.status, c.status) << result.cause;
        // rfind from position 0 is a prefix test, which leaves the system's own wording at the end
        // of a cause unchecked. An empty expected cause matches anything.
        EXPECT_EQ(result.cause.rfind(c.cause, 0), 0u) << result.cause;
        const bool extracted = c.status == tcExtractStatus::Extracted;
        EXPECT_EQ(fs::exists(dir / c.made), extracted);
        if (extracted) {
            EXPECT_EQ(ReadFile(dir / c.folder + "/DAGGER.SND"), snd);
            // The next rows use "new" again, and those that fail expect it not to exist.
            fs::remove_all(dir / c.made);
        } else {
            EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                            "EnableClose on"}));
        }
    }
}

TEST_F(ExtractCommand, FailureOfEntryOneKeepsEntryZero) {
    // The name "../SND" leads out of the output folder, so entry 1 is refused after entry 0 has
    // already been written.
    tcRecordingHost host(
        dir.Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("../SND", snd)}),
        dir.Output());
    const tcExtractResult result = OnExtract(host);
    EXPECT_EQ(result.status, tcExtractStatus::Damaged);
    EXPECT_NE(result.cause.find("'../SND'"), std::string::npos) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    // On failure the progress is not reset and entry 1's name is never shown; the warning directly
    // follows entry 0's last position.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"FetchPaths", "EnableClose off", "ShowFileName ARCH3D.BSA",
                                        "SetProgressRange 1048876", "SetProgressPos 1048576",
                                        "SetProgressPos 1048876", FAILED, "EnableClose on"}));
}

TEST_F(ExtractCommand, DamagedArchiveIsAFailureTheConsoleCanTellApart) {
    // One good chunk that unpacks to a single byte, followed by a bad one. The entry is declared
    // as 2 bytes long, so the decoder still needs a byte after the first chunk and has to go on to
    // the bad one.
    tcBytes data = ImplodeEntry({0}, 4);
    const tcBytes bad = Chunk({0x00, 0x0C});
    data.insert(data.end(), bad.begin(), bad.end());
    tcRecordingHost host(dir.Archive({ImplodedEntry("ARCH3D.BSA", arch), {"DAGGER.SND", 2, data}}),
                         dir.Output());
    const tcExtractResult result = OnExtract(host);
    EXPECT_EQ(result.status, tcExtractStatus::Damaged);
    // Two lines for arch, one for the good chunk and one for the bad chunk, whose first header
    // byte is accepted before the second is rejected.
    EXPECT_EQ(host.log.Text(), "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n"
                               "Literal setting: 0\nError: Bad second header byte.\n");
    // The byte decoded before the damage is kept under the .part name, and the final name is never
    // taken.
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND.part"), tcBytes{0});
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
    EXPECT_EQ(host.calls.end()[-2], FAILED);
    EXPECT_EQ(host.calls.back(), "EnableClose on");
}

// Entry 1 on a second thread changes nothing that can be seen: the same
// host calls and decoder lines in the same order, the same result and the
// same files, whichever entry fails, and however far entry 1 has got when
// entry 0 fails.
TEST_F(ExtractCommand, TwoThreadsShowWhatOneShows) {
    const tcBytes badChunk = Chunk({0x00, 0x0C});
    tcEntrySpec lateDamage = ImplodedEntry("ARCH3D.BSA", PatternBytes(3 * 0x100000, 13));
    lateDamage.data.insert(lateDamage.data.end(), badChunk.begin(), badChunk.end());
    // Declares 10 bytes more than the whole chunks give, so that decoding goes on into the bad
    // chunk instead of ending at 3 MiB.
    lateDamage.unpackedSize += 10;
    tcEntrySpec damagedOne = ImplodedEntry("DAGGER.SND", PatternBytes(2 * 0x100000, 14));
    damagedOne.data.insert(damagedOne.data.end(), badChunk.begin(), badChunk.end());
    damagedOne.unpackedSize += 10;
    // At 4 MiB this is larger than the 3 MiB entry 0 decodes before it fails, which makes it
    // likely that entry 1 is still being extracted at that moment.
    const tcEntrySpec bigOne = ImplodedEntry("DAGGER.SND", PatternBytes(4 * 0x100000, 15));
    struct {
        const char* name;
        std::vector<tcEntrySpec> entries;
    } const cases[] = {
        {"BothWhole", {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)}},
        {"EntryZeroFailsWhileEntryOneIsUnderway", {lateDamage, bigOne}},
        {"EntryZeroFailsAtOnce", {{"ARCH3D.BSA", 100, Chunk({0x07, 0x04})}, bigOne}},
        {"EntryOneDamaged", {ImplodedEntry("ARCH3D.BSA", arch), damagedOne}},
        {"EntryOneNotAPlainName", {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("CON", snd)}},
        {"EntryOneUnderEntryZerosName",
         {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("Arch3d.bsa", snd)}},
        {"EntryOneNegativeSize", {ImplodedEntry("ARCH3D.BSA", arch), {"DAGGER.SND", -1, {}}}},
        {"NoEntryOne", {ImplodedEntry("ARCH3D.BSA", arch)}},
    };
    const auto filesIn = [](const std::string& folder) {
        std::vector<std::pair<std::string, tcBytes>> files;
        for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
            files.emplace_back(file.path().filename().string(), ReadFile(file.path()));
        }
        // A directory iterator gives names in no fixed order, so two equal folders could otherwise
        // compare as different.
        std::sort(files.begin(), files.end());
        return files;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = dir.Archive(c.entries);
        struct {
            std::vector<std::string> calls;
            tcExtractResult result;
            std::vector<std::pair<std::string, tcBytes>> files;
        } runs[2];
        for (const tcThreads threads : {tcThreads::One, tcThreads::Two}) {
            // Without this, files from the one-thread run could pass for output of the two-thread
            // run.
            dir.ClearOutput();
            tcLoggingHost host(archive, dir.Output());
            // The comparison gives 0 or 1, so the one-thread run lands in runs[0] and serves as
            // the reference.
            auto& run = runs[threads == tcThreads::Two];
            run.result = OnExtract(host, threads);
            run.calls = host.calls;
            run.files = filesIn(dir.Output());
        }
        EXPECT_EQ(runs[1].calls, runs[0].calls);
        EXPECT_EQ(runs[1].result.status, runs[0].result.status);
        EXPECT_EQ(runs[1].result.cause, runs[0].result.cause);
        // Compared inside EXPECT_TRUE, so a mismatch does not print the files' bytes.
        EXPECT_TRUE(runs[1].files == runs[0].files);
    }
}

} // namespace
