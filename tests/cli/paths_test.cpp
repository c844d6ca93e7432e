// kestrune-cli with paths and stored names as users and crafted archives
// give them, on Linux and, cross-built, on Windows under Wine: folders named
// in any script, an entry under the archive's own name, and stored names
// that cannot be written as they are or would drive the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "archive/layout.h"
#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tests/support/raw_control.h"
#include "tests/support/sample_digests.h"
#include "tests/support/sha256.h"
#include "tests/support/stored_names.h"
#include "text_and_paths/shown_text.h"
#include "text_and_paths/utf8_path.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) {
    return Utf8FromPath(path);
}

// A path as messages show it.
std::string Shown(const fs::path& path) {
    return Escaped(Utf8(path));
}

class CliPaths : public testing::Test {
protected:
    tcRunResult Run(const std::vector<std::string>& args) {
        return RunProgram(KESTRUNE_CLI, args, scratch.Path());
    }

    tcTempDir dir;
    tcTempDir scratch;
};

TEST_F(CliPaths, ExtractsFromAndIntoFoldersNamedInAnyScript) {
    const tcBytes sample = ReadFile(PathFromUtf8(KESTRUNE_SAMPLES "/PACKED.DAT"));
    const auto digests = SampleDigests();
    ASSERT_EQ(digests.size(), 2u);
    for (const std::string name :
         {"\xd0\x90\xd1\x80\xd1\x85\xd0\xb8\xd0\xb2 \xd0\xb8\xd0\xb3\xd1\x80\xd1\x8b", // Архив игры
          "\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf \xcf\x80\xce\xb1\xce\xb9"
          "\xcf\x87\xce\xbd\xce\xb9\xce\xb4\xce\xb9\xce\xbf\xcf\x8d", // Αρχείο παιχνιδιού
          "\xe5\x8c\x95\xe9\xa6\x96\xe9\x9b\xa8 \xe6\xa1\xa3\xe6\xa1\x88"}) { // 匕首雨 档案
        SCOPED_TRACE(name);
        const fs::path folder = dir.Path() / PathFromUtf8(name);
        fs::create_directory(folder);
        WriteFile(folder / "PACKED.DAT", sample);
        // Not there yet: kestrune-cli makes it.
        const fs::path out = folder / PathFromUtf8(name + " \xe2\x80\x94 out");
        const tcRunResult run = Run({Utf8(folder / "PACKED.DAT"), Utf8(out)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("into '" + Shown(out) + "'"), std::string::npos) << run.err;
        for (const auto& [file, digest] : digests) {
            EXPECT_EQ(Sha256Hex(ReadFile(out / file)), digest) << file;
        }
    }
}

// A path of the user's own is shown with its invisible format characters
// escaped, so that what is shown is what is there.
TEST_F(CliPaths, InvisibleCharactersInTheUsersPathsAreShown) {
    const fs::path folder =
        dir.Path() / PathFromUtf8("gpj\xe2\x80\xae.exe \xe2\x80\x8b\xef\xbb\xbf"); // RLO, ZWSP, BOM
    fs::create_directory(folder);
    WriteFile(folder / "PACKED.DAT", ReadFile(PathFromUtf8(KESTRUNE_SAMPLES "/PACKED.DAT")));
    const tcRunResult run = Run({Utf8(folder)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("gpj\\u{202E}.exe \\u{200B}\\u{FEFF}"), std::string::npos) << run.err;
    for (const char* hidden : {"\xe2\x80\xae", "\xe2\x80\x8b", "\xef\xbb\xbf"}) {
        EXPECT_EQ(run.err.find(hidden), std::string::npos) << run.err;
    }
}

// Folders typed with '/', which Windows takes too, are named with the
// platform's own separator throughout when a file's name is joined to them:
// the archive found in one, and a file that cannot be made in the other.
TEST_F(CliPaths, FoldersTypedWithSlashesAreShownWithOneSeparator) {
    const fs::path folder = dir.Path() / "Arena2";
    const fs::path out = dir.Path() / "out";
    fs::create_directory(folder);
    fs::create_directories(out / "ARCH3D.BSA");
    WriteFile(folder / "PACKED.DAT", ReadFile(PathFromUtf8(KESTRUNE_SAMPLES "/PACKED.DAT")));
    const tcRunResult run = Run({folder.generic_string(), out.generic_string() + "/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Found '" + Shown(folder / "PACKED.DAT") + "'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("cannot create '" + Shown(out / "ARCH3D.BSA") + "': "),
              std::string::npos)
        << run.err;
}

// A folder deeper than Windows' classic limit of 260 characters is searched
// and written like any other.
TEST_F(CliPaths, FoldersPastTheClassicLengthWork) {
    fs::path folder = dir.Path();
    while (Utf8(folder).size() < 330) {
        folder /= std::string(60, 'd');
    }
    fs::create_directories(SystemPath(Utf8(folder)));
    WriteFile(SystemPath(Utf8(folder / "PACKED.DAT")),
              ReadFile(PathFromUtf8(KESTRUNE_SAMPLES "/PACKED.DAT")));
    const tcRunResult run = Run({Utf8(folder)});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& [file, digest] : SampleDigests()) {
        EXPECT_EQ(Sha256Hex(ReadFile(SystemPath(Utf8(folder / file)))), digest) << file;
    }
}

// The archive's own name, in any case, is refused in its folder as the
// archive's fault, also when the folder is named and the archive found in
// it; nothing is written beside it. The check compares the files
// themselves, not their paths' bytes, which the system may read in another
// code page.
TEST_F(CliPaths, AnEntryUnderTheArchivesOwnNameIsRefused) {
    const fs::path folder = dir.Path() / PathFromUtf8("Daggerfall \xe2\x82\xac"); // €
    const struct {
        const char* archiveName;
        const char* stored;
        bool folderOperand;
    } cases[] = {
        {"PACKED.DAT", "PACKED.DAT", false},
        {"PACKED.DAT", "packed.dat", false},
        {"packed.dat", "PACKED.DAT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archiveName) + " / " + c.stored);
        fs::remove_all(folder);
        fs::create_directory(folder);
        const tcBytes archive = BuildArchive({ImplodedEntry(c.stored, PatternBytes(4000, 81))});
        WriteFile(folder / c.archiveName, archive);
        const tcRunResult run = c.folderOperand ? Run({Utf8(folder)})
                                                : Run({Utf8(folder / c.archiveName), Utf8(folder)});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("entry 0 is stored as '" + std::string(c.stored) +
                               "', which is not a plain file name: it is the archive's own name"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(folder / c.archiveName), archive);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// Stored names are Windows-1252 on every system: a plain one is written as
// the characters it stands for and shown the same way, format characters
// escaped.
TEST_F(CliPaths, PlainStoredNamesAreWrittenAsTheyRead) {
    const fs::path out = dir.Path() / "out";
    for (const tcStoredName& name : StoredNames()) {
        if (!name.plain) {
            continue;
        }
        SCOPED_TRACE(name.shown);
        fs::remove_all(out);
        fs::create_directory(out);
        const tcBytes content = PatternBytes(700, 85);
        const fs::path archive = dir.Path() / "PACKED.DAT";
        WriteFile(archive, BuildArchive({ImplodedEntry(name.stored, content),
                                         ImplodedEntry("DAGGER.SND", {1})}));
        const tcRunResult run = Run({Utf8(archive), Utf8(out)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(out / PathFromUtf8(NameFromWindows1252(name.stored))), content);
        EXPECT_NE(run.err.find(name.shown + ": 700 bytes"), std::string::npos) << run.err;
    }
}

// Names that Windows would write elsewhere or not at all, or that would
// drive the terminal, are the archive's fault: exit status 2, nothing
// written, and the name shown escaped.
TEST_F(CliPaths, StoredNamesThatAreNotPlainAreRefused) {
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    for (const tcStoredName& c : StoredNames()) {
        if (c.plain) {
            continue;
        }
        SCOPED_TRACE(c.shown);
        const fs::path archive = dir.Path() / "PACKED.DAT";
        WriteFile(archive, BuildArchive({ImplodedEntry(c.stored, PatternBytes(300, 82)),
                                         ImplodedEntry("DAGGER.SND", {1})}));
        // Testing judges the name as extracting does.
        for (const tcRunResult& run :
             {Run({Utf8(archive), Utf8(out)}), Run({"-t", Utf8(archive)})}) {
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find("entry 0 is stored as '" + c.shown +
                                   "', which is not a plain file name"),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(HasRawControl(run.err)) << run.err;
        }
        EXPECT_TRUE(fs::is_empty(out));
    }
}

// Entry 1 under entry 0's name, in any case, would overwrite it.
TEST_F(CliPaths, EntryOneUnderEntryZerosNameIsRefused) {
    const fs::path out = dir.Path() / "out";
    const fs::path archive = dir.Path() / "PACKED.DAT";
    const tcBytes arch = PatternBytes(500, 83);
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", arch),
                                     ImplodedEntry("arch3d.bsa", PatternBytes(400, 84))}));
    for (const char* action : {"-t", ""}) {
        SCOPED_TRACE(action);
        std::vector<std::string> args = {Utf8(archive)};
        if (*action != '\0') {
            args.insert(args.begin(), action);
        } else {
            args.push_back(Utf8(out));
        }
        const tcRunResult run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("entry 1 is stored as 'arch3d.bsa', which is not a plain file "
                               "name: entry 0 has that name"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(ReadFile(out / "ARCH3D.BSA"), arch);
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

#if !defined(_WIN32)
// The archive named through a link in the output folder: the link is the
// user's name for the archive and is not replaced, and the next run finds
// the archive as before.
TEST_F(CliPaths, TheLinkThatNamesTheArchiveStays) {
    const fs::path arena2 = dir.Path() / "Arena2";
    const fs::path real = dir.Path() / "real";
    fs::create_directory(arena2);
    fs::create_directory(real);
    const tcBytes archive = BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(900, 87)),
                                          ImplodedEntry("DAGGER.SND", PatternBytes(400, 88))});
    WriteFile(real / "PACKED.DAT", archive);
    fs::create_symlink(real / "PACKED.DAT", arena2 / "ARCH3D.BSA");
    for (int run = 0; run < 2; ++run) {
        const tcRunResult result = Run({Utf8(arena2 / "ARCH3D.BSA")});
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("it is the archive's own name"), std::string::npos) << result.err;
        EXPECT_TRUE(fs::is_symlink(arena2 / "ARCH3D.BSA"));
        EXPECT_EQ(ReadFile(real / "PACKED.DAT"), archive);
    }
}

// Only a regular file is an archive: a FIFO is refused at once rather than
// waited on, and a pipe is not taken for a damaged archive.
TEST_F(CliPaths, AnArchiveThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path fifo = dir.Path() / "PACKED.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const tcRunResult run = Run({fifo.string(), (dir.Path() / "out").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open archive '" + fifo.string() + "': it is not a regular file"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    tcStandardStreams streams;
    streams.in = ends[0];
    const pid_t child = StartProgram(KESTRUNE_CLI, {"-t", "/dev/stdin"}, streams);
    ::close(ends[0]);
    // The program may be gone before the archive's bytes are all written.
    std::signal(SIGPIPE, SIG_IGN);
    const tcBytes sample = ReadFile(KESTRUNE_SAMPLES "/PACKED.DAT");
    [[maybe_unused]] const ssize_t written = ::write(ends[1], sample.data(), sample.size());
    ::close(ends[1]);
    EXPECT_EQ(WaitForProgram(child), 1);
}
#endif

// "-" would mean standard input or output to users of other tools, and an
// empty output folder is no folder: both are refused as usage errors, with
// nothing written; a folder whose path merely ends in "-" is fine.
TEST_F(CliPaths, DashAndAnEmptyOutputFolderAreRefused) {
    const fs::path archive = dir.Path() / "PACKED.DAT";
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(200, 85)),
                                     ImplodedEntry("DAGGER.SND", PatternBytes(100, 86))}));
    const std::string shown = Utf8(archive);
    const std::string readDash = "the archive cannot be read from standard input: name its file "
                                 "('./-' for a file named '-')";
    const std::string writeDash = "the files cannot be written to standard output: name a "
                                  "folder ('./-' for a folder named '-')";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"DashArchive", {"-"}, readDash},
        {"DashArchiveTested", {"-t", "-"}, readDash},
        {"DashArchiveAfterDoubleDash", {"--", "-"}, readDash},
        {"DashOperand", {shown, "-"}, writeDash},
        {"DashShortOption", {"-d", "-", shown}, writeDash},
        {"DashLongOption", {"--output-dir=-", shown}, writeDash},
        {"EmptyLongOption",
         {"--output-dir=", shown},
         "option '--output-dir' needs a folder, not "
         "an empty path"},
        {"EmptyLongOptionValue",
         {"--output-dir", "", shown},
         "option '--output-dir' needs a "
         "folder, not an empty path"},
        {"EmptyShortOption", {"-d", "", shown}, "option '-d' needs a folder, not an empty path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tcRunResult run = Run(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::string first = "kestrune-cli: " + c.line;
        EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
        EXPECT_NE(run.err.find("Usage: kestrune-cli "), std::string::npos) << run.err;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
    const fs::path endsInDash = dir.Path() / "-";
    EXPECT_EQ(Run({shown, Utf8(endsInDash)}).status, 0);
    EXPECT_EQ(ReadFile(endsInDash / "ARCH3D.BSA"), PatternBytes(200, 85));
}

} // namespace
