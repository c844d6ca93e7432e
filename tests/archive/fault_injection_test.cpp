// Every refusal of the system that the Extract command handles, made to
// happen at one file operation (FileFaults): the status and the exact cause
// the user is given, and every name left in the output folder. A row whose
// refusal no disk gives on demand is here, where a broken disk is not needed.
#include "text_and_paths/file_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/extract_command.h"
#include "output/output_folder.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/folder_listing.h"
#include "tests/support/recording_host.h"
#include "text_and_paths/utf8_path.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MIB = 0x100000;

// The path a row's operation is made on.
enum class tcOn { Archive, Entry0, Entry1, Entry0Part, Folder };

// What else happens just before that operation, as another program would do
// it.
enum class tcMeanwhile {
    Nothing,
    ArchiveReplaced, // another archive takes the archive's name
    ArchiveAsEntry0, // a hard link of the archive takes entry 0's name
};

// What a name in the folder holds.
enum class tcHolds { Archive, Entry0, Entry1, Old };

struct tcFile {
    std::string name;
    tcHolds holds;
};

struct tcRow {
    const char* name;
    tcFileOperation operation;
    tcOn on;
    int nth;   // the nth such operation on that path is refused; 0: every one
    int error; // the errno value it fails with; 0: it goes ahead
    tcMeanwhile meanwhile = tcMeanwhile::Nothing;
    // Only where entry 1 is extracted ahead, by a reader of its own.
    bool aheadOnly = false;
    std::vector<tcFile> before = {};
    tcExtractStatus status = tcExtractStatus::Extracted;
    // Exactly; "<archive>" and "<out>" stand for the paths.
    std::string cause = {};
    std::vector<tcFile> after = {};
    // What the host is shown is that of a run on one thread without the fault.
    bool asOneThread = false;
};

std::string Because(int error) {
    return std::strerror(error);
}

const tcFile WHOLE[] = {{"ARCH3D.BSA", tcHolds::Entry0}, {"DAGGER.SND", tcHolds::Entry1}};

const std::vector<tcRow>& Rows() {
    using enum tcFileOperation;
    using enum tcHolds;
    static const std::vector<tcRow> rows = {
        {.name = "EntryOnesReaderFindsAnotherFile",
         .operation = Open,
         .on = tcOn::Archive,
         .nth = 2,
         .error = 0,
         .meanwhile = tcMeanwhile::ArchiveReplaced,
         .aheadOnly = true,
         .after = {WHOLE[0], WHOLE[1]},
         .asOneThread = true},
        {.name = "EntryOnesReaderCannotBeOpened",
         .operation = Open,
         .on = tcOn::Archive,
         .nth = 2,
         .error = EMFILE,
         .aheadOnly = true,
         .after = {WHOLE[0], WHOLE[1]},
         .asOneThread = true},
        {.name = "HeaderCannotBeRead",
         .operation = Read,
         .on = tcOn::Archive,
         .nth = 1,
         .error = EIO,
         .status = tcExtractStatus::Failed,
         .cause =
             "archive '<archive>': archive header at offset 0 cannot be read: " + Because(EIO)},
        {.name = "RecordZeroCannotBeRead",
         .operation = Read,
         .on = tcOn::Archive,
         .nth = 2,
         .error = EIO,
         .before = {{"ARCH3D.BSA", Old}},
         .status = tcExtractStatus::Failed,
         .cause =
             "archive '<archive>': directory record 0 at offset 8 cannot be read: " + Because(EIO),
         .after = {{"ARCH3D.BSA", Old}}},
        {.name = "RecordOneCannotBeRead",
         .operation = Read,
         .on = tcOn::Archive,
         .nth = 3,
         .error = EIO,
         .status = tcExtractStatus::Failed,
         .cause =
             "archive '<archive>': directory record 1 at offset 33 cannot be read: " + Because(EIO),
         .after = {WHOLE[0]}},
        {.name = "WriteRunsOutOfRoomMidEntry",
         .operation = Write,
         .on = tcOn::Entry0,
         .nth = 2,
         .error = ENOSPC,
         .before = {{"ARCH3D.BSA", Old}},
         .status = tcExtractStatus::Failed,
         .cause = "cannot write '<out>ARCH3D.BSA': " + Because(ENOSPC),
         .after = {{"ARCH3D.BSA", Old}}},
        {.name = "EntryOnesWriteRunsOutOfRoom",
         .operation = Write,
         .on = tcOn::Entry1,
         .nth = 1,
         .error = ENOSPC,
         .before = {{"DAGGER.SND", Old}},
         .status = tcExtractStatus::Failed,
         .cause = "cannot write '<out>DAGGER.SND': " + Because(ENOSPC),
         .after = {WHOLE[0], {"DAGGER.SND", Old}}},
        {.name = "FreeSpaceUnknown",
         .operation = FreeSpace,
         .on = tcOn::Folder,
         .nth = 0,
         .error = EIO,
         .after = {WHOLE[0], WHOLE[1]}},
        {.name = "FlushFailsAtCommit",
         .operation = Flush,
         .on = tcOn::Entry0,
         .nth = 1,
         .error = EIO,
         .before = {{"ARCH3D.BSA", Old}},
         .status = tcExtractStatus::Failed,
         .cause = "cannot write '<out>ARCH3D.BSA': " + Because(EIO),
         .after = {{"ARCH3D.BSA", Old}}},
        // The file has its name by then, and keeps it; the run still fails,
        // since the system did not say the bytes were all written.
        {.name = "CloseFailsAtCommit",
         .operation = Close,
         .on = tcOn::Entry0,
         .nth = 1,
         .error = EIO,
         .status = tcExtractStatus::Failed,
         .cause = "cannot write '<out>ARCH3D.BSA': " + Because(EIO),
         .after = {WHOLE[0]}},
        {.name = "ArchiveTakesEntryZerosNameBeforeCommit",
         .operation = Flush,
         .on = tcOn::Entry0,
         .nth = 1,
         .error = 0,
         .meanwhile = tcMeanwhile::ArchiveAsEntry0,
         .status = tcExtractStatus::Failed,
         .cause = "cannot create '<out>ARCH3D.BSA': it is the archive being read",
         .after = {{"ARCH3D.BSA", Archive}}},
        {.name = "RenameFailsAtCommit",
         .operation = Rename,
         .on = tcOn::Entry0,
         .nth = 1,
         .error = EROFS,
         .before = {{"ARCH3D.BSA", Old}},
         .status = tcExtractStatus::Failed,
         .cause = "cannot create '<out>ARCH3D.BSA': " + Because(EROFS),
         .after = {{"ARCH3D.BSA", Old}}},
        {.name = "RenameFailsAtEntryOnesCommit",
         .operation = Rename,
         .on = tcOn::Entry1,
         .nth = 1,
         .error = EROFS,
         .before = {{"DAGGER.SND", Old}},
         .status = tcExtractStatus::Failed,
         .cause = "cannot create '<out>DAGGER.SND': " + Because(EROFS),
         .after = {WHOLE[0], {"DAGGER.SND", Old}}},
        // Only the run's own files are its business: an earlier NAME.part
        // it cannot remove is left, and the run has still succeeded.
        {.name = "StalePartCannotBeRemoved",
         .operation = Unlink,
         .on = tcOn::Entry0Part,
         .nth = 1,
         .error = EACCES,
         .before = {{"ARCH3D.BSA.part", Old}},
         .after = {WHOLE[0], {"ARCH3D.BSA.part", Old}, WHOLE[1]}},
    };
    return rows;
}

// The rows with each variant they apply to.
std::vector<std::pair<std::size_t, std::size_t>> Cases() {
    std::vector<std::pair<std::size_t, std::size_t>> cases;
    for (std::size_t row = 0; row < Rows().size(); ++row) {
        for (std::size_t variant = 0; variant < std::size(RUN_VARIANTS); ++variant) {
            if (!Rows()[row].aheadOnly || RUN_VARIANTS[variant].threads == tcThreads::Two) {
                cases.emplace_back(row, variant);
            }
        }
    }
    return cases;
}

// The rows' bytes, made once and only when a row runs.
struct tcContent {
    // Two chunks, so that a write can fail between them.
    tcBytes entry0 = PatternBytes(MIB + 300, 91);
    tcBytes entry1 = PatternBytes(30000, 92);
    tcBytes archive = ArchiveOf(entry1);
    tcBytes old = {'o', 'l', 'd'};

    tcBytes ArchiveOf(const tcBytes& second) const {
        return BuildArchive(
            {ImplodedEntry("ARCH3D.BSA", entry0), ImplodedEntry("DAGGER.SND", second)});
    }
};

const tcContent& Content() {
    static const tcContent content;
    return content;
}

class FaultInjection : public testing::TestWithParam<std::pair<std::size_t, std::size_t>> {
protected:
    void SetUp() override { place.Archive(Content().archive); }
    void TearDown() override {
        FileFaults() = nullptr;
        OutputSeams() = {};
    }

    std::string PathOn(tcOn on) const {
        const std::string folder = Utf8FromPath(out);
        switch (on) {
        case tcOn::Archive: return archive;
        case tcOn::Entry0: return OutputPath(folder, "ARCH3D.BSA");
        case tcOn::Entry1: return OutputPath(folder, "DAGGER.SND");
        case tcOn::Entry0Part: return OutputPath(folder, "ARCH3D.BSA.part");
        case tcOn::Folder: return folder;
        }
        return {};
    }
    // In the order of tcHolds.
    static tcKnown Known() {
        const tcContent& content = Content();
        return {{"the archive", &content.archive},
                {"entry 0", &content.entry0},
                {"entry 1", &content.entry1},
                {"old bytes", &content.old}};
    }

    tcArchiveFolder place;
    const fs::path out = place.Output();
    const std::string archive = place.ArchivePath();
};

TEST_P(FaultInjection, TellsTheCauseAndLeavesTheFolderAsItSays) {
    const tcRow& row = Rows()[GetParam().first];
    const tcRunVariant& variant = RUN_VARIANTS[GetParam().second];
    OutputSeams().noNamelessFiles = !variant.nameless;
    for (const tcFile& file : row.before) {
        WriteFile(out / file.name, Content().old);
    }

    std::mutex mutex;
    int seen = 0;
    bool struck = false;
    std::error_code meanwhileRefused;
    const std::string target = PathOn(row.on);
    FileFaults() = [&](tcFileOperation operation, std::string_view path) {
        if (operation != row.operation || path != target) {
            return 0;
        }
        const std::lock_guard lock(mutex);
        if (++seen != row.nth && row.nth != 0) {
            return 0;
        }
        struck = true;
        if (row.meanwhile == tcMeanwhile::ArchiveReplaced) {
            const std::string other = place / "OTHER.DAT";
            WriteFile(other, Content().ArchiveOf(PatternBytes(Content().entry1.size(), 93)));
            fs::rename(other, archive, meanwhileRefused);
        } else if (row.meanwhile == tcMeanwhile::ArchiveAsEntry0) {
            fs::create_hard_link(archive, out / "ARCH3D.BSA", meanwhileRefused);
        }
        return row.error;
    };
    tcRecordingHost host(archive, Utf8FromPath(out));
    const tcExtractResult result = OnExtract(host, variant.threads);
    FileFaults() = nullptr;

    ASSERT_TRUE(struck) << "no such operation";
    if (meanwhileRefused) {
        GTEST_SKIP() << "what another program does meanwhile is refused here (Windows keeps "
                        "an open file's name): "
                     << meanwhileRefused.message();
    }
    EXPECT_STREQ(StatusName(result.status), StatusName(row.status)) << result.cause;
    EXPECT_EQ(result.cause, Replaced(Replaced(row.cause, "<archive>", archive), "<out>",
                                     OutputPath(Utf8FromPath(out), "")));
    EXPECT_EQ(Listing(out, Known()), Expected(row.after, Known()));
    if (row.asOneThread) {
        const fs::path control = place.Path() / "control";
        fs::create_directory(control);
        WriteFile(archive, Content().archive);
        tcRecordingHost oneThread(archive, Utf8FromPath(control));
        const tcExtractResult alone = OnExtract(oneThread, tcThreads::One);
        EXPECT_EQ(host.calls, oneThread.calls);
        EXPECT_EQ(result.cause, alone.cause);
        EXPECT_EQ(Listing(out, Known()), Listing(control, Known()));
    }
}

INSTANTIATE_TEST_SUITE_P(, FaultInjection, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FaultInjection::ParamType>& run) {
                             return std::string(Rows()[run.param.first].name) + "_" +
                                    RUN_VARIANTS[run.param.second].name;
                         });

} // namespace
