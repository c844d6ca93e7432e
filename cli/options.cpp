/*
 * Turns the argument vector into a tcCliOptions, or throws tcUsageError at the first thing it
 * cannot accept. One pass over the arguments applies the options and sets the operands aside; what
 * operands mean depends on options that may come after them, so they are assigned once the pass is
 * over. Spellings come from OPTION_ROWS, and whether a row has a value placeholder decides if the
 * option takes a value.
 */
#include "cli/options.h"

#include <vector>

#include "cli/option_table.h"

namespace {

// Users of other tools read "-" as standard input or output; the archive
// must be a file and the output a folder, so it is refused rather than
// taken as a file named "-".
constexpr std::string_view STANDARD_STREAM = "-";

const tcOptionRow* RowNamed(std::string_view name) {
    for (const tcOptionRow& row : OPTION_ROWS) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

const tcOptionRow* RowOfLetter(char letter) {
    for (const tcOptionRow& row : OPTION_ROWS) {
        // '\0' marks a row without a letter; the letters looked up come from C strings and are
        // never '\0', so such a row cannot match.
        if (row.letter == letter) {
            return &row;
        }
    }
    return nullptr;
}

std::string ActionOption(tcCliAction action) {
    return action == tcCliAction::List ? "--list" : "--test";
}

class tcParser {
public:
    tcParser(int argc, const char* const* argv) : m_argc(argc), m_argv(argv) {}

    tcCliOptions Parse() {
        for (m_next = 1; m_next < m_argc; ++m_next) {
            TakeArgument(m_argv[m_next]);
        }
        // Help and version come before the checks on combinations and operands, so "--help -q -v"
        // needs no archive. An unknown option beside them is still refused, since the pass above
        // throws first. With both given, help wins.
        if (m_bHelp || m_bVersion) {
            m_options.action = m_bHelp ? tcCliAction::Help : tcCliAction::Version;
            return m_options;
        }
        if (m_options.quiet && m_options.verbose) {
            throw tcUsageError("--quiet and --verbose cannot be combined");
        }
        TakeOperands();
        return m_options;
    }

private:
    void TakeArgument(std::string_view arg) {
        // A lone "-" and an empty argument count as operands; "-" is refused once its role is
        // known. After "--", a second "--" is an operand too.
        if (m_bOptionsEnded || arg.size() < 2 || arg[0] != '-') {
            m_operands.emplace_back(arg);
        } else if (arg == "--") {
            m_bOptionsEnded = true;
        } else if (arg[1] == '-') {
            TakeLongOption(arg);
        } else {
            TakeShortOptions(arg);
        }
    }

    // "--name", or "--name=VALUE" for an option that takes one.
    void TakeLongOption(std::string_view arg) {
        const std::size_t equals = arg.find('=');
        // For "--output-dir=DIR" equals is 12 and the name is the 10 characters from 2. Without
        // '=', equals is npos and the huge count is cut at the end of arg.
        const tcOptionRow* row = RowNamed(arg.substr(2, equals - 2));
        if (row == nullptr || (equals != std::string_view::npos && row->value.empty())) {
            throw tcUsageError("unknown option '" + std::string(arg) + "'");
        }
        const std::string spelling = "--" + std::string(row->name);
        if (equals != std::string_view::npos) {
            Apply(*row, NonEmpty(arg.substr(equals + 1), spelling));
        } else {
            Apply(*row, row->value.empty() ? "" : NextArgument(spelling));
        }
    }

    // Grouped letters; the first that takes a value takes the rest of the
    // argument, or the next argument.
    void TakeShortOptions(std::string_view arg) {
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const tcOptionRow* row = RowOfLetter(arg[at]);
            if (row == nullptr) {
                throw tcUsageError("unknown option '-" + std::string(1, arg[at]) + "'");
            }
            if (row->value.empty()) {
                Apply(*row, "");
                continue;
            }
            const std::string spelling{'-', row->letter};
            // "-qdout" sets quiet and takes "out"; "-dq" takes "q" as the folder, and "-d=out"
            // takes "=out".
            const std::string_view rest = arg.substr(at + 1);
            Apply(*row, rest.empty() ? NextArgument(spelling) : std::string(rest));
            return;
        }
    }

    std::string NextArgument(const std::string& spelling) {
        if (m_next + 1 >= m_argc) {
            throw tcUsageError("option '" + spelling + "' needs a folder");
        }
        // Moves the index that Parse loops on, so the value is not read again as an argument. It
        // is taken even if it looks like an option: "-d -q" names a folder "-q".
        return NonEmpty(m_argv[++m_next], spelling);
    }

    static std::string NonEmpty(std::string_view value, const std::string& spelling) {
        if (value.empty()) {
            throw tcUsageError("option '" + spelling + "' needs a folder, not an empty path");
        }
        return std::string(value);
    }

    void Apply(const tcOptionRow& row, std::string value) {
        switch (row.option) {
        case tcOption::OutputDir: SetOutputFolder(std::move(value)); break;
        case tcOption::List: SetAction(tcCliAction::List); break;
        case tcOption::Test: SetAction(tcCliAction::Test); break;
        case tcOption::Quiet: m_options.quiet = true; break;
        case tcOption::Verbose: m_options.verbose = true; break;
        case tcOption::Help: m_bHelp = true; break;
        case tcOption::Version: m_bVersion = true; break;
        }
    }

    void SetAction(tcCliAction action) {
        // m_bActionChosen tells a chosen action from the default Extract, which would otherwise
        // clash with the first --list. Repeating the same option is allowed.
        if (m_bActionChosen && m_options.action != action) {
            throw tcUsageError("--list and --test cannot be combined");
        }
        m_options.action = action;
        m_bActionChosen = true;
    }

    void SetOutputFolder(std::string folder) {
        if (m_options.outputFolder) {
            throw tcUsageError("--output-dir given twice");
        }
        m_options.outputFolder = std::move(folder);
    }

    // The operands are the archive (or its folder) and, for extraction, the
    // output folder unless -d named it.
    void TakeOperands() {
        if (m_operands.empty()) {
            throw tcUsageError("no archive given");
        }
        const bool extract = m_options.action == tcCliAction::Extract;
        // Tested while outputFolder can only have come from --output-dir; an operand is stored in
        // it further down.
        if (!extract && m_options.outputFolder) {
            throw tcUsageError("--output-dir cannot be combined with " +
                               ActionOption(m_options.action));
        }
        // "A OUT" may have 2 operands, "-d OUT A" and "-l A" just 1. A folder given both ways gets
        // its own message first; with -d and three operands, the second is reported as unexpected.
        const std::size_t allowed = extract && !m_options.outputFolder ? 2 : 1;
        if (extract && m_options.outputFolder && m_operands.size() == 2) {
            throw tcUsageError("the output folder is given twice, by --output-dir and as '" +
                               m_operands[1] + "'");
        }
        if (m_operands.size() > allowed) {
            throw tcUsageError("unexpected argument '" + m_operands[allowed] + "'");
        }
        m_options.archive = m_operands[0];
        if (m_operands.size() == 2) {
            m_options.outputFolder = m_operands[1];
        }
        RefuseStandardStreams();
    }

    void RefuseStandardStreams() const {
        if (m_options.archive == STANDARD_STREAM) {
            throw tcUsageError("the archive cannot be read from standard input: name its file "
                               "('./-' for a file named '-')");
        }
        // An outputFolder that was not given compares unequal to "-". "./-" passes, as the whole
        // text is compared.
        if (m_options.outputFolder == STANDARD_STREAM) {
            throw tcUsageError("the files cannot be written to standard output: name a folder "
                               "('./-' for a folder named '-')");
        }
    }

    int m_argc;
    const char* const* m_argv;
    int m_next = 1;
    tcCliOptions m_options;
    std::vector<std::string> m_operands;
    bool m_bOptionsEnded = false;
    bool m_bActionChosen = false;
    bool m_bHelp = false;
    bool m_bVersion = false;
};

} // namespace

tcCliOptions ParseOptions(int argc, const char* const* argv) {
    return tcParser(argc, argv).Parse();
}
