/*
 * Starts kestrune-cli as a separate program and holds its exit status, standard output and
 * standard error to expected text, then looks at the files it left. A test takes the sample
 * archive or builds a small one under the fixture's dir, passes the arguments to Run, and hands
 * the result to ExpectRun or checks parts of it. Exit status 0 stands for success, 1 for a bad
 * command line or path, and 2 for a damaged archive. Table cases share one output path, so a case
 * that depends on a clean folder has to clear it before the program runs. The constants at the top
 * hold wording that several tests share, so a changed message has to be changed there too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tests/support/raw_control.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"
#include "tools/sample/sample_archive.h"

namespace fs = std::filesystem;

namespace {

const std::string SAMPLE = std::string(KESTRUNE_SAMPLES) + "/PACKED.DAT";
// What the core puts between the output folder and a stored name.
const std::string SEP(1, static_cast<char>(fs::path::preferred_separator));
// How every cause of damage ends.
const std::string ADVICE = "; get PACKED.DAT again from the game's installer or store";
// Ends without a space or newline, because the cases append a space and the cause in parentheses.
const std::string EXTRACT_FAILED =
    "kestrune-cli: Extract failed. Please check your paths and try again.";

// Zero or a negative count gives an empty string.
std::string Repeat(const std::string& line, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += line;
    }
    return all;
}

// The decoder prints one such line for each chunk it starts, so six lines mean six chunks over
// both entries. A sample packed into a different number of chunks needs a different count here.
const std::string SAMPLE_STDOUT = Repeat("Literal setting: 0\n", 6);
// The two sizes add up to the 5400000 bytes that the summary lines expect.
const std::string SAMPLE_FILE_LINES = "ARCH3D.BSA: 2400000 bytes\nDAGGER.SND: 3000000 bytes\n";

// The summary's " in 0.04 s" becomes " in T s".
std::string WithoutTime(std::string text) {
    // Both searches run from the back, because a path earlier in the text may itself contain " in
    // " or " s". For "... bytes in 0.04 s\n" they find the blank before "s" and the blank before
    // "in".
    const std::size_t end = text.rfind(" s\n");
    const std::size_t start = text.rfind(" in ", end);
    // The time counts only when " s\n" closes the whole text. Any other output, such as an error
    // message, comes back unchanged. The test for npos has to come before end + 3 is used.
    if (end == std::string::npos || start == std::string::npos || end + 3 != text.size()) {
        return text;
    }
    // Skips the four characters of " in ". If the two matches overlap, as in " in s\n", the length
    // wraps round to a huge value and substr stops at the end of the text, so time becomes "s\n"
    // and the next check rejects it.
    const std::string time = text.substr(start + 4, end - start - 4);
    // Only digits and points are taken for a time, so a folder name that happens to sit between "
    // in " and " s" is not rewritten.
    if (time.empty() || time.find_first_not_of("0123456789.") != std::string::npos) {
        return text;
    }
    // Keeps everything up to and including " in ", then puts T where the number was and copies the
    // rest from the blank before "s". Thus "in 0.04 s" becomes "in T s", and the text around the
    // number is still compared exactly.
    std::string timeless = text.substr(0, start + 4);
    timeless += 'T';
    timeless.append(text, end, std::string::npos);
    return timeless;
}

// GoogleTest constructs a new fixture for each test, so no test sees the folders of another. Cases
// inside one test do share them.
class Cli : public testing::Test {
protected:
    // Runs kestrune-cli; the time in its summary line reads "T".
    tcRunResult Run(const std::vector<std::string>& args) {
        // Only standard error is rewritten. Standard output and the status reach the test as the
        // program gave them.
        tcRunResult result = RunProgram(KESTRUNE_CLI, args, scratch.Path());
        result.err = WithoutTime(result.err);
        return result;
    }

    // Uses EXPECT rather than ASSERT, so one wrong stream does not hide the other two results, and
    // the caller goes on to check the files.
    void ExpectRun(const tcRunResult& run, int status, const std::string& out,
                   const std::string& err) {
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.out, out);
        EXPECT_EQ(run.err, err);
    }

    tcTempDir dir;
    // Handed to RunProgram and kept apart from dir, where the tests put their archives and output
    // folders.
    tcTempDir scratch;
};

// The sample under each action, quiet, normal and verbose: standard output
// carries the decoder's lines only when verbose and the listing, standard
// error the lines for people unless quiet, and the files appear only when
// extracting.
TEST_F(Cli, StreamsOfEachActionAndVerbosity) {
    const std::string out = dir / "out";
    const std::string extracted = SAMPLE_FILE_LINES + "Extracted ARCH3D.BSA and DAGGER.SND into '" +
                                  out + "': 5400000 bytes in T s\n";
    const std::string tested =
        SAMPLE_FILE_LINES +
        "Tested ARCH3D.BSA and DAGGER.SND, the archive is sound: 5400000 bytes in T s\n";
    // The numbers are right-aligned: the first ends at column 24 and the second at column 35. A
    // change of column width breaks this text, its copy in the folder test and the row in the
    // escaping test.
    const std::string listed =
        "ARCH3D.BSA       2400000        133\nDAGGER.SND       3000000     523268\n";
    const std::string missing = dir / "missing.dat";
    // The reason comes from strerror in the test itself, so the expected text follows the wording
    // of the platform it runs on.
    const std::string notThere =
        std::string("(cannot open archive '") + missing + "': " + std::strerror(ENOENT) + ")\n";
    // The writes field decides which check follows the run: both files with their full contents,
    // or an output folder that stayed empty. Failures belong to the second kind, and their message
    // has to appear even with -q.
    struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        bool writes;
    } const cases[] = {
        {"Extract", {SAMPLE, out}, 0, "", extracted, true},
        {"ExtractQuiet", {"-q", SAMPLE, out}, 0, "", "", true},
        {"ExtractQuietLongAfterPaths", {SAMPLE, out, "--quiet"}, 0, "", "", true},
        {"ExtractVerbose", {"-v", SAMPLE, out}, 0, SAMPLE_STDOUT, extracted, true},
        {"ExtractVerboseLong", {SAMPLE, "--verbose", out}, 0, SAMPLE_STDOUT, extracted, true},
        {"Test", {"--test", SAMPLE}, 0, "", tested, false},
        {"TestQuietGrouped", {"-qt", SAMPLE}, 0, "", "", false},
        {"TestVerboseGrouped", {"-vt", SAMPLE}, 0, SAMPLE_STDOUT, tested, false},
        {"List", {"-l", SAMPLE}, 0, listed, "", false},
        {"ListQuiet", {"-ql", SAMPLE}, 0, listed, "", false},
        {"ListVerbose", {"-lv", SAMPLE}, 0, listed, "", false},
        {"FailureQuiet", {"-q", missing, out}, 1, "", EXTRACT_FAILED + " " + notThere, false},
        {"FailureVerbose", {"-v", missing, out}, 1, "", EXTRACT_FAILED + " " + notThere, false},
        {"TestFailureQuiet",
         {"-qt", missing},
         1,
         "",
         "kestrune-cli: Test failed. " + notThere,
         false},
    };
    // The expected contents are generated once, before the loop, and compared byte for byte in
    // each case that writes.
    const tcBytes arch = SampleMeshes(SAMPLE_ARCH_BYTES);
    const tcBytes snd = SampleSounds(SAMPLE_SND_BYTES);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, files from the case before could satisfy a case that wrote nothing, or
        // fail one that should write nothing. The folder has to exist again before the run, since
        // fs::is_empty throws on a missing path.
        fs::remove_all(out);
        fs::create_directory(out);
        ExpectRun(Run(c.args), c.status, c.out, c.err);
        if (c.writes) {
            EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
            EXPECT_EQ(ReadFile(out + "/DAGGER.SND"), snd);
        } else {
            EXPECT_TRUE(fs::is_empty(out));
        }
    }
}

// A damaged second chunk of entry 1: exit status 2, entry 0 complete and
// entry 1 holding its first chunk, and a message that says the archive is
// damaged with the core's cause; the decoder's lines only when verbose.
TEST_F(Cli, FatalHeaderInTheSecondChunkOfEntryOne) {
    const tcBytes arch = PatternBytes(3000, 1);
    const tcBytes snd = PatternBytes(1000, 2);
    // A good chunk that expands to 1000 bytes, all that entry 1 can deliver before the damage.
    const tcBytes firstChunk = Chunk(ImplodeStream(snd.data(), snd.size(), 6));
    const tcEntrySpec entry0 = ImplodedEntry("ARCH3D.BSA", arch);
    // Counts the bytes in front of the second stream: 8 plus 25 for each of the two entries makes
    // 58, then come entry 0's data, entry 1's good chunk and 36 bytes more. The same offset is
    // expected in all four cases, even in ArchiveEnds, where nothing follows the good chunk.
    const std::size_t secondStream = 8 + 2 * 25 + entry0.data.size() + firstChunk.size() + 36;
    // The first stream byte is what the decoder prints as the literal setting: 1 and 2 are refused
    // for different reasons, while 0 passes and lets the second byte, 0x07, be refused instead.
    // With no bytes at all the printed setting is -2147483648.
    struct {
        const char* name;
        tcBytes secondChunk;
        std::string printed;
        std::string message;
    } const cases[] = {
        {"CodedLiterals", Chunk({0x01, 0x04, 0x00}),
         "Literal setting: 1\nError: Variable-length literals are not supported.\n",
         "Variable-length literals are not supported"},
        {"BadLiteralMode", Chunk({0x02, 0x04, 0x00}), "Literal setting: 2\nError: Bad header.\n",
         "Bad header"},
        {"BadDictionaryBits", Chunk({0x00, 0x07, 0x00}),
         "Literal setting: 0\nError: Bad second header byte.\n", "Bad second header byte"},
        {"ArchiveEnds", {}, "Literal setting: -2147483648\nError: Bad header.\n", "Bad header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tcBytes data = firstChunk;
        data.insert(data.end(), c.secondChunk.begin(), c.secondChunk.end());
        const std::string archive = dir / "PACKED.DAT";
        // Entry 1 declares 2000 bytes but its first chunk yields only 1000, so the decoder has to
        // go on to the second. It is also the last entry, so an empty second chunk means that the
        // archive itself ends there.
        WriteFile(archive, BuildArchive({entry0, {"DAGGER.SND", 2000, data}}));
        const std::string out = dir / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        // One line for entry 0's only chunk and one for entry 1's good chunk, followed by what the
        // bad chunk prints.
        const std::string stdoutLines = "Literal setting: 0\nLiteral setting: 0\n" + c.printed;
        // The stops of the decoder's message and the program's text do not
        // double up.
        const std::string cause =
            "kestrune-cli: DAGGER.SND: the archive is damaged in chunk 2: " + c.message +
            " (offset " + std::to_string(secondStream) + " of '" + archive + "')";
        // Only extraction adds where the partial file is. The -t runs below expect the cause
        // followed directly by the advice, as they keep no file.
        const std::string kept = cause + "; what was expanded is kept in '" + out + SEP +
                                 "DAGGER.SND.part'" + ADVICE + "\n";

        ExpectRun(Run({archive, out}), 2, "", "ARCH3D.BSA: 3000 bytes\n" + kept);
        EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
        EXPECT_EQ(ReadFile(out + "/DAGGER.SND.part"), snd);
        EXPECT_FALSE(fs::exists(out + "/DAGGER.SND"));

        // A rerun's .part stands in for the one before.
        ExpectRun(Run({"-v", archive, out}), 2, stdoutLines, "ARCH3D.BSA: 3000 bytes\n" + kept);
        // Quiet drops the progress line of the finished entry but not the error.
        ExpectRun(Run({"-q", archive, out}), 2, "", kept);
        // After three extractions the folder holds just ARCH3D.BSA and DAGGER.SND.part, so reruns
        // do not pile up further files.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
        ExpectRun(Run({"-t", archive}), 2, "", "ARCH3D.BSA: 3000 bytes\n" + cause + ADVICE + "\n");
        ExpectRun(Run({"-tv", archive}), 2, stdoutLines,
                  "ARCH3D.BSA: 3000 bytes\n" + cause + ADVICE + "\n");
    }
}

// Files that cannot be opened or written: exit status 1 and one line that
// names the file and gives the system's reason.
TEST_F(Cli, FileFailures) {
    const std::string archive = dir / "PACKED.DAT";
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(500, 3)),
                                     ImplodedEntry("DAGGER.SND", PatternBytes(700, 4))}));
    const std::string missing = dir / "NO SUCH.DAT";
    const std::string regularFile = dir / "not a folder";
    // An ordinary file used where a folder is needed. Given as the output folder itself, it fails
    // when the first entry's file is created; given as a parent, it fails earlier, when the folder
    // is created. Both give ENOTDIR, but the messages name different paths.
    WriteFile(regularFile, {1, 2, 3});
    struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string err;
    } const cases[] = {
        {"MissingArchive",
         {missing, dir / "new"},
         "",
         EXTRACT_FAILED + " (cannot open archive '" + missing + "': " + std::strerror(ENOENT) +
             ")\n"},
        {"MissingArchiveTested",
         {"-t", missing},
         "",
         "kestrune-cli: Test failed. (cannot open archive '" + missing +
             "': " + std::strerror(ENOENT) + ")\n"},
        {"MissingArchiveListed",
         {"-l", missing},
         "",
         "kestrune-cli: cannot open archive '" + missing + "': " + std::strerror(ENOENT) + "\n"},
        {"OutputIsAFile",
         {archive, regularFile},
         "",
         EXTRACT_FAILED + " (cannot create '" + regularFile + SEP +
             "ARCH3D.BSA': " + std::strerror(ENOTDIR) + ")\n"},
        {"ParentIsAFile",
         {archive, regularFile + "/sub"},
         "",
         EXTRACT_FAILED + " (cannot create folder '" + regularFile +
             "/sub': " + std::strerror(ENOTDIR) + ")\n"},
        {"EmptyArchivePath",
         {"", dir / "new"},
         "",
         "kestrune-cli: Please specify source file and destination path.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRun(Run(c.args), 1, c.out, c.err);
        // An archive that cannot be opened must not leave a newly made output folder behind.
        EXPECT_FALSE(fs::exists(dir / "new"));
    }
}

// A missing output folder is created with its parents; spaces and bytes
// outside ASCII pass through unchanged.
TEST_F(Cli, MissingFolderIsCreatedAndPathsAreTakenAsGiven) {
    const std::string folder = dir / "Arena 2 \xc3\xa4";
    fs::create_directory(folder);
    const std::string archive = folder + "/PACKED \xe2\x80\x94 copy.DAT";
    const tcBytes arch = PatternBytes(1500, 5);
    const tcBytes snd = NoiseBytes(900, 6);
    // The third entry, X, is neither named nor counted on standard error: the expected total is
    // 1500 + 900 = 2400 bytes.
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", arch),
                                     ImplodedEntry("DAGGER.SND", snd), ImplodedEntry("X", {7})}));
    // None of the three nested folders exists yet, so the program has to create the whole chain.
    const std::string out = dir / "new parent/\xc3\xbc nested/out";
    ExpectRun(Run({archive, out}), 0, "",
              "ARCH3D.BSA: 1500 bytes\nDAGGER.SND: 900 bytes\nExtracted ARCH3D.BSA and "
              "DAGGER.SND into '" +
                  out + "': 2400 bytes in T s\n");
    EXPECT_EQ(ReadFile(out + "/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(out + "/DAGGER.SND"), snd);
}

TEST_F(Cli, WrongCommandLinesExitOneWithUsage) {
    // Short options may be grouped and are judged letter by letter: -qz accepts q and reports only
    // -z, and in -tdout the d takes the remaining "out" as its folder. A second operand is an
    // output folder when extracting, but unexpected with -t.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "no archive given"},
        {{"-l"}, "no archive given"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
        {{"-t", "a", "b"}, "unexpected argument 'b'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"-qz", "a", "b"}, "unknown option '-z'"},
        {{"--frobnicate", "a", "b"}, "unknown option '--frobnicate'"},
        {{"-l", "--test", "a"}, "--list and --test cannot be combined"},
        {{"-d", "out", "a", "b"}, "the output folder is given twice, by --output-dir and as 'b'"},
        {{"a", "b", "--output-dir=out"},
         "the output folder is given twice, by --output-dir and as 'b'"},
        {{"-d", "one", "--output-dir", "two", "a"}, "--output-dir given twice"},
        {{"-l", "-d", "out", "a"}, "--output-dir cannot be combined with --list"},
        {{"-tdout", "a"}, "--output-dir cannot be combined with --test"},
        {{"a", "-d"}, "option '-d' needs a folder"},
        {{"a", "--output-dir"}, "option '--output-dir' needs a folder"},
        {{"-qv", "a"}, "--quiet and --verbose cannot be combined"},
        {{"a", "--verbose", "--quiet"}, "--quiet and --verbose cannot be combined"},
        {{"--list=a"}, "unknown option '--list=a'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const tcRunResult run = Run(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::string first = "kestrune-cli: " + c.line + "\nUsage: kestrune-cli ";
        // Compares only the start, so the rest of the usage text can change freely. If the output
        // is shorter, substr returns what there is and the comparison fails, printing the whole
        // text.
        EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
    }
}

// The player's way: the Arena2 folder, or the archive, and by default the
// files land beside it; -d and --output-dir name another folder.
TEST_F(Cli, FolderOperandAndOutputFolder) {
    const std::string arena = dir / "Arena 2";
    const std::string empty = dir / "empty";
    const std::string out = dir / "out";
    fs::create_directory(arena);
    fs::create_directory(empty);
    // The name is in lower case on purpose to the check: a search of the folder has to match
    // PACKED.DAT without regard to case, and the message has to show the name as stored.
    const std::string archive = arena + "/packed.dat";
    fs::copy_file(SAMPLE, archive);
    // Expected only when a folder was given and the program had to look inside it. It goes to
    // standard error, even with --list, so the listing on standard output stays unmixed; -q drops
    // it.
    const std::string found = "kestrune-cli: Found '" + archive + "'.\n";
    const auto extracted = [](const std::string& folder) {
        return SAMPLE_FILE_LINES + "Extracted ARCH3D.BSA and DAGGER.SND into '" + folder +
               "': 5400000 bytes in T s\n";
    };
    const std::string tested =
        SAMPLE_FILE_LINES +
        "Tested ARCH3D.BSA and DAGGER.SND, the archive is sound: 5400000 bytes in T s\n";
    // An error rather than a notice, so it is expected with -q as well.
    const std::string none = "kestrune-cli: No PACKED.DAT in folder '" + empty + "'.\n";
    const std::string listed =
        "ARCH3D.BSA       2400000        133\nDAGGER.SND       3000000     523268\n";
    struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        std::string writesInto; // empty: no files are written
    } const cases[] = {
        {"Folder", {arena}, 0, "", found + extracted(arena), arena},
        {"FolderQuiet", {"-q", arena}, 0, "", "", arena},
        {"ArchiveAlone", {archive}, 0, "", extracted(arena), arena},
        {"FolderAndOperand", {arena, out}, 0, "", found + extracted(out), out},
        {"ShortOption", {"-d", out, arena}, 0, "", found + extracted(out), out},
        {"ShortOptionJoined", {"-qd" + out, archive}, 0, "", "", out},
        {"LongOption", {archive, "--output-dir", out}, 0, "", extracted(out), out},
        {"LongOptionEquals", {"--output-dir=" + out, archive}, 0, "", extracted(out), out},
        {"TestFolder", {"-t", arena}, 0, "", found + tested, ""},
        {"ListFolder", {"--list", arena}, 0, listed, found, ""},
        {"NoArchiveInFolder", {empty}, 1, "", none, ""},
        {"NoArchiveInFolderQuiet", {"-q", empty, out}, 1, "", none, ""},
        {"NoArchiveToTest", {"-t", empty}, 1, "", none, ""},
        {"NoArchiveToList", {"-l", empty}, 1, "", none, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder itself has to stay because it holds the archive, so only the two extracted
        // files go. fs::remove merely returns false when a file is not there, as in the first
        // case.
        fs::remove(arena + "/ARCH3D.BSA");
        fs::remove(arena + "/DAGGER.SND");
        // Not created again here, so the cases that write to it also show that the program makes
        // the folder.
        fs::remove_all(out);
        ExpectRun(Run(c.args), c.status, c.out, c.err);
        // Looks at all three folders each time, so files that land in the wrong place are caught
        // too. An empty writesInto matches none of them.
        for (const std::string& folder : {arena, out, empty}) {
            const bool expected = folder == c.writesInto;
            EXPECT_EQ(fs::exists(folder + "/DAGGER.SND"), expected) << folder;
            if (expected) {
                EXPECT_EQ(fs::file_size(folder + "/ARCH3D.BSA"), SAMPLE_ARCH_BYTES);
                EXPECT_EQ(fs::file_size(folder + "/DAGGER.SND"), SAMPLE_SND_BYTES);
            }
        }
        EXPECT_TRUE(fs::exists(archive));
    }
}

TEST_F(Cli, DoubleDashEndsTheOptions) {
    const std::string out = dir / "-q";
    // The -- itself must not count as an operand: it would make three, which ends in status 1. The
    // -q before it still applies, hence the empty standard error.
    ExpectRun(Run({"-q", "--", SAMPLE, out}), 0, "", "");
    EXPECT_EQ(fs::file_size(out + "/DAGGER.SND"), SAMPLE_SND_BYTES);
}

TEST_F(Cli, VersionAndHelp) {
    ExpectRun(Run({"--version"}), 0, "Kestrune 1.0.0.1\n", "");
    for (const char* option : {"-h", "--help"}) {
        // Help wins over the extra operand, and it goes to standard output with status 0, unlike
        // the usage text after a mistake.
        const tcRunResult help = Run({option, "ignored"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find("Exit status:\n  0 "), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("  2  the archive is damaged"), std::string::npos) << help.out;
    }
}

// Nothing from an archive or a command line reaches the terminal raw: names
// and paths show their control bytes escaped on both streams, in the
// summary, the error causes and --list.
TEST_F(Cli, EveryNameAndPathIsShownEscaped) {
    const std::string folder = dir / "a\x1b]0;title\x07";
    fs::create_directory(folder);
    const std::string archive = folder + "/PACKED\x1b[2J.DAT";
    // The expected form of the same path: each control byte becomes a backslash, an x and two hex
    // digits, so byte 0x1b is shown as four plain characters.
    const std::string shownArchive = dir / "a\\x1b]0;title\\x07" + "/PACKED\\x1b[2J.DAT";
    WriteFile(archive, BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(100, 7)),
                                     ImplodedEntry("OK\rFAKE.BSA", PatternBytes(100, 8))}));
    // The literal is split because a hex escape takes as many hex digits as follow: "\x9b1m" would
    // be read as the escape 9b1, which does not fit in a char.
    const std::string out = dir / "out\x9b" + "1m";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string shown; // on standard output or standard error
    } cases[] = {
        {"ExtractSummaryAndCause",
         {archive, out},
         "kestrune-cli: archive '" + shownArchive +
             "' is damaged: entry 1 is stored as 'OK\\x0dFAKE.BSA', which is not a plain file "
             "name" +
             ADVICE + "\n"},
        {"ListStopsAtTheRefusedName",
         {"-l", archive},
         "ARCH3D.BSA           100         58\nkestrune-cli: archive '" + shownArchive +
             "' is damaged: entry 1 is stored as 'OK\\x0dFAKE.BSA', which is not a plain file "
             "name\n"},
        {"Test", {"-t", archive}, "entry 1 is stored as 'OK\\x0dFAKE.BSA'"},
        {"MissingArchive",
         {"-l", archive + "\x07"},
         "cannot open archive '" + shownArchive + "\\x07'"},
        {"UnexpectedArgument", {"-l", archive, "\x1b[31m"}, "unexpected argument '\\x1b[31m'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tcRunResult run = Run(c.args);
        // Standard output is put in front of standard error, so the list case can expect the row
        // of entry 0 followed directly by the error about entry 1.
        EXPECT_NE((run.out + run.err).find(c.shown), std::string::npos) << run.out << run.err;
        EXPECT_FALSE(HasRawControl(run.out)) << run.out;
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
    }
}

// Counts are exact past what 32 bits hold: an entry of unpackedSize
// 2,147,483,647 whose last chunk takes it to 2 GiB.
TEST_F(Cli, CountsPast32BitsAreExact) {
    const tcBytes zeros(0x100000, 0);
    // Compressed once and repeated below, since the chunks are identical.
    const tcBytes chunk = Chunk(ImplodeStream(zeros.data(), zeros.size(), 6, false));
    tcBytes data;
    // 2048 chunks of 0x100000 bytes make 2,147,483,648, one more than a signed 32-bit integer can
    // hold.
    for (int i = 0; i < 2048; ++i) {
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    const std::string archive = dir / "PACKED.DAT";
    // After 2047 chunks 2,146,435,072 bytes are out, still below the declared size, so the last
    // chunk is needed and carries the count one byte past it. The second entry shows that a size
    // of zero with no data is accepted.
    WriteFile(archive, BuildArchive({{"ARCH3D.BSA", INT32_MAX, data}, {"DAGGER.SND", 0, {}}}));
    // Testing instead of extracting avoids writing a 2 GiB file.
    const tcRunResult run = Run({"-t", archive});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "ARCH3D.BSA: 2147483648 bytes\nDAGGER.SND: 0 bytes\nTested ARCH3D.BSA "
                       "and DAGGER.SND, the archive is sound: 2147483648 bytes in T s\n");
}

} // namespace
