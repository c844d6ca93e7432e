#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr std::string_view PROGRAM_NAME = "kestrune-cli";
inline constexpr std::string_view VERSION_TEXT = "Kestrune " KESTRUNE_VERSION;

enum class tcCliAction {
    Extract, // the default: both entries into the output folder
    List,
    Test,
    Help,
    Version,
};

struct tcCliOptions {
    tcCliAction action = tcCliAction::Extract;
    bool quiet = false;
    bool verbose = false; // the decoder's lines to standard output
    std::string archive;  // the archive, or a folder to search for it
    // Only for Extract; when not given, the archive's own folder.
    std::optional<std::string> outputFolder;
};

// A command line that names no valid action; what() says what is wrong.
class tcUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the whole command line: short options may be grouped (-qt), an
// option's value may follow it in the same argument (-dDIR, --output-dir=DIR)
// or in the next, "--" ends the options, and the arguments are taken byte
// for byte. The options are those of cli/option_table.h. "-" names no file
// here, neither standard input nor standard output, and is refused, as is an
// empty --output-dir.
tcCliOptions ParseOptions(int argc, const char* const* argv);
