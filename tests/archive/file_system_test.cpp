// Faults of the file system around an extraction: each ends in Failed with a
// cause that names the file and the system's reason, and nothing that was
// already written is lost.
#include "archive/extract_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "archive/entry_extractor.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/tmpfs.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

const std::string FAILED =
    "ShowWarning Extract failed: Extract failed. Please check your paths and try again.";

class FileSystem : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Output()); }
    std::string Output() const { return dir / "out"; }
    std::string Archive() const {
        const std::string path = dir / "PACKED.DAT";
        WriteFile(path, BuildArchive({ImplodedEntry("ARCH3D.BSA", arch, 4),
                                      ImplodedEntry("DAGGER.SND", snd, 5)}));
        return path;
    }
    tcExtractResult Run(const std::string& source, const std::string& folder) {
        host = tcRecordingHost(source, folder);
        testing::internal::CaptureStdout();
        tcExtractResult result = OnExtract(host);
        testing::internal::GetCapturedStdout();
        return result;
    }

    tcTempDir dir;
    tcRecordingHost host;
    tcBytes arch = NoiseBytes(20000, 51);
    tcBytes snd = PatternBytes(300000, 52);
};

// Faults found before any output file is opened leave the files of an
// earlier run as they were.
TEST_F(FileSystem, OpenFaultsNameTheFileAndKeepEarlierOutput) {
    const tcBytes earlier = {'o', 'l', 'd'};
    const std::string archive = Archive();
    const std::string plainFile = dir / "notes.txt";
    WriteFile(plainFile, earlier);
    const std::string folderAsArchive = dir / "folder.dat";
    fs::create_directory(folderAsArchive);
    struct {
        const char* name;
        std::string source;
        std::string folder;
        std::string cause;
    } const cases[] = {
        {"ArchiveDoesNotExist", dir / "NOPE.DAT", Output(),
         "cannot open archive '" + dir / "NOPE.DAT" + "': No such file or directory"},
        {"ArchiveIsADirectory", folderAsArchive, Output(),
         "archive '" + folderAsArchive +
             "': archive header at offset 0 cannot be read: Is a directory"},
        {"OutputFolderIsAFile", archive, plainFile,
         "cannot create '" + plainFile + "/ARCH3D.BSA.part': Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "out/ARCH3D.BSA", earlier);
        WriteFile(dir / "out/DAGGER.SND", earlier);
        const tcExtractResult result = Run(c.source, c.folder);
        EXPECT_EQ(result.status, tcExtractStatus::Failed);
        EXPECT_EQ(result.cause, c.cause);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                        "EnableClose on"}));
        EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), earlier);
        EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), earlier);
        EXPECT_EQ(ReadFile(plainFile), earlier);
    }
}

// An entry named like the archive, extracted next to it, would truncate the
// archive it is being read from.
TEST_F(FileSystem, EntryNamedLikeTheArchiveNeverOverwritesIt) {
    const std::string archive = dir / "out/PACKED.DAT";
    const tcBytes packed = BuildArchive({ImplodedEntry("PACKED.DAT", arch, 4)});
    WriteFile(archive, packed);
    const tcExtractResult result = Run(archive, Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause, "cannot create '" + archive + "': it is the archive being read");
    EXPECT_EQ(ReadFile(archive), packed);
}

TEST_F(FileSystem, OutputNameThatIsADirectoryIsLeftAlone) {
    fs::create_directory(dir / "out/DAGGER.SND");
    WriteFile(dir / "out/DAGGER.SND/inside", {1, 2});
    const tcExtractResult result = Run(Archive(), Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause, "cannot create '" + dir / "out/DAGGER.SND" + "': Is a directory");
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND/inside"), (tcBytes{1, 2}));
}

// Entry 0 fits, entry 1 does not: entry 1 is refused before its file is
// made, with both figures, and entry 0 stays whole.
TEST_F(FileSystem, NoRoomIsFoundBeforeTheFileIsMade) {
    std::optional<tcTmpfs> disk;
    if (const auto reason = tcTmpfs::Mount(Output(), 96 * 1024, disk)) {
        GTEST_SKIP() << *reason;
    }
    const tcExtractResult result = Run(Archive(), Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    const std::string start = "no room for '" + dir / "out/DAGGER.SND" +
                              "': it needs 300000 bytes and the file system has ";
    EXPECT_EQ(result.cause.substr(0, start.size()), start) << result.cause;
    EXPECT_NE(result.cause.find(" bytes free"), std::string::npos) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND.part"));
    EXPECT_EQ(host.calls.end()[-3], "SetProgressPos 20000");
    EXPECT_EQ(host.calls.end()[-2], FAILED);
}

// A last chunk may expand past unpackedSize, so the disk can still fill up
// after the room was checked: the earlier file under the final name stays,
// and the .part file keeps the bytes that reached the disk.
TEST_F(FileSystem, FullDiskKeepsTheOldFile) {
    std::optional<tcTmpfs> disk;
    if (const auto reason = tcTmpfs::Mount(Output(), 96 * 1024, disk)) {
        GTEST_SKIP() << *reason;
    }
    const tcBytes earlier = {'o', 'l', 'd'};
    WriteFile(dir / "out/DAGGER.SND", earlier);
    const std::string archive = dir / "PACKED.DAT";
    tcEntrySpec small = ImplodedEntry("DAGGER.SND", snd, 5);
    small.unpackedSize = 1000;
    WriteFile(archive, BuildArchive({small}));
    testing::internal::CaptureStdout();
    const tcExtractResult result = ExtractEntry(archive, Output(), 0, host);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause,
              "cannot write '" + dir / "out/DAGGER.SND.part" + "': No space left on device");
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), earlier);
    const tcBytes partial = ReadFile(dir / "out/DAGGER.SND.part");
    EXPECT_LT(partial.size(), snd.size());
    EXPECT_EQ(partial,
              tcBytes(snd.begin(), snd.begin() + static_cast<std::ptrdiff_t>(partial.size())));
}

// Permission bits do not stop root, so as root the folder is a read-only
// mount; otherwise a folder and a file without write permission.
TEST_F(FileSystem, ReadOnlyFolderKeepsTheOldFile) {
    const tcBytes earlier = {'o', 'l', 'd'};
    std::optional<tcTmpfs> mount;
    std::string reason;
    if (::geteuid() == 0) {
        if (const auto refused = tcTmpfs::Mount(Output(), 64 * 1024, mount)) {
            GTEST_SKIP() << *refused << "; as root nothing else makes a folder read-only";
        }
        WriteFile(dir / "out/ARCH3D.BSA", earlier);
        ASSERT_TRUE(mount->RemountReadOnly()) << std::strerror(errno);
        reason = "Read-only file system";
    } else {
        WriteFile(dir / "out/ARCH3D.BSA", earlier);
        fs::permissions(dir / "out/ARCH3D.BSA", fs::perms::owner_read);
        fs::permissions(Output(), fs::perms::owner_read | fs::perms::owner_exec);
        reason = "Permission denied";
    }
    const tcExtractResult result = Run(Archive(), Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause, "cannot create '" + dir / "out/ARCH3D.BSA.part" + "': " + reason);
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), earlier);
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                    "EnableClose on"}));
    if (!mount) {
        fs::permissions(Output(), fs::perms::owner_all);
    }
}

} // namespace
