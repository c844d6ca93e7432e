// kestrune-cli with paths and stored names as users and crafted archives
// give them, on Linux and, cross-built, on Windows under Wine: folders named
// in any script, an entry under the archive's own name, and stored names
// that cannot be written as they are or would drive the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "archive/utf8_path.h"
#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tests/support/raw_control.h"
#include "tests/support/sample_digests.h"
#include "tests/support/sha256.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) {
    return Utf8FromPath(path);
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
        EXPECT_NE(run.err.find("into '" + Utf8(out) + "'"), std::string::npos) << run.err;
        for (const auto& [file, digest] : digests) {
            EXPECT_EQ(Sha256Hex(ReadFile(out / file)), digest) << file;
        }
    }
}

// The check compares the files themselves, not their paths' bytes, which
// the system may read in another code page.
TEST_F(CliPaths, AnEntryUnderTheArchivesOwnNameIsRefused) {
    const fs::path folder = dir.Path() / PathFromUtf8("Daggerfall \xe2\x82\xac"); // €
    fs::create_directory(folder);
    const tcBytes archive = BuildArchive({ImplodedEntry("PACKED.DAT", PatternBytes(4000, 81))});
    WriteFile(folder / "PACKED.DAT", archive);
    const tcRunResult run = Run({Utf8(folder / "PACKED.DAT"), Utf8(folder)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("it is the archive being read"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(folder / "PACKED.DAT"), archive);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Names that Windows would write elsewhere or not at all, or that would
// drive the terminal, are the archive's fault: exit status 2, nothing
// written, and the name shown escaped.
TEST_F(CliPaths, StoredNamesThatAreNotPlainAreRefused) {
    const struct {
        std::string name;
        std::string shown; // as the error line shows it
    } cases[] = {
        {"NUL", "NUL"},
        {"nul.snd", "nul.snd"},
        {"CON", "CON"},
        {"aux.BSA", "aux.BSA"},
        {"COM1", "COM1"},
        {"LPT9.BSA", "LPT9.BSA"},
        {"CONOUT$", "CONOUT$"},
        {"ARCH3D.BSA.", "ARCH3D.BSA."},
        {"ARCH3D.BSA ", "ARCH3D.BSA "},
        {"", ""},
        {"\x1b[2J", "\\x1b[2J"},
        {"\x1b]0;pwn\x07", "\\x1b]0;pwn\\x07"},
        {"OK\rFAKE.BSA", "OK\\x0dFAKE.BSA"},
    };
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path archive = dir.Path() / "PACKED.DAT";
        WriteFile(archive, BuildArchive({ImplodedEntry(c.name, PatternBytes(300, 82)),
                                         ImplodedEntry("DAGGER.SND", {1})}));
        const tcRunResult run = Run({Utf8(archive), Utf8(out)});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(
            run.err.find("entry 0 is stored as '" + c.shown + "', which is not a plain file name"),
            std::string::npos)
            << run.err;
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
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

} // namespace
