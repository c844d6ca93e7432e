/*
 * Drives the extraction dialog without a real window. A fake window system runs scripts that the
 * tests push before the dialog opens, hands them the open window, and logs the dialog's requests
 * as lines of text. The tests act inside a script, then compare the controls and the log. For the
 * extraction tests the archives and folders are real, so what Extract wrote can be read back from
 * disk.
 */
#include "ui/extract_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/extract_command.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/ui/fake_window.h"
#include "text_and_paths/utf8_path.h"
#include "tools/implode/archive_builder.h"
#include "ui/about_dlg.h"
#include "ui/extract_app.h"
#include "ui/resource.h"

namespace fs = std::filesystem;

namespace {

// Whole log lines, caption and text together, so one comparison shows that the right box came up
// with the right words. The details are not part of the line; tests read them from
// lastWarningDetails.
const std::string MISSING = WarningLine(MISSING_PATHS_CAPTION, MISSING_PATHS_TEXT);
const std::string FAILED = WarningLine(EXTRACT_FAILED_CAPTION, EXTRACT_FAILED_TEXT);

class ExtractDialog : public testing::Test {
protected:
    // The string has to be in place before the first run, because the dialog adds its About entry
    // while it opens and leaves the entry out when the string is empty.
    ExtractDialog() { windows.strings[IDS_ABOUTBOX] = KESTRUNE_ABOUT_MENU_TEXT; }

    // Opens the dialog, lets `user` act in it, and returns the modal result.
    int Run(const std::function<void(tcFakeWindow&)>& user) {
        // The script refers to `user`, which lives until Run returns, and DoModal has run the
        // script by then. A script that does not end the dialog makes the result -1, as
        // EscAndCloseEndTheRunExtractDoesNot checks.
        windows.scripts.push_back([&](CDialog&, tcFakeWindow& window) { user(window); });
        return dialog.DoModal();
    }
    bool Logged(const std::string& line) const {
        return std::find(windows.log.begin(), windows.log.end(), line) != windows.log.end();
    }

    // Declared before the dialog, and so built before it and destroyed after it, since the dialog
    // is constructed on this object.
    tcFakeWindowSystem windows;
    CExtractDlg dialog{windows};
};

TEST_F(ExtractDialog, OpensWithEmptyFieldsTheAboutEntryAndTheIcon) {
    Run([&](tcFakeWindow& window) {
        for (const int id : {IDC_SOURCE_PATH, IDC_OUTPUT_FOLDER, IDC_FILE_PROGRESS}) {
            EXPECT_EQ(window.Control(id).text, "") << id;
        }
        EXPECT_EQ(window.Control(IDC_PROGRESS).pos, 0);
        EXPECT_EQ(window.Control(IDC_PROGRESS).high, 100);
        EXPECT_TRUE(window.Control(IDCANCEL).enabled);
    });
    // The log is compared whole, so an extra call or a changed order fails as well. The 16 is
    // 0x10, the first of the values that AboutCommand sends back to the dialog.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"RunModal 102", "SystemMenu separator",
                                        "SystemMenu 16 &About Kestrune...", "SetIcon big 128",
                                        "SetIcon small 128", "DragAcceptFiles on"}));
}

// Each case takes away one of the two things the entry needs. The separator must go with the
// entry, so neither case logs a SystemMenu line.
TEST_F(ExtractDialog, AboutEntryNeedsASystemMenuAndItsString) {
    const struct {
        bool hasSystemMenu;
        std::string text;
    } cases[] = {{false, KESTRUNE_ABOUT_MENU_TEXT}, {true, ""}};
    for (const auto& [hasSystemMenu, text] : cases) {
        // The same dialog is run once per case, and without this the log would still hold the run
        // before.
        windows.log.clear();
        windows.hasSystemMenu = hasSystemMenu;
        windows.strings[IDS_ABOUTBOX] = text;
        Run([](tcFakeWindow&) {});
        EXPECT_EQ(windows.log,
                  (std::vector<std::string>{"RunModal 102", "SetIcon big 128", "SetIcon small 128",
                                            "DragAcceptFiles on"}));
    }
}

TEST_F(ExtractDialog, DataExchangeMovesAllThreeTextsBothWays) {
    Run([&](tcFakeWindow& window) {
        dialog.m_strSourcePath = "a/PACKED.DAT";
        dialog.m_strOutputFolder = "out";
        dialog.m_strFileProgress = "ARCH3D.BSA";
        // With false the members go out to the controls, with true the controls come back into the
        // members. The second half types new values, so that texts left from the first half cannot
        // pass for a transfer.
        dialog.UpdateData(false);
        EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, "a/PACKED.DAT");
        EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, "out");
        EXPECT_EQ(window.Control(IDC_FILE_PROGRESS).text, "ARCH3D.BSA");

        window.Type(IDC_SOURCE_PATH, "typed.dat");
        window.Type(IDC_OUTPUT_FOLDER, "typed");
        window.Type(IDC_FILE_PROGRESS, "label");
        dialog.UpdateData(true);
        EXPECT_EQ(dialog.m_strSourcePath, "typed.dat");
        EXPECT_EQ(dialog.m_strOutputFolder, "typed");
        EXPECT_EQ(dialog.m_strFileProgress, "label");
    });
}

// Each picker opens where its field points as the user sees it, typed text
// included, and the file picker names PACKED.DAT whatever the field holds.
TEST_F(ExtractDialog, PickersStartWhereTheirFieldPoints) {
    // The folder picker gets the field's text as it stands, while the file picker gets the folder
    // part of it: /games/Arena2/packed.dat gives /games/Arena2, a trailing slash is dropped, and a
    // bare file name gives ".".
    const struct {
        const char* typed;
        std::string fileStart, folderStart;
    } cases[] = {
        {"", "", ""},
        {"/games/Arena2/packed.dat", "/games/Arena2", "/games/Arena2/packed.dat"},
        {"/games/Arena2/", "/games/Arena2", "/games/Arena2/"},
        {"PACKED.DAT", ".", "PACKED.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        windows.log.clear();
        Run([&](tcFakeWindow& window) {
            window.Type(IDC_SOURCE_PATH, c.typed);
            window.Type(IDC_OUTPUT_FOLDER, c.typed);
            // No pick is queued, so both pickers come back cancelled, and the typed text is still
            // in the output field when the second one opens.
            dialog.OnCommand(IDC_BROWSE_SOURCE);
            // The next line dereferences the settings, so the script has to stop here if the
            // picker never opened.
            ASSERT_TRUE(window.openFileSettings);
            EXPECT_EQ(window.openFileSettings->initialName, "PACKED.DAT");
            dialog.OnCommand(IDC_BROWSE_OUTPUT);
        });
        EXPECT_TRUE(Logged("PickOpenFile in " + c.fileStart));
        EXPECT_TRUE(Logged("PickFolder Select Output Folder in " + c.folderStart));
    }
}

TEST_F(ExtractDialog, CancelledPicksKeepHandTypedText) {
    Run([&](tcFakeWindow& window) {
        window.Type(IDC_SOURCE_PATH, "typed.dat");
        window.Type(IDC_OUTPUT_FOLDER, "typed");
        // With no picks queued, the fake answers as if the user cancelled. The pickers look at the
        // typed text to choose where to start, but a cancelled one must not store it, so the
        // members stay empty.
        dialog.OnBrowseSource();
        dialog.OnBrowseOutput();
        EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, "typed.dat");
        EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, "typed");
        EXPECT_EQ(dialog.m_strSourcePath, "");
        EXPECT_EQ(dialog.m_strOutputFolder, "");
    });
}

// A successful pick writes the stored values back to the fields, so text typed in the other field
// is lost unless something read it first. The first pick therefore resets the folder to "".
// OnExtract then stores both fields, and the second pick brings back /data/PACKED.DAT over
// "typed.dat".
TEST_F(ExtractDialog, APickPutsTheOtherFieldsStoredValueBack) {
    Run([&](tcFakeWindow& window) {
        window.Type(IDC_OUTPUT_FOLDER, "typed");
        window.picks = {"/data/PACKED.DAT"};
        dialog.OnBrowseSource();
        EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, "/data/PACKED.DAT");
        EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, "") << "never read, so nothing stored";

        window.Type(IDC_OUTPUT_FOLDER, "read");
        dialog.OnExtract(); // reads the fields; fails on the missing archive
        window.Type(IDC_OUTPUT_FOLDER, "typed after");
        window.Type(IDC_SOURCE_PATH, "typed.dat");
        window.picks = {"/out/picked"};
        dialog.OnBrowseOutput();
        EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, "/out/picked");
        EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, "/data/PACKED.DAT");
    });
}

TEST_F(ExtractDialog, ASecondPickReplacesTheFirst) {
    Run([&](tcFakeWindow& window) {
        // Picks are handed out front to back, so their order here must match the four calls below.
        // The folder still shows /two after the archive picks, because a folder the user picked is
        // not replaced by the archive's own.
        window.picks = {"/one", "/two", "/a/PACKED.DAT", "/b/packed.dat"};
        dialog.OnBrowseOutput();
        dialog.OnBrowseOutput();
        dialog.OnBrowseSource();
        dialog.OnBrowseSource();
        EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, "/two");
        EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, "/b/packed.dat");
    });
}

// The archive field filled from the command line, a drop or the picker: a
// folder stands for the PACKED.DAT in it, and an empty folder field takes
// the archive's folder; a second argument fills the folder field instead.
TEST_F(ExtractDialog, ArchiveFromTheArgumentADropOrThePicker) {
    const tcTempDir dir;
    const std::string arena = dir / "Arena2";
    const std::string empty = dir / "empty";
    fs::create_directory(arena);
    fs::create_directory(empty);
    // The name is in lower case on purpose of the check: rows that pass only the folder expect
    // this very path, so the lookup has to ignore case and keep the spelling found on disk.
    const std::string archive = (fs::path(arena) / "packed.dat").string();
    // One byte is enough, as these rows never press Extract and only need the file to exist.
    WriteFile(archive, {1});
    const std::string gone = dir / "gone/PACKED.DAT"; // left for Extract to report
    const std::string none =
        "Warning PACKED.DAT not found: No PACKED.DAT in folder '" + empty + "'.";
    enum class tcWay { Argument, Drop, Pick };
    // With a folder typed, a drop neither fills the field, which is not free, nor keeps the text,
    // which was never read, so the field ends up empty. A drop without an archive changes no
    // field, and "typed" survives. Of several dropped paths, the first one counts.
    struct {
        const char* name;
        tcWay way;
        std::vector<std::string> paths;
        std::string typedFolder;             // in the folder field beforehand, never read
        std::optional<std::string> picked;   // the folder picked beforehand
        std::string source, folder, warning; // the fields afterwards, and the warning shown
    } const cases[] = {
        {"ArgumentFile", tcWay::Argument, {archive}, "", {}, archive, arena, ""},
        {"ArgumentFolder", tcWay::Argument, {arena}, "", {}, archive, arena, ""},
        {"ArgumentWithoutArchive", tcWay::Argument, {empty}, "", {}, "", "", none},
        {"ArgumentMissing", tcWay::Argument, {gone}, "", {}, gone, dir / "gone", ""},
        {"ArgumentsForBothFields", tcWay::Argument, {arena, "/out"}, "", {}, archive, "/out", ""},
        {"ArgumentsWithoutArchive", tcWay::Argument, {empty, "/out"}, "", {}, "", "/out", none},
        {"DropFolder", tcWay::Drop, {arena}, "", {}, archive, arena, ""},
        {"DropSeveral", tcWay::Drop, {archive, empty}, "", {}, archive, arena, ""},
        {"DropKeepsAPickedFolder", tcWay::Drop, {arena}, "", "/out", archive, "/out", ""},
        {"DropWithAFolderTyped", tcWay::Drop, {arena}, "typed", {}, archive, "", ""},
        {"DropWithoutArchive", tcWay::Drop, {empty}, "typed", {}, "", "typed", none},
        {"PickFile", tcWay::Pick, {archive}, "", {}, archive, arena, ""},
        {"PickKeepsAPickedFolder", tcWay::Pick, {archive}, "", "/out", archive, "/out", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own window system and dialog, so no stored path or log line carries
        // over from the row before.
        tcFakeWindowSystem system;
        const bool argument = c.way == tcWay::Argument;
        CExtractDlg taking(system, argument ? c.paths.front() : "",
                           argument && c.paths.size() > 1 ? c.paths[1] : "");
        system.scripts.push_back([&](CDialog&, tcFakeWindow& window) {
            if (c.picked) {
                window.picks = {c.picked};
                taking.OnBrowseOutput();
            }
            // A row without a typed folder types back what the field already shows; typing an
            // empty string would wipe what the argument or the earlier pick put there.
            window.Type(IDC_OUTPUT_FOLDER, c.typedFolder.empty()
                                               ? window.Control(IDC_OUTPUT_FOLDER).text
                                               : c.typedFolder);
            if (c.way == tcWay::Drop) {
                taking.OnDropFiles(c.paths);
            } else if (c.way == tcWay::Pick) {
                window.picks = {c.paths.front()};
                taking.OnBrowseSource();
            }
            EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, c.source);
            EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, c.folder);
        });
        taking.DoModal();
        // rfind with position 0 can match only at the very start, so this finds the first line
        // that begins with "Warning ". Finding none counts as "", which lets rows with and without
        // a warning share one comparison.
        const auto warning =
            std::find_if(system.log.begin(), system.log.end(),
                         [](const std::string& line) { return line.rfind("Warning ", 0) == 0; });
        EXPECT_EQ(warning == system.log.end() ? "" : *warning, c.warning);
    }
}

// A typed archive path, once the user leaves its field, fills the folder
// field as a picked one does, while that field is free: empty, or still
// showing what the dialog filled it with.
TEST(ExtractDialogFocus, LeavingTheArchiveFieldFillsAFreeFolderField) {
    const tcTempDir dir;
    const std::string arena = dir / "Arena2", other = dir / "other";
    fs::create_directory(arena);
    fs::create_directory(other);
    WriteFile(arena + "/PACKED.DAT", {1});
    WriteFile(other + "/PACKED.DAT", {1});
    enum class tcStep {
        TypeArchive,
        TypeFolder,
        LeaveArchive,
        LeaveFolder,
        PickArchive,
        PickFolder
    };
    struct tcAct {
        tcStep step;
        std::string text; // what is typed or picked
    };
    using enum tcStep;
    // A folder the dialog filled in by itself is still free: starting on arena and then typing the
    // archive in `other` moves it to `other`. The typed archive need not exist, as TypedMissing
    // shows, but a typed path that is a folder fills in nothing.
    struct {
        const char* name;
        std::string argument;
        std::vector<tcAct> acts;
        std::string folder; // what the folder field shows afterwards
    } const cases[] = {
        {"Typed", "", {{TypeArchive, arena + "/PACKED.DAT"}, {LeaveArchive, ""}}, arena},
        {"TypedMissing",
         "",
         {{TypeArchive, dir / "gone/PACKED.DAT"}, {LeaveArchive, ""}},
         dir / "gone"},
        {"NotLeft", "", {{TypeArchive, arena + "/PACKED.DAT"}}, ""},
        {"OtherFieldLeft", "", {{TypeArchive, arena + "/PACKED.DAT"}, {LeaveFolder, ""}}, ""},
        {"NothingTyped", "", {{LeaveArchive, ""}}, ""},
        {"AFolderTyped", "", {{TypeArchive, arena}, {LeaveArchive, ""}}, ""},
        {"FolderTypedFirst",
         "",
         {{TypeFolder, "mine"}, {TypeArchive, arena + "/PACKED.DAT"}, {LeaveArchive, ""}},
         "mine"},
        {"FolderPickedFirst",
         "",
         {{PickFolder, "/picked"}, {TypeArchive, arena + "/PACKED.DAT"}, {LeaveArchive, ""}},
         "/picked"},
        {"FollowsTheArgumentsArchive",
         arena,
         {{TypeArchive, other + "/PACKED.DAT"}, {LeaveArchive, ""}},
         other},
        {"APickAfterwardsMovesIt",
         "",
         {{TypeArchive, arena + "/PACKED.DAT"},
          {LeaveArchive, ""},
          {PickArchive, other + "/PACKED.DAT"}},
         other},
        {"AFolderTypedOverTheFilledOneStays",
         "",
         {{TypeArchive, arena + "/PACKED.DAT"},
          {LeaveArchive, ""},
          {TypeFolder, "mine"},
          {TypeArchive, other + "/PACKED.DAT"},
          {LeaveArchive, ""}},
         "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tcFakeWindowSystem system;
        CExtractDlg dialog(system, c.argument);
        // The window is reached only through the script, so the field's text is copied out here
        // and checked after the run.
        std::string shown;
        system.scripts.push_back([&](CDialog&, tcFakeWindow& window) {
            for (const auto& [step, text] : c.acts) {
                switch (step) {
                case TypeArchive: window.Type(IDC_SOURCE_PATH, text); break;
                case TypeFolder: window.Type(IDC_OUTPUT_FOLDER, text); break;
                // Typing in the fake does not move the focus, so leaving a field is played by
                // calling the handler; the NotLeft row shows that typing alone fills nothing.
                case LeaveArchive: dialog.OnKillFocus(IDC_SOURCE_PATH); break;
                case LeaveFolder: dialog.OnKillFocus(IDC_OUTPUT_FOLDER); break;
                case PickArchive:
                    window.picks = {text};
                    dialog.OnBrowseSource();
                    break;
                case PickFolder:
                    window.picks = {text};
                    dialog.OnBrowseOutput();
                    break;
                }
            }
            shown = window.Control(IDC_OUTPUT_FOLDER).text;
        });
        dialog.DoModal();
        EXPECT_EQ(shown, c.folder);
    }
}

// Adds a temporary archive folder and two file contents to the dialog fixture. Extract plays one
// whole run, from typing the paths to closing, and keeps what the controls and the last warning
// showed in between; RunLog then gives the log lines that the run caused.
class ExtractRun : public ExtractDialog {
protected:
    // Types both paths, presses Extract and then Close.
    int Extract(const std::string& source, const std::string& folder) {
        return Run([&](tcFakeWindow& window) {
            window.Type(IDC_SOURCE_PATH, source);
            window.Type(IDC_OUTPUT_FOLDER, folder);
            dialog.OnCommand(IDOK);
            EXPECT_FALSE(window.result) << "Extract ended the dialog";
            // The controls and details are copied between Extract and Close, so that the tests see
            // the state the extraction left and not what closing makes of it.
            after = window.Controls();
            details = window.lastWarningDetails;
            dialog.OnCommand(IDCANCEL);
        });
    }
    // The log from the click of Extract on.
    std::vector<std::string> RunLog() const {
        // This line is the last one logged while the dialog opens, so what follows comes from the
        // user's actions. The first such line is taken, so a test with several runs has to clear
        // the log before each. A run must have been logged, as there is nothing after the end of
        // the log to start from.
        const auto init = std::find(windows.log.begin(), windows.log.end(), "DragAcceptFiles on");
        return {init + 1, windows.log.end()};
    }

    tcArchiveFolder dir;
    // 1 MiB and 300 bytes, 1,048,876 in all. The two contents differ in size and seed, so files
    // written under each other's names would not compare equal.
    tcBytes arch = PatternBytes(0x100000 + 300, 31);
    tcBytes snd = PatternBytes(5000, 32);
    std::map<int, tcFakeControl> after; // the controls as Extract left them
    std::string details;                // of the last warning box
};

TEST_F(ExtractRun, ExtractsBothFilesWithCloseDisabledMeanwhile) {
    EXPECT_EQ(
        Extract(dir.Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)}),
                dir.Output()),
        IDCANCEL);
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    // 2 is IDCANCEL, the Close button: it goes off before the extraction and on after it, and the
    // last line is the test's own click on Close.
    EXPECT_EQ(RunLog(), (std::vector<std::string>{"Enable 2 off", "Enable 2 on", "EndDialog 2"}));
    // After a success the position is back at 0 and the label is empty, but the range stays that
    // of the second file, 5000 bytes.
    EXPECT_EQ(after.at(IDC_PROGRESS).pos, 0);
    EXPECT_EQ(after.at(IDC_PROGRESS).high, 5000);
    EXPECT_EQ(after.at(IDC_FILE_PROGRESS).text, "");
    EXPECT_TRUE(after.at(IDCANCEL).enabled);
    EXPECT_EQ(after.at(IDC_OUTPUT_FOLDER).text, dir.Output());
}

TEST_F(ExtractRun, MissingPathsWarnWithoutTouchingClose) {
    const std::pair<std::string, std::string> cases[] = {{"", ""}, {"PACKED.DAT", ""}, {"", "out"}};
    for (const auto& [source, folder] : cases) {
        windows.log.clear();
        Extract(source, folder);
        // No "Enable 2" line may appear: the paths are checked before Close is touched, so a
        // refused click leaves nothing to switch back on.
        EXPECT_EQ(RunLog(), (std::vector<std::string>{MISSING, "EndDialog 2"}));
    }
}

TEST_F(ExtractRun, FailureWarnsWhileCloseIsStillDisabled) {
    Extract(dir / "NOPE.DAT", dir.Output());
    // The warning has to stand between the two Enable lines, which is what shows that Close was
    // still off while the box was up.
    EXPECT_EQ(RunLog(),
              (std::vector<std::string>{"Enable 2 off", FAILED, "Enable 2 on", "EndDialog 2"}));
}

// The dialog keeps the decoders' default log: their lines, the error's
// among them, go to standard output, for a terminal that started it.
TEST_F(ExtractRun, DamagedArchiveWarnsAndTheDialogStaysOpen) {
    // The two bytes are the start of a stream: 0x00 is reported as the literal setting, and 0x0C
    // is refused, so decoding stops in the header.
    const tcBytes bad = Chunk({0x00, 0x0C});
    // Capturing has to start before the run, as the lines are printed during it; GetCapturedStdout
    // ends the capture again.
    testing::internal::CaptureStdout();
    Extract(dir.Archive({{"ARCH3D.BSA", 1, bad}, ImplodedEntry("DAGGER.SND", snd)}), dir.Output());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Literal setting: 0\nError: Bad second header byte.\n");
    EXPECT_NE(details.find("Bad second header byte"), std::string::npos) << details;
    EXPECT_EQ(RunLog(),
              (std::vector<std::string>{"Enable 2 off", FAILED, "Enable 2 on", "EndDialog 2"}));
    // The label keeps the name of the entry that failed. The second entry is intact, but the run
    // ended before it, so its file must not exist.
    EXPECT_EQ(after.at(IDC_FILE_PROGRESS).text, "ARCH3D.BSA");
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
}

// What the output layer refuses ends in the same box, with Close enabled
// again, and entry 0's file, when it was extracted, stays.
TEST_F(ExtractRun, RefusalsOfTheOutputLayerWarn) {
    // The first three names are refused before the label is set, so it stays empty. In the last
    // two rows entry 0 succeeds and entry 1 is refused before its name is shown, so the label
    // still reads ARCH3D.BSA. The name arch3d.bsa counts as the same name, whatever the file
    // system makes of case.
    const struct {
        const char* name;
        std::vector<tcEntrySpec> entries;
        const char* folderUnderTheName; // made in the output folder first
        const char* label;              // what the file label shows after
    } cases[] = {
        {"DeviceName", {ImplodedEntry("NUL", arch)}, nullptr, ""},
        {"EscapeInTheName", {ImplodedEntry("\x1b[2J", arch)}, nullptr, ""},
        {"TrailingDot", {ImplodedEntry("ARCH3D.BSA.", arch)}, nullptr, ""},
        {"EntryOneUnderEntryZerosName",
         {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("arch3d.bsa", snd)},
         nullptr,
         "ARCH3D.BSA"},
        {"FolderUnderTheName",
         {ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)},
         "DAGGER.SND",
         "ARCH3D.BSA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by one row would stand in the way of the next. The folder a row asks for is
        // made only after this, or it would be removed again.
        dir.ClearOutput();
        if (c.folderUnderTheName) {
            fs::create_directory(fs::path(dir.Output()) / c.folderUnderTheName);
        }
        windows.log.clear();
        Extract(dir.Archive(c.entries), dir.Output());
        EXPECT_EQ(RunLog(),
                  (std::vector<std::string>{"Enable 2 off", FAILED, "Enable 2 on", "EndDialog 2"}));
        EXPECT_EQ(after.at(IDC_FILE_PROGRESS).text, c.label);
        // A label that is not empty also marks the rows in which entry 0 was written before the
        // refusal.
        if (*c.label != '\0') {
            EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
        }
    }
}

// The ways an extraction from the argument goes out of the ordinary, one
// row each: what the fields and the warning show, and where the files go.
// Every path is shown escaped, yet reaches the core byte for byte.
TEST(ExtractDialogRows, WhatThePlayerIsToldAndWhatIsWritten) {
    const tcTempDir dir;
    // As UTF-8 on every system: a narrow path would be in the code page.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const auto at = [&](const std::string& name) { return Utf8FromPath(dir.Path()) + sep + name; };
    const tcBytes arch = PatternBytes(700, 51), snd = PatternBytes(300, 52);
    const tcBytes good =
        BuildArchive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)});
    const tcBytes damaged =
        BuildArchive({{"ARCH3D.BSA", 1, Chunk({0x00, 0x0C})}, ImplodedEntry("DAGGER.SND", snd)});
    // Expected at the end of the details only when the archive itself is damaged; a folder that
    // cannot be used is no reason to fetch the archive again.
    const std::string advice = "; get PACKED.DAT again from the game's installer or store";
    const std::string rlo = "\xe2\x80\xae"; // U+202E RIGHT-TO-LEFT OVERRIDE
    struct {
        const char* name;
        std::string folder; // holds the archive; the argument
        const tcBytes* archive;
        std::string typed;   // typed into the folder field over what it got, if not empty
        std::string shown;   // the archive field's text, and the folder field's up to its '/'
        std::string warning; // the box's caption and text, "" for none
        std::string details; // how the box's cause begins
        std::string written; // where both files are afterwards, "" for nowhere
    } const cases[] = {
        {"Damaged", at("dam" + rlo + "aged"), &damaged, "", at("dam\\u{202E}aged"), FAILED,
         "ARCH3D.BSA: the archive is damaged in chunk 1 of 1: Bad second header byte (offset ", ""},
        {"MissingFolderMade", at("made"), &good, at("new/out"), at("made"), "", "", at("new/out")},
        {"TrailingSpace", at("space"), &good, at("out "), at("space"), FAILED,
         "cannot use folder '" + at("out ") + "': 'out ' ends in a space, which Windows would drop",
         ""},
#if !defined(_WIN32)
        {"NotUtf8", at("lat\xe9"), &good, "", at("lat\\xe9"), "", "", at("lat\xe9")},
#endif
        {"FormatCharacter", at("Arena" + rlo + "2"), &good, "", at("Arena\\u{202E}2"), "", "",
         at("Arena" + rlo + "2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(PathFromUtf8(c.folder));
        WriteFile(PathFromUtf8(c.folder + "/PACKED.DAT"), *c.archive);
        tcFakeWindowSystem system;
        CExtractDlg taking(system, c.folder);
        std::string details;
        system.scripts.push_back([&](CDialog&, tcFakeWindow& window) {
            EXPECT_EQ(window.Control(IDC_SOURCE_PATH).text, c.shown + sep + "PACKED.DAT");
            EXPECT_EQ(window.Control(IDC_OUTPUT_FOLDER).text, c.shown);
            // In rows that type nothing, the folder field shows escaped text when Extract is
            // pressed, yet the files must land in the folder with the raw name. The text of an
            // untouched field therefore cannot be what names the output folder.
            if (!c.typed.empty()) {
                window.Type(IDC_OUTPUT_FOLDER, c.typed);
            }
            taking.OnCommand(IDOK);
            details = window.lastWarningDetails;
            taking.OnCommand(IDCANCEL);
        });
        taking.DoModal();
        const auto warning =
            std::find_if(system.log.begin(), system.log.end(),
                         [](const std::string& line) { return line.rfind("Warning ", 0) == 0; });
        EXPECT_EQ(warning == system.log.end() ? "" : *warning, c.warning);
        // Only the beginning is compared. An empty expectation matches any text, so for the rows
        // that succeed this line checks nothing.
        EXPECT_EQ(details.rfind(c.details, 0), 0u) << details;
        EXPECT_EQ(details.find(rlo), std::string::npos) << "shown raw";
        if (c.archive == &damaged) {
            EXPECT_NE(details.find("dam\\u{202E}aged"), std::string::npos) << details;
            EXPECT_TRUE(details.ends_with(advice)) << details;
        }
        if (!c.written.empty()) {
            EXPECT_EQ(ReadFile(PathFromUtf8(c.written + "/DAGGER.SND")), snd);
        }
    }
    // "out" is what Windows would make of "out " by dropping the space, so a folder of that name
    // would mean the refused path had been used after all.
    EXPECT_FALSE(fs::exists(PathFromUtf8(at("out"))));
}

TEST_F(ExtractDialog, EscAndCloseEndTheRunExtractDoesNot) {
    // IDCANCEL ends the dialog with its own value. IDOK sets no result, so the second script runs
    // out with the dialog still open, which the fake reports as -1.
    EXPECT_EQ(Run([&](tcFakeWindow&) { dialog.OnCommand(IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(Run([&](tcFakeWindow& window) {
                  dialog.OnCommand(IDOK);
                  EXPECT_FALSE(window.result);
              }),
              -1);
}

class AboutCommand : public ExtractDialog, public testing::WithParamInterface<unsigned> {};

TEST_P(AboutCommand, OpensTheAboutBox) {
    // The About box is a modal run of its own inside this one. No script is pushed for it, and its
    // end is logged as "EndDialog 1", with no such line for the main dialog.
    Run([&](tcFakeWindow&) { dialog.OnSysCommand(GetParam(), 0); });
    // The box's OK ends the box, not the dialog.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"RunModal 102", "SystemMenu separator",
                                        "SystemMenu 16 &About Kestrune...", "SetIcon big 128",
                                        "SetIcon small 128", "DragAcceptFiles on", "RunModal 100",
                                        "EndDialog 1"}));
}

// Range leaves out its end, so the sixteen values 0x10 to 0x1F are tried. Windows uses the low
// four bits of a system command itself, so each of them has to open the box.
INSTANTIATE_TEST_SUITE_P(LowFourBitsIgnored, AboutCommand, testing::Range(0x0010u, 0x0020u));

class OtherSysCommand : public ExtractDialog, public testing::WithParamInterface<unsigned> {};

TEST_P(OtherSysCommand, GetsTheDefaultHandling) {
    Run([&](tcFakeWindow&) { dialog.OnSysCommand(GetParam(), 0); });
    // The command is logged in decimal, 0x0020 as 32, and has to be the last line: nothing else
    // may follow the default handling.
    EXPECT_EQ(windows.log.back(), "DefaultSysCommand " + std::to_string(GetParam()));
}

// 0x000F and 0x0020 lie just outside the About range. 0x0110 differs from the About command only
// in a higher bit, so a test of the low byte alone would wrongly take it.
INSTANTIATE_TEST_SUITE_P(Neighbours, OtherSysCommand,
                         testing::Values(0x0000u, 0x000Fu, 0x0020u, 0x0110u, SYSCOMMAND_MINIMIZE,
                                         SYSCOMMAND_CLOSE));

// F1 asks for the topic of the dialog it was pressed in: the About box's
// differs from the main dialog's, and each is asked for again alike.
TEST_F(ExtractDialog, HelpAsksForTheTopicOfTheDialog) {
    // Reads the log when called, not when defined, so it has to be called after the run.
    const auto topics = [this] {
        std::vector<std::string> asked;
        for (const std::string& line : windows.log) {
            if (line.rfind("Help ", 0) == 0) {
                asked.push_back(line);
            }
        }
        return asked;
    };
    Run([&](tcFakeWindow&) {
        dialog.OnCommand(ID_HELP);
        // Pushed while the main dialog is already running, and before the command that opens the
        // About box: that call returns only once the box is done, so a later push would come too
        // late for it.
        windows.scripts.push_back([](CDialog& about, tcFakeWindow&) { about.OnHelp(); });
        dialog.OnSysCommand(IDM_ABOUTBOX, 0);
        dialog.OnCommand(ID_HELP);
    });
    const std::vector<std::string> asked = topics();
    // The lines below index three entries, so a missing request has to stop the test here. The
    // order is main dialog, About box, main dialog again.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(asked[0], asked[1]);
    EXPECT_EQ(asked[0], asked[2]);
}

// The program's argument reaches the one dialog, which is all there is to
// run: once it has ended, nothing else opens.
TEST(ExtractApp, RunsOneModalDialogOnItsArgumentThenEnds) {
    const tcTempDir dir;
    WriteFile(dir / "PACKED.DAT", {1});
    tcFakeWindowSystem windows;
    std::string shown;
    windows.scripts.push_back([&](CDialog& dialog, tcFakeWindow& window) {
        // The argument is the folder, and the field is expected to show the archive found in it,
        // which proves that the argument went through the dialog's own lookup.
        shown = window.Control(IDC_SOURCE_PATH).text;
        dialog.OnCommand(IDCANCEL);
    });
    CExtractApp().InitInstance(windows, dir.Path().string());
    EXPECT_EQ(shown, dir / "PACKED.DAT");
    // This window system has no About string, unlike the fixture's, so no SystemMenu lines appear.
    // A second dialog would show as another RunModal line after "EndDialog 2".
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"RunModal 102", "SetIcon big 128", "SetIcon small 128",
                                        "DragAcceptFiles on", "EndDialog 2"}));
}

} // namespace
