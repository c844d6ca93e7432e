#pragma once

#include <array>
#include <string_view>

// The console program's options and exit statuses, written once: the
// parser reads the options' spellings here, --help prints both tables, the
// man page is made from them at build time, and a test holds the README's
// copy to them. The texts are plain sentences without markup, so that each
// of those can set them in its own way.

enum class tcOption {
    OutputDir,
    List,
    Test,
    Quiet,
    Verbose,
    Help,
    Version,
};

struct tcOptionRow {
    tcOption option;
    char letter;            // '\0' for a long option alone
    std::string_view name;  // without its "--"
    std::string_view value; // the value's placeholder, empty for a switch
    std::string_view text;
};

inline constexpr std::array OPTION_ROWS = {
    tcOptionRow{tcOption::OutputDir, 'd', "output-dir", "DIR",
                "write the files into DIR instead of the archive's folder, as an OUTPUT_FOLDER "
                "operand does (not both); DIR is created if it does not exist"},
    tcOptionRow{tcOption::List, 'l', "list", "",
                "print the stored name, expanded size and data offset of entries 0 and 1 on "
                "standard output; a name that extraction would refuse ends the list with its "
                "cause and exit status 2"},
    tcOptionRow{tcOption::Test, 't', "test", "",
                "expand both entries without writing any file, and say whether the archive is "
                "sound"},
    tcOptionRow{tcOption::Quiet, 'q', "quiet", "",
                "print nothing on success: no progress bar, no line per file, no summary and no "
                "line naming the archive found in a folder; warnings and errors stay"},
    tcOptionRow{tcOption::Verbose, 'v', "verbose", "",
                "print the decoder's lines on standard output, as it writes them: \"Literal "
                "setting: N\" for every chunk, and a line that begins \"Error: \" for a chunk "
                "whose stream header is damaged; not with --quiet"},
    tcOptionRow{tcOption::Help, 'h', "help", "", "print the help and exit"},
    tcOptionRow{tcOption::Version, '\0', "version", "", "print the version and exit"},
};

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_DAMAGED = 2;

struct tcExitStatusRow {
    int status;
    std::string_view text;
};

inline constexpr std::array EXIT_STATUS_ROWS = {
    tcExitStatusRow{EXIT_DONE, "both entries were extracted (or listed, or tested sound), or the "
                               "help or the version was printed"},
    tcExitStatusRow{EXIT_FAILED,
                    "a fault of the system or the command line: a file could not be opened, "
                    "read or written, a folder holds no PACKED.DAT, there is no room or no "
                    "permission, standard output failed, or the command line is wrong"},
    tcExitStatusRow{EXIT_DAMAGED,
                    "the archive is damaged, and the paths are not at fault: its header or a "
                    "directory record is short or out of reach, an offset lies past its end, a "
                    "chunk stream could not be decoded, the archive ends early, or a stored name "
                    "is not a plain file name, meets the other entry's or would replace the "
                    "archive; the message says which file and where"},
};
