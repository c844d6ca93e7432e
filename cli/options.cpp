#include "cli/options.h"

#include <vector>

namespace {

constexpr std::string_view OUTPUT_DIR_EQUALS = "--output-dir=";

constexpr std::string_view USAGE = "Usage: kestrune-cli [-q] [-d OUTPUT_FOLDER] ARCHIVE_OR_FOLDER\n"
                                   "       kestrune-cli [-q] ARCHIVE_OR_FOLDER OUTPUT_FOLDER\n"
                                   "       kestrune-cli -l ARCHIVE_OR_FOLDER\n"
                                   "       kestrune-cli [-q] -t ARCHIVE_OR_FOLDER\n"
                                   "Try 'kestrune-cli --help' for more information.\n";

constexpr std::string_view HELP =
    "Usage: kestrune-cli [OPTION]... ARCHIVE_OR_FOLDER\n"
    "  or:  kestrune-cli [OPTION]... ARCHIVE_OR_FOLDER OUTPUT_FOLDER\n"
    "Unpacks ARCH3D.BSA and DAGGER.SND, entries 0 and 1 of Daggerfall's PACKED.DAT,\n"
    "into the archive's own folder, or into OUTPUT_FOLDER, which is created if it\n"
    "does not exist. A folder, such as the game's Arena2, is searched for\n"
    "PACKED.DAT in any case.\n"
    "\n"
    "  -d, --output-dir=DIR  write the files into DIR (the same as OUTPUT_FOLDER)\n"
    "  -l, --list            print the name, expanded size and data offset of\n"
    "                        entries 0 and 1\n"
    "  -t, --test            expand both entries without writing any file\n"
    "  -q, --quiet           print no progress and no summary; warnings and errors\n"
    "                        stay\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "Standard output carries the decoder's lines, one \"Literal setting\" line per\n"
    "chunk and an \"Error: \" line for a damaged chunk, and the --list lines;\n"
    "everything else goes to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0  both entries were extracted (or listed, or tested sound)\n"
    "  1  a file could not be opened, read or written, a folder holds no\n"
    "     PACKED.DAT, there is no room or no permission, standard output failed,\n"
    "     or the command line is wrong\n"
    "  2  the archive is damaged: its header or a directory record is short or\n"
    "     out of reach, an offset lies past its end, a chunk stream could not be\n"
    "     decoded, the archive ends early, or a stored name is not a plain file name\n";

std::string_view ActionOption(tcCliAction action) {
    return action == tcCliAction::List ? "--list" : "--test";
}

void SetAction(tcCliOptions& options, tcCliAction action, bool& chosen) {
    if (chosen && options.action != action) {
        throw tcUsageError("--list and --test cannot be combined");
    }
    options.action = action;
    chosen = true;
}

void SetOutputFolder(tcCliOptions& options, std::string folder) {
    if (options.outputFolder) {
        throw tcUsageError("--output-dir given twice");
    }
    options.outputFolder = std::move(folder);
}

// The operands are the archive (or its folder) and, for extraction, the
// output folder unless -d named it.
void TakeOperands(tcCliOptions& options, const std::vector<std::string>& operands) {
    if (operands.empty()) {
        throw tcUsageError("no archive given");
    }
    const bool extract = options.action == tcCliAction::Extract;
    if (!extract && options.outputFolder) {
        throw tcUsageError("--output-dir cannot be combined with " +
                           std::string(ActionOption(options.action)));
    }
    const std::size_t allowed = extract && !options.outputFolder ? 2 : 1;
    if (extract && options.outputFolder && operands.size() == 2) {
        throw tcUsageError("the output folder is given twice, by --output-dir and as '" +
                           operands[1] + "'");
    }
    if (operands.size() > allowed) {
        throw tcUsageError("unexpected argument '" + operands[allowed] + "'");
    }
    options.archive = operands[0];
    if (operands.size() == 2) {
        options.outputFolder = operands[1];
    }
}

} // namespace

tcCliOptions ParseOptions(int argc, const char* const* argv) {
    tcCliOptions options;
    bool actionChosen = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;

    auto apply = [&](char letter) {
        switch (letter) {
        case 'l': SetAction(options, tcCliAction::List, actionChosen); break;
        case 't': SetAction(options, tcCliAction::Test, actionChosen); break;
        case 'q': options.quiet = true; break;
        case 'h': help = true; break;
        default: throw tcUsageError("unknown option '-" + std::string(1, letter) + "'");
        }
    };

    // The value of -d: the rest of its argument, else the next argument.
    auto outputDirValue = [&](std::string_view rest, int& i, std::string_view spelling) {
        if (!rest.empty()) {
            return std::string(rest);
        }
        if (i + 1 >= argc) {
            throw tcUsageError("option '" + std::string(spelling) + "' needs a folder");
        }
        return std::string(argv[++i]);
    };

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--list") {
            apply('l');
        } else if (arg == "--test") {
            apply('t');
        } else if (arg == "--quiet") {
            apply('q');
        } else if (arg == "--help") {
            apply('h');
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--output-dir") {
            SetOutputFolder(options, outputDirValue({}, i, arg));
        } else if (arg.substr(0, OUTPUT_DIR_EQUALS.size()) == OUTPUT_DIR_EQUALS) {
            SetOutputFolder(options, std::string(arg.substr(OUTPUT_DIR_EQUALS.size())));
        } else if (arg[1] == '-') {
            throw tcUsageError("unknown option '" + std::string(arg) + "'");
        } else {
            for (std::size_t at = 1; at < arg.size(); ++at) {
                if (arg[at] == 'd') {
                    SetOutputFolder(options, outputDirValue(arg.substr(at + 1), i, "-d"));
                    break;
                }
                apply(arg[at]);
            }
        }
    }

    if (help || version) {
        options.action = help ? tcCliAction::Help : tcCliAction::Version;
        return options;
    }
    TakeOperands(options, operands);
    return options;
}

std::string_view UsageText() {
    return USAGE;
}

std::string_view HelpText() {
    return HELP;
}
