/*
 * Builds the usage and help texts. MakeHelp joins the fixed paragraphs with the option and exit
 * status lists, which are made from the rows of the option table, so a new row shows up without a
 * change here. Wrapped breaks all of it into lines except the synopsis and the usage, whose line
 * ends are written by hand.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <string>

#include "cli/option_table.h"

namespace {

constexpr std::size_t LINE_WIDTH = 79;

constexpr std::string_view USAGE =
    "Usage: kestrune-cli [-q | -v] [-d OUTPUT_FOLDER] ARCHIVE_OR_FOLDER\n"
    "       kestrune-cli [-q | -v] ARCHIVE_OR_FOLDER OUTPUT_FOLDER\n"
    "       kestrune-cli -l ARCHIVE_OR_FOLDER\n"
    "       kestrune-cli [-q | -v] -t ARCHIVE_OR_FOLDER\n"
    "Try 'kestrune-cli --help' for more information.\n";

constexpr std::string_view SYNOPSIS = "Usage: kestrune-cli [OPTION]... ARCHIVE_OR_FOLDER\n"
                                      "  or:  kestrune-cli [OPTION]... ARCHIVE_OR_FOLDER "
                                      "OUTPUT_FOLDER\n";

constexpr std::string_view PURPOSE =
    "Unpacks ARCH3D.BSA and DAGGER.SND, entries 0 and 1 of Daggerfall's PACKED.DAT, into the "
    "archive's own folder, or into OUTPUT_FOLDER, which is created if it does not exist. A "
    "folder, such as the game's Arena2, is searched for PACKED.DAT in any case.";

constexpr std::string_view STREAMS =
    "Standard output carries only the --list lines, and the decoder's lines with --verbose. "
    "Everything for people goes to standard error: the progress bar on a terminal, a line per "
    "file, the summary, warnings and errors. A damaged archive is reported as such, with where "
    "and how: \"kestrune-cli: ARCH3D.BSA: the archive is damaged in chunk 3 of 11: Bad "
    "header\", followed by the offset and what to do about it.";

// `text` in lines of at most LINE_WIDTH, the first after `lead`, the others
// indented as far as `lead` is long.
std::string Wrapped(std::string lead, std::string_view text) {
    const std::string indent(lead.size(), ' ');
    std::string out;
    std::string line = std::move(lead);
    bool lineHasWords = false;
    while (!text.empty()) {
        // With no space left, find gives npos, and the minimum makes the rest of the text the last
        // word.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The 1 is the space before the word: after 70 characters a word of 8 fits, making 79, and
        // one of 9 goes to the next line. A word too long for any line is kept whole, and the
        // lineHasWords test stops it from leaving a line with only the lead above it.
        if (lineHasWords && line.size() + 1 + word.size() > LINE_WIDTH) {
            out += line + '\n';
            line = indent;
            lineHasWords = false;
        }
        line += lineHasWords ? " " : "";
        line += word;
        lineHasWords = true;
    }
    return out + line + '\n';
}

// "-d, --output-dir=DIR", "    --version".
std::string Spelling(const tcOptionRow& row) {
    // Three blanks take the place of "-d," so that the long names line up.
    std::string spelling = row.letter != '\0' ? std::string{'-', row.letter, ','} : "   ";
    spelling += " --";
    spelling += row.name;
    if (!row.value.empty()) {
        spelling += '=';
        spelling += row.value;
    }
    return spelling;
}

std::string OptionLines() {
    std::size_t column = 0;
    for (const tcOptionRow& row : OPTION_ROWS) {
        column = std::max(column, Spelling(row).size());
    }
    std::string lines;
    for (const tcOptionRow& row : OPTION_ROWS) {
        std::string lead = "  " + Spelling(row);
        // Two blanks before the spelling and at least two after it make the 4: if the widest is
        // the 20 characters of "-d, --output-dir=DIR", every description starts after 24.
        lead.resize(column + 4, ' ');
        lines += Wrapped(lead, row.text);
    }
    return lines;
}

std::string ExitStatusLines() {
    std::string lines;
    for (const tcExitStatusRow& row : EXIT_STATUS_ROWS) {
        // The status is not padded, so the texts line up only while all statuses have equally many
        // digits.
        lines += Wrapped("  " + std::to_string(row.status) + "  ", row.text);
    }
    return lines;
}

std::string MakeHelp() {
    // Each part ends its own last line, so one more line end gives a blank line between sections.
    return std::string(SYNOPSIS) + Wrapped("", PURPOSE) + "\nOptions:\n" + OptionLines() + "\n" +
           Wrapped("", STREAMS) + "\nExit status:\n" + ExitStatusLines();
}

} // namespace

std::string_view UsageText() {
    return USAGE;
}

std::string_view HelpText() {
    // Static because the returned view points into this string, which has to outlive the call.
    static const std::string help = MakeHelp();
    return help;
}
