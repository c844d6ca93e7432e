// The output folder as the Extract command plans it: every name judged
// together before the first is written, whole files only under final names,
// NAME.part for damage alone, and nothing of the run's own left behind.
#include "archive/output_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "archive/entry_extractor.h"
#include "archive/extract_command.h"
#include "output/output_folder.h"
#include "tests/support/files.h"
#include "tests/support/folder_listing.h"
#include "tests/support/recording_host.h"
#include "text_and_paths/utf8_path.h"
#include "tools/implode/archive_builder.h"

#if !defined(_WIN32)
#include "tests/support/tmpfs.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MIB = 0x100000;

// What a file in the folder holds, as a row names it.
enum class tcHolds { Archive, Entry0, Entry1, Old, Newer };

// EntryOf turns each value into stream bytes. The content itself stays whole in the fixture, so a
// listing can still tell whether a kept .part file holds all of it.
enum class tcDamage {
    None,
    AtOnce,        // the first chunk's stream header is bad: nothing is expanded
    AfterTheBytes, // every byte of the content, then a chunk that cannot be decoded
};

// Only the stored name has to be given: {"X"} in a row means a sound entry of 20000 bytes. The
// test builds the content from size, and EntryOf takes the name and the damage.
struct tcEntryRow {
    std::string stored; // Windows-1252, as the record holds it
    std::size_t size = 20000;
    tcDamage damage = tcDamage::None;
};

// Used both for what the folder holds before the run and for what it must hold after it. Before
// the run only Archive is told apart from the rest: any other value there is written as old bytes.
struct tcFile {
    std::string name; // UTF-8
    tcHolds holds;
};

enum class tcHome { Beside, Output }; // where the archive lives
// Plenty leaves the free space as the system reports it. Seam feeds made-up figures through
// OutputSeams().freeSpace, and Tmpfs mounts a real disk of ROOM bytes over the output folder,
// which the Windows build leaves out.
enum class tcRoom { Plenty, Seam, Tmpfs };
// What the folder's other users do while entry 0 is written.
enum class tcMeanwhile { Nothing, ReplaceStalePart };

// Room rows give 5 MiB to two entries of 3 MiB each.
constexpr std::uint64_t ROOM = 5 * MIB;

// One case of OutputPlan. The defaults describe a run that succeeds with the archive beside the
// output folder, so a row names only what differs. Designated initializers must follow the order
// of the fields here, so moving a field means reordering the rows. A row that leaves out after
// expects an empty folder.
struct tcRow {
    const char* name;
    std::string archiveName = "PACKED.DAT";
    tcHome home = tcHome::Beside;
    tcEntryRow entries[2] = {};
    // Old bytes, or for tcHolds::Archive another name (a hard link) of it.
    std::vector<tcFile> before = {};
    tcMeanwhile meanwhile = tcMeanwhile::Nothing;
    tcRoom room = tcRoom::Plenty;
    tcExtractStatus status = tcExtractStatus::Extracted;
    // A part of the cause; "<archive>" and "<out>" stand for the paths.
    std::string cause = {};
    // Every name in the output folder afterwards.
    std::vector<tcFile> after = {};
};

const tcEntryRow ARCH = {"ARCH3D.BSA"};
const tcEntryRow SND = {"DAGGER.SND"};

// Builds the cause of a refused name and leaves "<archive>" in it for the test to fill in once the
// path is known. A reason in why brings its own ": ", so index 1, name X and ": its .part name is
// entry 0's name" end in "stored as 'X', which is not a plain file name: its .part name is entry
// 0's name". With an empty why the cause may still go on after that text, since it is searched for
// as a part.
std::string NotPlain(int index, const std::string& name, const std::string& why) {
    return "archive '<archive>' is damaged: entry " + std::to_string(index) + " is stored as '" +
           name + "', which is not a plain file name" + why;
}

// The table is built on the first call and then shared. The parameter range, the test names and
// the test body all index this one vector, so an index means the same row in each of them.
const std::vector<tcRow>& Rows() {
    using enum tcHolds;
    // A refusal of entry 0's name leaves nothing new in the folder, while a refusal of entry 1's
    // name still leaves entry 0 whole under its final name. The rows pair NotPlain(0, ...) and
    // NotPlain(1, ...) with their after lists accordingly.
    static const std::vector<tcRow> rows = {
        {.name = "ArchiveIsEntryZerosPartName",
         .archiveName = "ARCH3D.BSA.part",
         .home = tcHome::Output,
         .entries = {ARCH, SND},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(0, "ARCH3D.BSA", ": its .part name is the archive's own name"),
         .after = {{"ARCH3D.BSA.part", Archive}}},
        {.name = "ArchiveIsThePartNameOfItsOwnName",
         .archiveName = "PACKED.DAT.part",
         .home = tcHome::Output,
         .entries = {{"PACKED.DAT"}, SND},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(0, "PACKED.DAT", ": its .part name is the archive's own name"),
         .after = {{"PACKED.DAT.part", Archive}}},
        {.name = "ArchiveIsEntryZerosPartNameInAnotherCase",
         .archiveName = "arch3d.bsa.PART",
         .home = tcHome::Output,
         .entries = {ARCH, SND},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(0, "ARCH3D.BSA", ": its .part name is the archive's own name"),
         .after = {{"arch3d.bsa.PART", Archive}}},
        {.name = "ArchiveIsEntryOnesPartName",
         .archiveName = "DAGGER.SND.part",
         .home = tcHome::Output,
         .entries = {ARCH, SND},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "DAGGER.SND", ": its .part name is the archive's own name"),
         .after = {{"ARCH3D.BSA", Entry0}, {"DAGGER.SND.part", Archive}}},
        {.name = "ArchiveNamedANumberedPart",
         .archiveName = "DAGGER.SND.1.part",
         .home = tcHome::Output,
         .entries = {ARCH, SND},
         .after = {{"ARCH3D.BSA", Entry0}, {"DAGGER.SND", Entry1}, {"DAGGER.SND.1.part", Archive}}},
        {.name = "EntryOnesPartNameIsEntryZerosName",
         .entries = {{"X.part"}, {"X"}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "X", ": its .part name is entry 0's name"),
         .after = {{"X.part", Entry0}}},
        {.name = "EntryOnesPartNameIsEntryZerosNameInAnotherCase",
         .entries = {{"x.PART"}, {"X"}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "X", ": its .part name is entry 0's name"),
         .after = {{"x.PART", Entry0}}},
        {.name = "EntryOneIsEntryZerosPartName",
         .entries = {{"X"}, {"X.part"}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "X.part", ": it is the .part name of entry 0"),
         .after = {{"X", Entry0}}},
        {.name = "NumberedPartNamesMeetNothing",
         .entries = {{"X.1.part"}, {"X"}},
         .after = {{"X", Entry1}, {"X.1.part", Entry0}}},
        {.name = "SharpSIsDoubleS",
         .entries = {{"\xdf.X"}, {"SS.X"}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "SS.X", ": entry 0 has that name"),
         .after = {{"\xc3\x9f.X", Entry0}}},
        {.name = "NothingExpandedLeavesStalePartsAlone",
         .entries = {{"ARCH3D.BSA", 20000, tcDamage::AtOnce}, SND},
         .before = {{"ARCH3D.BSA.part", Old}, {"DAGGER.SND.part", Old}},
         .status = tcExtractStatus::Damaged,
         .cause = "ARCH3D.BSA: the archive is damaged in chunk 1 of 1: ",
         .after = {{"ARCH3D.BSA.part", Old}, {"DAGGER.SND.part", Old}}},
        {.name = "EntryZeroKeepsItsBytesOverItsStalePart",
         .entries = {{"ARCH3D.BSA", 20000, tcDamage::AfterTheBytes},
                     {"DAGGER.SND", 30000, tcDamage::AfterTheBytes}},
         .before = {{"ARCH3D.BSA.part", Old}, {"DAGGER.SND.part", Old}},
         .status = tcExtractStatus::Damaged,
         .cause = "in chunk 2: Bad second header byte (offset ",
         .after = {{"ARCH3D.BSA.part", Entry0}, {"DAGGER.SND.part", Old}}},
        {.name = "EntryZeroKeepsItsBytesAndEntryOneNone",
         .entries = {{"ARCH3D.BSA", 20000, tcDamage::AfterTheBytes},
                     {"DAGGER.SND", 30000, tcDamage::AfterTheBytes}},
         .status = tcExtractStatus::Damaged,
         .cause = "'); what was expanded is kept in '<out>ARCH3D.BSA.part'",
         .after = {{"ARCH3D.BSA.part", Entry0}}},
        {.name = "EntryOneKeepsItsBytesOverItsStalePart",
         .entries = {ARCH, {"DAGGER.SND", 30000, tcDamage::AfterTheBytes}},
         .before = {{"ARCH3D.BSA.part", Old}, {"DAGGER.SND.part", Old}},
         .status = tcExtractStatus::Damaged,
         .cause = "; what was expanded is kept in '<out>DAGGER.SND.part'",
         .after = {{"ARCH3D.BSA", Entry0}, {"DAGGER.SND.part", Entry1}}},
        {.name = "StalePartGoesAndNumberedOnesStay",
         .entries = {ARCH, SND},
         .before = {{"ARCH3D.BSA.part", Old}, {"ARCH3D.BSA.2.part", Old}},
         .after = {{"ARCH3D.BSA", Entry0}, {"ARCH3D.BSA.2.part", Old}, {"DAGGER.SND", Entry1}}},
        {.name = "StalePartReplacedMeanwhileStays",
         .entries = {ARCH, SND},
         .before = {{"ARCH3D.BSA.part", Old}},
         .meanwhile = tcMeanwhile::ReplaceStalePart,
         .after = {{"ARCH3D.BSA", Entry0}, {"ARCH3D.BSA.part", Newer}, {"DAGGER.SND", Entry1}}},
        {.name = "EntryZeroIsAFolderSettingsFile",
         .entries = {{"desktop.ini"}, SND},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(0, "desktop.ini", ""),
         .after = {}},
        {.name = "EntryOneIsAShellLink",
         .entries = {ARCH, {"X.lnk"}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "X.lnk", ""),
         .after = {{"ARCH3D.BSA", Entry0}}},
        {.name = "EntryZeroIsAHardLinkOfTheArchive",
         .home = tcHome::Output,
         .entries = {{"OTHER.DAT"}, SND},
         .before = {{"OTHER.DAT", Archive}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(0, "OTHER.DAT", ": in the output folder it names the archive"),
         .after = {{"OTHER.DAT", Archive}, {"PACKED.DAT", Archive}}},
        {.name = "EntryZerosPartNameIsAHardLinkOfTheArchive",
         .entries = {ARCH, SND},
         .before = {{"ARCH3D.BSA.part", Archive}},
         .status = tcExtractStatus::Damaged,
         .cause =
             NotPlain(0, "ARCH3D.BSA", ": in the output folder its .part name names the archive"),
         .after = {{"ARCH3D.BSA.part", Archive}}},
        {.name = "EntryOneIsAHardLinkOfTheArchive",
         .entries = {ARCH, SND},
         .before = {{"DAGGER.SND", Archive}},
         .status = tcExtractStatus::Damaged,
         .cause = NotPlain(1, "DAGGER.SND", ": in the output folder it names the archive"),
         .after = {{"ARCH3D.BSA", Entry0}, {"DAGGER.SND", Archive}}},
        {.name = "RoomForOneEntryAtATime",
         .entries = {{"ARCH3D.BSA", 3 * MIB}, {"DAGGER.SND", 3 * MIB}},
         .room = tcRoom::Seam,
         .status = tcExtractStatus::Failed,
         .cause = "no room for '<out>DAGGER.SND': it needs 3145728 bytes and the file system "
                  "has 2097152 bytes free",
         .after = {{"ARCH3D.BSA", Entry0}}},
#if !defined(_WIN32)
        {.name = "RoomForOneEntryAtATimeOnASmallDisk",
         .entries = {{"ARCH3D.BSA", 3 * MIB}, {"DAGGER.SND", 3 * MIB}},
         .room = tcRoom::Tmpfs,
         .status = tcExtractStatus::Failed,
         .cause = "no room for '<out>DAGGER.SND': it needs 3145728 bytes and the file system has ",
         .after = {{"ARCH3D.BSA", Entry0}}},
#endif
    };
    return rows;
}

// The decoders' lines go nowhere; entry 0's progress may act on the folder.
class tcQuietHost : public tcRecordingHost {
public:
    using tcRecordingHost::tcRecordingHost;
    tcDecoderLog& DecoderLog() override { return SilentLog(); }
    // Counts the names shown, leaving out empty ones, so that SetProgressPos can tell which entry
    // a report belongs to.
    void ShowFileName(std::string_view name) override {
        m_nShown += name.empty() ? 0 : 1;
        tcRecordingHost::ShowFileName(name);
    }
    void SetProgressPos(std::int64_t pos) override {
        // The count is 1 from entry 0's name until entry 1's, so reports for entry 1 never reach
        // the callback. The test for an empty callback is needed because calling an empty
        // std::function throws.
        if (m_nShown == 1 && onEntryZeroProgress) {
            onEntryZeroProgress(pos);
        }
        tcRecordingHost::SetProgressPos(pos);
    }

    // Called for every progress report of entry 0, before the report is recorded. A callback that
    // must act once has to keep its own flag, as the ones that rename files do.
    std::function<void(std::int64_t)> onEntryZeroProgress;

private:
    // Never reset, so a host serves one run: names shown by a second run would push the count past
    // 1 and silence the callback.
    int m_nShown = 0;
};

// Starts from a sound entry and spoils its data as the row asks. The length comes from content;
// row.size is not read here.
auto EntryOf(const tcEntryRow& row, const tcBytes& content) {
    auto entry = ImplodedEntry(row.stored, content);
    if (row.damage == tcDamage::AtOnce) {
        // Replaces the whole stream, so no byte of the content is left to expand and there is
        // nothing to keep in a .part file.
        entry.data = Chunk({0x07, 0x04});
    } else if (row.damage == tcDamage::AfterTheBytes) {
        // The sound chunks stay in front and the bad one is appended. For 20000 bytes in one chunk
        // the failure is therefore reported "in chunk 2", after every byte of the content has come
        // out.
        const tcBytes bad = Chunk({0x00, 0x0C});
        entry.data.insert(entry.data.end(), bad.begin(), bad.end());
        // Raises the recorded size past the content, so the entry is not complete when the content
        // ends and the bad chunk still has to be decoded.
        entry.unpackedSize += 10;
    }
    return entry;
}

// The parameter is a pair of indexes, one into Rows() and one into RUN_VARIANTS. The byte members
// are what the listings are compared with.
class OutputPlan : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {
protected:
    // The seams are global state. Resetting them here also covers a skipped or failed case, so a
    // forced free space or pending-file mode cannot leak into the next one.
    void TearDown() override { OutputSeams() = {}; }

    // In the order of tcHolds.
    tcKnown Known() const {
        // Holds pointers to the members, not copies, so the result must not outlive the fixture.
        // The labels are what a failed listing shows in place of the bytes.
        return {{"the archive", &archive},
                {"entry 0", &content[0]},
                {"entry 1", &content[1]},
                {"old bytes", &OLD},
                {"newer bytes", &NEWER}};
    }

    tcTempDir dir;
    tcBytes archive;
    tcBytes content[2];
    const tcBytes OLD = {'o', 'l', 'd'};
    const tcBytes NEWER = {'n', 'e', 'w', 'e', 'r'};
};

// Sets up the folder a row describes, runs the whole Extract command on it, then checks the
// status, a part of the cause and the complete listing of the output folder.
TEST_P(OutputPlan, LeavesTheFolderAsPlanned) {
    const tcRow& row = Rows()[std::get<0>(GetParam())];
    const tcRunVariant& variant = RUN_VARIANTS[std::get<1>(GetParam())];
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
#if !defined(_WIN32)
    // Filled only by Tmpfs rows. As a local of the test body it is destroyed before the fixture's
    // dir, which holds the folder it is mounted on.
    std::optional<tcTmpfs> disk;
    if (row.room == tcRoom::Tmpfs) {
        // Must come before anything is written to out, since a mount hides what the folder already
        // holds. A machine that refuses the mount skips the case instead of failing it.
        if (const auto reason = tcTmpfs::Mount(out, ROOM, disk)) {
            GTEST_SKIP() << *reason;
        }
    }
#endif
    OutputSeams().noNamelessFiles = !variant.nameless;

    for (std::size_t i = 0; i < 2; ++i) {
        // The seeds 70 and 71 differ, so two entries of the same size still have different bytes
        // and a listing cannot take one for the other.
        content[i] = PatternBytes(row.entries[i].size, static_cast<std::uint32_t>(70 + i));
    }
    archive =
        BuildArchive({EntryOf(row.entries[0], content[0]), EntryOf(row.entries[1], content[1])});
    const fs::path archivePath =
        (row.home == tcHome::Output ? out : dir.Path()) / PathFromUtf8(row.archiveName);
    // Written before the loop below, because a hard link needs an existing file to point at.
    WriteFile(archivePath, archive);
    for (const tcFile& file : row.before) {
        if (file.holds == tcHolds::Archive) {
            // The link is a second name of the very same file, not a copy with equal bytes. The
            // rows about names that lead to the archive depend on that.
            fs::create_hard_link(archivePath, out / PathFromUtf8(file.name));
        } else {
            WriteFile(out / PathFromUtf8(file.name), OLD);
        }
    }

    tcQuietHost host(Utf8FromPath(archivePath), Utf8FromPath(out));
    // The full ROOM is set before the run, so entry 0 is judged against 5 MiB and fits.
    if (row.room == tcRoom::Seam) {
        // As a disk would: what entry 0 writes is room taken.
        OutputSeams().freeSpace = ROOM;
        // After entry 0 the figure stands at 5242880 - 3145728 = 2097152, the number in the row's
        // cause, and entry 1 needs 3145728. The callback no longer runs for entry 1, so the figure
        // stays there. Entry 0 must not be larger than ROOM, or the unsigned subtraction would
        // wrap.
        host.onEntryZeroProgress = [](std::int64_t pos) {
            OutputSeams().freeSpace = ROOM - static_cast<std::uint64_t>(pos);
        };
    }
    // This takes the same callback slot as the Seam branch above, so a row that asked for both
    // would lose the shrinking free space.
    if (row.meanwhile == tcMeanwhile::ReplaceStalePart) {
        // Another run keeps its bytes there: a file of its own, put in place.
        host.onEntryZeroProgress = [&, done = false](std::int64_t) mutable {
            // std::exchange returns the old flag, so only the first report of entry 0 replaces the
            // file.
            if (!std::exchange(done, true)) {
                // Writing straight into ARCH3D.BSA.part would change the stale file but keep its
                // identity. The rename puts a different file under the name, and also leaves no
                // "newer" behind to upset the listing.
                WriteFile(out / "newer", NEWER);
                fs::rename(out / "newer", out / "ARCH3D.BSA.part");
            }
        };
    }
    const tcExtractResult result = OnExtract(host, variant.threads);

    // Compared as names so that a failure prints words instead of enum numbers.
    EXPECT_STREQ(StatusName(result.status), StatusName(row.status)) << result.cause;
    // The rows write '<out>DAGGER.SND' with no separator between, so the replacement is OutputPath
    // with an empty name, which brings the separator along.
    const std::string cause = Replaced(Replaced(row.cause, "<archive>", Utf8FromPath(archivePath)),
                                       "<out>", OutputPath(Utf8FromPath(out), ""));
    // Only a part has to match, so a row can leave out text that varies. A row with an empty cause
    // passes here whatever the result says, because an empty string is found in any string.
    EXPECT_NE(result.cause.find(cause), std::string::npos) << result.cause << "\nhas no\n" << cause;
    // The whole folder is compared, not just the expected names, so a pending file left behind
    // under any name fails the row.
    EXPECT_EQ(Listing(out, Known()), Expected(row.after, Known()));
}

// Every row runs under every variant, so a new row needs no registration of its own.
INSTANTIATE_TEST_SUITE_P(, OutputPlan,
                         testing::Combine(testing::Range<std::size_t>(0, Rows().size()),
                                          testing::Range<std::size_t>(0, std::size(RUN_VARIANTS))),
                         [](const testing::TestParamInfo<OutputPlan::ParamType>& row) {
                             // Becomes part of the test's name, so a row's name must be unique and
                             // made of letters, digits and underscores only, as GoogleTest
                             // requires.
                             return std::string(Rows()[std::get<0>(row.param)].name) + "_" +
                                    RUN_VARIANTS[std::get<1>(row.param)].name;
                         });

// Names the cases of a suite whose only parameter is the variant's index.
std::string VariantName(const testing::TestParamInfo<std::size_t>& variant) {
    return RUN_VARIANTS[variant.param].name;
}

// The folder is opened once, and every file is made and named in it: renamed
// while entry 0 is written, it takes both whole files with it and nothing
// else. On Windows the open folder cannot be renamed at all.
class RenamedFolder : public testing::TestWithParam<std::size_t> {
protected:
    void TearDown() override { OutputSeams() = {}; }
    tcTempDir dir;
};

TEST_P(RenamedFolder, KeepsTheWholeFiles) {
    const tcRunVariant& variant = RUN_VARIANTS[GetParam()];
    OutputSeams().noNamelessFiles = !variant.nameless;
    const fs::path out = dir.Path() / "out";
    const fs::path moved = dir.Path() / "moved";
    fs::create_directory(out);
    const tcBytes arch = PatternBytes(MIB + 300, 75);
    const tcBytes snd = PatternBytes(30000, 76);
    const fs::path archive = dir.Path() / "PACKED.DAT";
    WriteFile(archive,
              BuildArchive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)}));
    tcQuietHost host(Utf8FromPath(archive), Utf8FromPath(out));
    // Empty means the rename was not tried yet. A plain error_code could not show that, since it
    // reads the same before the attempt and after a success.
    std::optional<std::error_code> renamed;
    host.onEntryZeroProgress = [&](std::int64_t) {
        if (!renamed) {
            // Filled before the rename, which both gives the call an error_code to write to and
            // stops later reports from trying again.
            renamed.emplace();
            fs::rename(out, moved, *renamed);
        }
    };
    const tcExtractResult result = OnExtract(host, variant.threads);
    // Without a progress report for entry 0 the folder was never renamed and the test would prove
    // nothing. It also guards the *renamed below.
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(result) << result.cause;
    const tcKnown known = {{"entry 0", &arch}, {"entry 1", &snd}};
    const tcListing whole = {{"ARCH3D.BSA", "entry 0"}, {"DAGGER.SND", "entry 1"}};
#if defined(_WIN32)
    // An error_code is true when it holds an error, so this expects the rename to have been
    // refused.
    EXPECT_TRUE(*renamed) << "the open output folder was renamed";
    EXPECT_EQ(Listing(out, known), whole);
#else
    ASSERT_FALSE(*renamed) << renamed->message();
    // The old path must stay gone: a run that made its files by path would have had to create the
    // folder again.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Listing(moved, known), whole);
#endif
}

INSTANTIATE_TEST_SUITE_P(, RenamedFolder, testing::Range<std::size_t>(0, std::size(RUN_VARIANTS)),
                         VariantName);

// Testing reads every entry from the archive it opened, as extracting does:
// an archive whose entry 1 is damaged stays damaged when a sound one takes
// its name meanwhile.
TEST(TestCommand, ReadsEveryEntryFromTheFileItOpened) {
    const tcTempDir dir;
    const tcBytes arch = PatternBytes(20000, 77);
    const tcBytes snd = PatternBytes(4000, 78);
    const std::string path = dir / "PACKED.DAT";
    const std::string sound = dir / "SOUND.DAT";
    // One layout, one directory: only entry 1's stream differs.
    WriteFile(path, BuildArchive({ImplodedEntry("ARCH3D.BSA", arch),
                                  {"DAGGER.SND", 4000, Chunk({0x00, 0x0C})}}));
    const tcBytes soundBytes =
        BuildArchive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)});
    WriteFile(sound, soundBytes);
    tcQuietHost control;
    // Entry 1 of the sound archive passes on its own. The damage reported at the end can then only
    // come from the file that was opened first.
    ASSERT_TRUE(TestEntry(sound, 1, control));

    // Opened before the swap and used for both entries. The calls below pass this reader, while
    // the control above passes a path.
    tcArchiveReader reader(path);
    const tcOutputPlan plan(reader, std::nullopt);
    std::error_code replaced;
    // Runs an action once, when the first name is shown, which puts the swap between opening the
    // archive and reading entry 1.
    class tcReplacingHost : public tcQuietHost {
    public:
        std::function<void()> onShow;
        void ShowFileName(std::string_view name) override {
            tcQuietHost::ShowFileName(name);
            if (onShow) {
                // Empties onShow before the old action runs. A second call would find sound
                // already moved away and overwrite replaced with an error.
                std::exchange(onShow, nullptr)();
            }
        }
    } host;
    host.onShow = [&] { fs::rename(sound, path, replaced); };
    const tcExtractResult first = TestEntry(reader, plan, 0, host);
    ASSERT_TRUE(first) << first.cause;
#if defined(_WIN32)
    if (replaced) {
        GTEST_SKIP() << "Windows keeps an open file's name: " << replaced.message();
    }
#endif
    ASSERT_FALSE(replaced) << replaced.message();
    // Shows that the name now leads to the sound archive. A command that opened the path again
    // would find entry 1 whole, so the damaged status below can only come from the reader's own
    // file.
    ASSERT_EQ(ReadFile(path), soundBytes);
    const tcExtractResult second = TestEntry(reader, plan, 1, host);
    EXPECT_STREQ(StatusName(second.status), "damaged") << second.cause;
    EXPECT_NE(second.cause.find("Bad second header byte"), std::string::npos) << second.cause;
}

// Tells the order of events across two runs: each call takes the next tick.
class tcClockedHost : public tcQuietHost {
public:
    // The clock is kept by reference and shared by both hosts of a round, so it must outlive them.
    tcClockedHost(std::string sourcePath, std::string outputFolder, std::atomic<int>& clock)
        : tcQuietHost(std::move(sourcePath), std::move(outputFolder)), m_clock(clock) {}
    void ShowFileName(std::string_view name) override {
        // Only the first name takes a tick. Ticks start at 1, so -1 cannot be mistaken for one.
        if (firstShown < 0) {
            firstShown = ++m_clock;
        }
        tcQuietHost::ShowFileName(name);
    }
    void SetProgressPos(std::int64_t pos) override {
        // Overwritten by each report, so after the run it holds the tick of the last one.
        lastProgress = ++m_clock;
        tcQuietHost::SetProgressPos(pos);
    }

    int firstShown = -1;   // entry 0's file is made: the run's plan is done
    int lastProgress = -1; // before whatever put the last file in place

private:
    // Atomic because the two runs advance it from different threads, and each event still needs a
    // tick of its own.
    std::atomic<int>& m_clock;
};

// Set once, by whichever comes first; waited for by another thread.
class tcEvent {
public:
    // May be called again and again, as the progress callbacks do; after the first call nothing
    // changes. The flag is set under the mutex, so a waiter cannot miss it between its check and
    // its sleep.
    void Set() {
        {
            const std::lock_guard lock(m_mutex);
            m_bSet = true;
        }
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The condition lets the wait return at once when the event came first, and go back to
        // sleep after a wakeup without cause.
        m_changed.wait(lock, [this] { return m_bSet; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// Two runs into one folder at once, the second from an archive whose entry
// 0 is damaged after its bytes: each status tells what the run left, and
// neither takes the other's file for its own. The good run removes a
// NAME.part that was there at its start, but never the one the damaged run
// kept after that start. The rounds start the runs together, or one as the
// other's entry 0 is under way, so that the plans and the names they make
// fall in every order.
TEST(RunsAtOnce, EachLeavesWhatItsStatusSays) {
    const tcTempDir dir;
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    // All four contents differ, so the listing tells whose bytes a file holds even where both
    // archives store the same name.
    const tcBytes good[2] = {PatternBytes(400000, 79), PatternBytes(200000, 80)};
    const tcBytes bad[2] = {PatternBytes(300000, 81), PatternBytes(200000, 82)};
    const std::string goodArchive = dir / "GOOD.DAT";
    const std::string damagedArchive = dir / "DAMAGED.DAT";
    WriteFile(goodArchive, BuildArchive({ImplodedEntry("ARCH3D.BSA", good[0]),
                                         ImplodedEntry("DAGGER.SND", good[1])}));
    WriteFile(damagedArchive,
              BuildArchive({EntryOf({"ARCH3D.BSA", bad[0].size(), tcDamage::AfterTheBytes}, bad[0]),
                            ImplodedEntry("DAGGER.SND", bad[1])}));
    const tcKnown known = {{"good entry 0", &good[0]},
                           {"good entry 1", &good[1]},
                           {"damaged entry 0's bytes", &bad[0]},
                           {"damaged entry 1", &bad[1]}};
    // The order matches round % 3 below.
    enum tcStart { TOGETHER, GOOD_WHILE_DAMAGED_RUNS, DAMAGED_WHILE_GOOD_RUNS };
    std::atomic<int> clock = 0;
    // The folder is not cleared between rounds. A .part file kept by one round's damaged run is
    // there when the next begins, which gives the good run a stale one to remove.
    for (int round = 0; round < 50; ++round) {
        // The start changes every round, the good run's threads every 3, the other's every 6 and
        // the pending-file mode every 12. All 24 combinations therefore come up in 24 rounds, and
        // 50 rounds see each at least twice. Round 17, for example, has start 2, Two threads for
        // the good run, One for the other, and named pending files.
        const int start = round % 3;
        const tcThreads goodThreads = round / 3 % 2 == 0 ? tcThreads::One : tcThreads::Two;
        const tcThreads damagedThreads = round / 6 % 2 == 0 ? tcThreads::One : tcThreads::Two;
        // Global to both runs, so it is set before either thread starts.
        OutputSeams().noNamelessFiles = round / 12 % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round));
        tcClockedHost goodHost(goodArchive, Utf8FromPath(out), clock);
        tcClockedHost damagedHost(damagedArchive, Utf8FromPath(out), clock);
        tcEvent goodBegun;
        tcEvent damagedBegun;
        goodHost.onEntryZeroProgress = [&](std::int64_t) { goodBegun.Set(); };
        damagedHost.onEntryZeroProgress = [&](std::int64_t) { damagedBegun.Set(); };
        tcExtractResult goodResult;
        tcExtractResult damagedResult;
        std::thread goodRun([&] {
            // At most one of the two runs waits in any round, so they cannot wait for each other.
            if (start == GOOD_WHILE_DAMAGED_RUNS) {
                damagedBegun.Wait();
            }
            goodResult = OnExtract(goodHost, goodThreads);
            // Set again after the run, in case it ended without any progress on entry 0. The other
            // thread would otherwise wait forever.
            goodBegun.Set();
        });
        std::thread damagedRun([&] {
            if (start == DAMAGED_WHILE_GOOD_RUNS) {
                goodBegun.Wait();
            }
            damagedResult = OnExtract(damagedHost, damagedThreads);
            damagedBegun.Set();
        });
        // Both threads must be joined before the results and the hosts' ticks are read, since
        // these are plain variables written by the threads.
        goodRun.join();
        damagedRun.join();

        // Whatever the order, each name holds what its run put there whole.
        const tcListing files = Listing(out, known);
        const tcListing whole = {{"ARCH3D.BSA", "good entry 0"},
                                 {"ARCH3D.BSA.part", "damaged entry 0's bytes"},
                                 {"DAGGER.SND", "good entry 1"}};
        // Checks name and content together and names the offending file, before the exact
        // comparison below. The damaged run's entry 1 is not among the allowed pairs.
        for (const auto& file : files) {
            EXPECT_NE(std::find(whole.begin(), whole.end(), file), whole.end())
                << file.first << ": " << file.second;
        }
        EXPECT_STREQ(StatusName(goodResult.status), "extracted") << goodResult.cause;
        EXPECT_STREQ(StatusName(damagedResult.status), "damaged") << damagedResult.cause;
        tcListing expected = {{"ARCH3D.BSA", "good entry 0"}, {"DAGGER.SND", "good entry 1"}};
        // The good run's plan is done by firstShown, and the damaged run puts its .part in place
        // after lastProgress. With ticks 3 and 9 the .part surely came after the plan and must
        // still be there.
        const bool keptAfterGoodPlan = goodHost.firstShown < damagedHost.lastProgress;
        // With ticks the other way round, say 8 and 5, the .part may have been put in place on
        // either side of the plan. Both outcomes are then right, and the folder itself decides
        // which one is expected.
        if (keptAfterGoodPlan || fs::exists(out / "ARCH3D.BSA.part")) {
            expected.emplace_back("ARCH3D.BSA.part", "damaged entry 0's bytes");
            // The .part pair was added at the end but belongs between the two final names, and the
            // comparison with the listing depends on the order.
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(files, expected)
            << (keptAfterGoodPlan ? "kept after the good run's plan" : "kept before it");
    }
    // A plain TEST has no TearDown to reset the seams. The loop uses EXPECT checks only, so a
    // failed one does not return before this line.
    OutputSeams() = {};
}

} // namespace
