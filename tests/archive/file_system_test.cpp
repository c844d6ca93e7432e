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
#include <functional>
#include <optional>

#include "archive/entry_extractor.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/tmpfs.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

const std::string FAILED =
    "ShowWarning " + std::string(EXTRACT_FAILED_CAPTION) + ": " + std::string(EXTRACT_FAILED_TEXT);

class FileSystem : public testing::Test {
protected:
    tcExtractResult Run(const std::string& source, const std::string& folder) {
        host = tcRecordingHost(source, folder);
        return OnExtract(host);
    }
    // Writes PACKED.DAT with both entries.
    std::string Archive() const {
        return dir.Archive(
            {ImplodedEntry("ARCH3D.BSA", arch, 4), ImplodedEntry("DAGGER.SND", snd, 5)});
    }

    tcArchiveFolder dir;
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
        {"ArchiveDoesNotExist", dir / "NOPE.DAT", dir.Output(),
         "cannot open archive '" + dir / "NOPE.DAT" + "': " + std::strerror(ENOENT)},
        {"ArchiveIsADirectory", folderAsArchive, dir.Output(),
         "cannot open archive '" + folderAsArchive + "': it is a folder"},
        {"OutputFolderIsAFile", archive, plainFile,
         "cannot create '" + plainFile + "/ARCH3D.BSA': " + std::strerror(ENOTDIR)},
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

// Whatever name the archive goes by, in the user's words or through a
// link, no entry replaces it: the stored name is refused in any case, and
// another name of the very file is refused too. Entry 1 is read from the
// file that was opened.
TEST_F(FileSystem, NothingReplacesTheArchive) {
    const fs::path real = dir.Path() / "real";
    const fs::path out = dir.Output();
    fs::create_directory(real);
    struct {
        const char* name;
        const char* stored;
        fs::path home;                      // the folder that holds the archive itself
        std::function<std::string()> place; // adds any link, returns the path the user names
        tcExtractStatus status;
        std::string cause;
    } const cases[] = {
        {"StoredAsItsName", "PACKED.DAT", out, [&] { return (out / "PACKED.DAT").string(); },
         tcExtractStatus::Damaged, "it is the archive's own name"},
        {"StoredInAnotherCase", "packed.dat", out, [&] { return (out / "PACKED.DAT").string(); },
         tcExtractStatus::Damaged, "it is the archive's own name"},
        {"StoredAsTheLinkNamedIt", "ARCH3D.BSA", real,
         [&] {
             fs::create_symlink(real / "PACKED.DAT", out / "ARCH3D.BSA");
             return (out / "ARCH3D.BSA").string();
         },
         tcExtractStatus::Damaged, "it is the archive's own name"},
        {"StoredAsTheFileTheLinkLeadsTo", "Packed.Dat", out,
         [&] {
             fs::create_symlink(out / "PACKED.DAT", real / "LINK.DAT");
             return (real / "LINK.DAT").string();
         },
         tcExtractStatus::Damaged, "it is the archive's own name"},
        {"StoredAsAHardLinkOfIt", "OTHER.DAT", out,
         [&] {
             fs::create_hard_link(out / "PACKED.DAT", out / "OTHER.DAT");
             return (out / "PACKED.DAT").string();
         },
         tcExtractStatus::Damaged, "in the output folder it names the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& folder : {out, real}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
        }
        const tcBytes packed = BuildArchive({ImplodedEntry(c.stored, arch, 4)});
        const fs::path file = c.home / "PACKED.DAT";
        WriteFile(file, packed);
        const std::string named = c.place();
        const tcExtractResult result = Run(named, dir.Output());
        EXPECT_EQ(result.status, c.status) << result.cause;
        EXPECT_NE(result.cause.find(c.cause), std::string::npos) << result.cause;
        EXPECT_EQ(ReadFile(file), packed);
        EXPECT_EQ(ReadFile(named), packed);
        EXPECT_FALSE(fs::exists(out / (std::string(c.stored) + ".part")));
    }
}

// The archive is opened once for the whole command: entry 1 comes from it
// even when entry 0 replaced the name it was opened by, with another file's
// name in the folder being what the user named.
TEST_F(FileSystem, EntryOneIsReadFromTheFileThatWasOpened) {
    const fs::path elsewhere = dir.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    const tcBytes packed =
        BuildArchive({ImplodedEntry("ARCH3D.BSA", arch, 4), ImplodedEntry("DAGGER.SND", snd, 5)});
    WriteFile(elsewhere / "PACKED.DAT", packed);
    // Entry 0's file replaces the link that leads to the archive.
    fs::create_symlink(elsewhere / "PACKED.DAT", dir / "out/ARCH3D.BSA");
    fs::create_symlink(dir / "out/ARCH3D.BSA", dir / "NAMED.DAT");
    const tcExtractResult result = Run(dir / "NAMED.DAT", dir.Output());
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    EXPECT_EQ(ReadFile(elsewhere / "PACKED.DAT"), packed);
}

TEST_F(FileSystem, OutputNameThatIsADirectoryIsLeftAlone) {
    fs::create_directory(dir / "out/DAGGER.SND");
    WriteFile(dir / "out/DAGGER.SND/inside", {1, 2});
    const tcExtractResult result = Run(Archive(), dir.Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause,
              "cannot create '" + dir / "out/DAGGER.SND" + "': " + std::strerror(EISDIR));
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND/inside"), (tcBytes{1, 2}));
}

// Entry 0 fits, entry 1 does not: entry 1 is refused before its file is
// made, with both figures, and entry 0 stays whole.
TEST_F(FileSystem, NoRoomIsFoundBeforeTheFileIsMade) {
    std::optional<tcTmpfs> disk;
    if (const auto reason = tcTmpfs::Mount(dir.Output(), 96 * 1024, disk)) {
        GTEST_SKIP() << *reason;
    }
    const tcExtractResult result = Run(Archive(), dir.Output());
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
// and the .part file goes.
TEST_F(FileSystem, FullDiskKeepsTheOldFile) {
    std::optional<tcTmpfs> disk;
    if (const auto reason = tcTmpfs::Mount(dir.Output(), 96 * 1024, disk)) {
        GTEST_SKIP() << *reason;
    }
    const tcBytes earlier = {'o', 'l', 'd'};
    WriteFile(dir / "out/DAGGER.SND", earlier);
    tcEntrySpec small = ImplodedEntry("DAGGER.SND", snd, 5);
    small.unpackedSize = 1000;
    const tcExtractResult result = ExtractEntry(dir.Archive({small}), dir.Output(), 0, host);
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause,
              "cannot write '" + dir / "out/DAGGER.SND" + "': " + std::strerror(ENOSPC));
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), earlier);
    // The archive still holds those bytes; the room is given back.
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND.part"));
}

// Permission bits do not stop root, so as root the folder is a read-only
// mount; otherwise a folder and a file without write permission.
TEST_F(FileSystem, ReadOnlyFolderKeepsTheOldFile) {
    const tcBytes earlier = {'o', 'l', 'd'};
    std::optional<tcTmpfs> mount;
    std::string reason;
    if (::geteuid() == 0) {
        if (const auto refused = tcTmpfs::Mount(dir.Output(), 64 * 1024, mount)) {
            GTEST_SKIP() << *refused << "; as root nothing else makes a folder read-only";
        }
        WriteFile(dir / "out/ARCH3D.BSA", earlier);
        ASSERT_TRUE(mount->RemountReadOnly()) << std::strerror(errno);
        reason = std::strerror(EROFS);
    } else {
        WriteFile(dir / "out/ARCH3D.BSA", earlier);
        fs::permissions(dir / "out/ARCH3D.BSA", fs::perms::owner_read);
        fs::permissions(dir.Output(), fs::perms::owner_read | fs::perms::owner_exec);
        reason = std::strerror(EACCES);
    }
    const tcExtractResult result = Run(Archive(), dir.Output());
    EXPECT_EQ(result.status, tcExtractStatus::Failed);
    EXPECT_EQ(result.cause, "cannot create '" + dir / "out/ARCH3D.BSA" + "': " + reason);
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), earlier);
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                    "EnableClose on"}));
    if (!mount) {
        fs::permissions(dir.Output(), fs::perms::owner_all);
    }
}

} // namespace
