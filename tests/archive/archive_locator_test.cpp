#include "archive/archive_locator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// On Windows preferred_separator is a wchar_t, hence the cast to build a narrow string.
const std::string SEP(1, static_cast<char>(fs::path::preferred_separator));

// What a path names, for folders holding these entries (a trailing '/' makes
// a folder): which archive is taken and what the user is told.
TEST(LocateArchive, SearchesAFolderForThePackInAnyCase) {
    // Near misses such as "packed.da", "PACKED.DAT.bak" and "XPACKED.DAT" show that the whole name
    // must match, not a part of it.
    struct {
        const char* name;
        std::vector<std::string> entries;
        tcArchiveOperand operand;
        std::string found; // the file name found, empty for none
    } const cases[] = {
        {"Capitals", {"PACKED.DAT", "ARCH3D.BSA"}, tcArchiveOperand::FoundInFolder, "PACKED.DAT"},
        {"LowerCase", {"packed.dat"}, tcArchiveOperand::FoundInFolder, "packed.dat"},
        {"MixedCase",
         {"Packed.Dat", "packed.da", "PACKED.DAT.bak"},
         tcArchiveOperand::FoundInFolder,
         "Packed.Dat"},
        {"Empty", {}, tcArchiveOperand::NoneInFolder, ""},
        {"OnlyAFolderOfThatName", {"PACKED.DAT/"}, tcArchiveOperand::NoneInFolder, ""},
        {"OtherFiles", {"PACKED.DA", "XPACKED.DAT"}, tcArchiveOperand::NoneInFolder, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the entries of one cannot be found by the next.
        const tcTempDir dir;
        const std::string folder = dir / "Arena2";
        fs::create_directory(folder);
        for (const std::string& entry : c.entries) {
            if (entry.back() == '/') {
                fs::create_directory(folder + SEP + entry);
            } else {
                WriteFile(folder + SEP + entry, {1});
            }
        }
        const tcArchiveLocation location = LocateArchive(folder);
        EXPECT_EQ(location.operand, c.operand);
        if (c.found.empty()) {
            EXPECT_EQ(location.archive, "");
            EXPECT_EQ(location.message, "No PACKED.DAT in folder '" + folder + "'.");
        } else {
            EXPECT_EQ(location.archive, folder + SEP + c.found);
            EXPECT_EQ(location.message, "Found '" + folder + SEP + c.found + "'.");
        }
    }
}

#ifndef _WIN32
// Only a case-sensitive file system holds both: the capitals win, and the
// user is told which were passed over.
TEST(LocateArchive, PrefersCapitalsWhereBothCasesExist) {
    const tcTempDir dir;
    // Byte order decides, not the order of creation: 'A' sorts before 'a', so "PACKED.DAT"
    // precedes "Packed.dat", and 'P' before 'p' puts "packed.dat" last. The names passed over are
    // listed in that order too.
    for (const char* name : {"packed.dat", "PACKED.DAT", "Packed.dat"}) {
        WriteFile(dir / name, {1});
    }
    const tcArchiveLocation location = LocateArchive(dir.Path().string());
    EXPECT_EQ(location.archive, dir / "PACKED.DAT");
    // The / binds tighter than +, so the full path is formed first and then joined to the text
    // around it.
    EXPECT_EQ(location.message,
              "Found '" + dir / "PACKED.DAT" + "'; passed over 'Packed.dat', 'packed.dat'.");
}
#endif

// A folder typed with '/', which Windows takes too, gives an archive path
// with the platform's own separator throughout.
TEST(LocateArchive, TheArchiveFoundHasOneSeparatorThroughout) {
    const tcTempDir dir;
    WriteFile(dir / "PACKED.DAT", {1});
    const tcArchiveLocation location = LocateArchive(dir.Path().generic_string());
    EXPECT_EQ(location.archive, dir / "PACKED.DAT");
    EXPECT_EQ(location.message, "Found '" + dir / "PACKED.DAT" + "'.");
}

// The page lists its folder itself and asks the same rule.
TEST(ChooseArchive, TakesTheFirstInByteOrderAndNamesTheOthers) {
    // Without a match there is no choice at all, rather than one with an empty name.
    EXPECT_EQ(ChooseArchive({"ARCH3D.BSA", "notes.txt"}), std::nullopt);
    const auto choice = ChooseArchive({"packed.dat", "ARCH3D.BSA", "PACKED.DAT", "PACKED.DAT.bak"});
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->name, "PACKED.DAT");
    EXPECT_EQ(choice->others, std::vector<std::string>{"packed.dat"});
}

TEST(LocateArchive, TakesAnythingButAFolderAsTheArchive) {
    const tcTempDir dir;
    WriteFile(dir / "game.dat", {1});
    // An existing file, a path in a folder that does not exist and an empty path all come back
    // unchanged and without a message, so a missing archive is not reported at this stage.
    for (const std::string& path :
         {dir / "game.dat", dir / "missing" + SEP + "PACKED.DAT", std::string("")}) {
        SCOPED_TRACE(path);
        const tcArchiveLocation location = LocateArchive(path);
        EXPECT_EQ(location.operand, tcArchiveOperand::File);
        EXPECT_EQ(location.archive, path);
        EXPECT_EQ(location.message, "");
    }
}

TEST(ArchiveFolder, IsTheParentOrTheCurrentFolder) {
    const std::string inFolder = "Arena2" + SEP + "PACKED.DAT";
    EXPECT_EQ(ArchiveFolder(inFolder), "Arena2");
    // A bare name has no parent part, and "." stands in for it, so the result can be used as a
    // folder.
    EXPECT_EQ(ArchiveFolder("PACKED.DAT"), ".");
    // For a file directly under the root, the parent is the root separator itself and must not be
    // trimmed to nothing.
    EXPECT_EQ(ArchiveFolder(SEP + "PACKED.DAT"), SEP);
}

} // namespace
