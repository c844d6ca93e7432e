#include "cli/options.h"

#include <vector>

namespace {

constexpr std::string_view USAGE = "Usage: kestrune-cli [-q] ARCHIVE OUTPUT_FOLDER\n"
                                   "       kestrune-cli -l ARCHIVE\n"
                                   "       kestrune-cli [-q] -t ARCHIVE\n"
                                   "Try 'kestrune-cli --help' for more information.\n";

constexpr std::string_view HELP =
    "Usage: kestrune-cli [OPTION]... ARCHIVE [OUTPUT_FOLDER]\n"
    "Unpacks ARCH3D.BSA and DAGGER.SND, entries 0 and 1 of Daggerfall's PACKED.DAT,\n"
    "into OUTPUT_FOLDER, which is created if it does not exist.\n"
    "\n"
    "  -l, --list     print the name, expanded size and data offset of entries 0 and 1\n"
    "  -t, --test     expand both entries without writing any file\n"
    "  -q, --quiet    print no progress and no summary; warnings and errors stay\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Standard output carries the decoder's lines, one \"Literal setting\" line per\n"
    "chunk and an \"Error: \" line for a damaged chunk, and the --list lines;\n"
    "everything else goes to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0  both entries were extracted (or listed, or tested sound)\n"
    "  1  a file could not be opened, read or written, there is no room or no\n"
    "     permission, standard output failed, or the command line is wrong\n"
    "  2  the archive is damaged: its header or a directory record is short or\n"
    "     out of reach, an offset lies past its end, a chunk stream could not be\n"
    "     decoded, the archive ends early, or a stored name is not a plain file name\n";

void SetAction(tcCliOptions& options, tcCliAction action, bool& chosen) {
    if (chosen && options.action != action) {
        throw tcUsageError("--list and --test cannot be combined");
    }
    options.action = action;
    chosen = true;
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
        } else if (arg[1] == '-') {
            throw tcUsageError("unknown option '" + std::string(arg) + "'");
        } else {
            for (const char letter : arg.substr(1)) {
                apply(letter);
            }
        }
    }

    if (help || version) {
        options.action = help ? tcCliAction::Help : tcCliAction::Version;
        return options;
    }
    const std::size_t wanted = options.action == tcCliAction::Extract ? 2 : 1;
    if (operands.size() < wanted) {
        throw tcUsageError(operands.empty() ? "no archive given" : "no output folder given");
    }
    if (operands.size() > wanted) {
        throw tcUsageError("unexpected argument '" + operands[wanted] + "'");
    }
    options.archive = operands[0];
    if (wanted == 2) {
        options.outputFolder = operands[1];
    }
    return options;
}

std::string_view UsageText() {
    return USAGE;
}

std::string_view HelpText() {
    return HELP;
}
