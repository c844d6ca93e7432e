/*
 * Turns the argument vector into one tcCommandLine and holds the fixed texts printed in answer to
 * it. One pass sorts the arguments into flags and operands, and the action is settled only after
 * it, except that an unknown option returns at once. Nothing here prints or exits; main does both
 * from the result.
 */
#include "ui/qt/command_line.h"

#include <vector>

namespace {

// main passes this view's data() to fputs, which reads up to a null, so it must stay a view of a
// whole literal.
constexpr std::string_view USAGE = "Usage: kestrune [ARCHIVE_OR_FOLDER [OUTPUT_FOLDER]]\n"
                                   "       kestrune -h | --help | --version\n"
                                   "Try 'kestrune --help' for more information.\n";

constexpr std::string_view HELP =
    "Usage: kestrune [OPTION]... [ARCHIVE_OR_FOLDER [OUTPUT_FOLDER]]\n"
    "Extract ARCH3D.BSA and DAGGER.SND from PACKED.DAT in the Arena2 folder, in a window.\n"
    "\n"
    "ARCHIVE_OR_FOLDER fills the archive field: PACKED.DAT, or the folder that holds\n"
    "it. OUTPUT_FOLDER fills the folder field; without it, the archive's folder does.\n"
    "Nothing is extracted until Extract is pressed. An operand that begins with a\n"
    "dash follows \"--\".\n"
    "\n"
    "Options:\n"
    "  -h, --help  Print this help and exit.\n"
    "  --version   Print the version and exit.\n"
    "\n"
    "Exit status: 0 once the window is closed, or the help or the version printed;\n"
    "1 for a wrong command line, a standard output that cannot be written, or no\n"
    "display to open the window on.\n";

constexpr std::string_view VERSION = "Kestrune " KESTRUNE_VERSION "\n";

// A lone "-" or an empty argument is too short to be an option and counts as an operand.
bool IsOption(std::string_view arg) {
    return arg.size() >= 2 && arg[0] == '-';
}

} // namespace

tcCommandLine ReadCommandLine(int argc, const char* const* argv) {
    tcCommandLine line;
    bool help = false, version = false, optionsEnded = false;
    std::vector<std::string> operands;
    for (int index = 1; index < argc; ++index) {
        const std::string_view arg = argv[index];
        if (optionsEnded || !IsOption(arg)) {
            operands.emplace_back(arg);
        } else if (arg == "--") {
            // From here on even "--help" is an operand, and so is a second "--".
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            line.action = tcCommandLine::tcAction::Refused;
            line.refusal = "unknown option '" + std::string(arg) + "'";
            return line;
        }
    }
    // Tested before the operand count, so "--version -h a b c" gives Help, not a refusal.
    if (help || version) {
        line.action = help ? tcCommandLine::tcAction::Help : tcCommandLine::tcAction::Version;
    } else if (operands.size() > 2) {
        line.action = tcCommandLine::tcAction::Refused;
        line.refusal = "unexpected argument '" + operands[2] + "'";
    } else {
        line.archive = operands.size() > 0 ? operands[0] : "";
        line.outputFolder = operands.size() > 1 ? operands[1] : "";
    }
    return line;
}

std::string_view HelpText() {
    return HELP;
}

std::string_view VersionText() {
    return VERSION;
}

std::string_view UsageText() {
    return USAGE;
}
