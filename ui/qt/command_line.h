#pragma once

#include <string>
#include <string_view>

// What `kestrune` is asked for on its command line, read in one place.
struct tcCommandLine {
    enum class tcAction { Run, Help, Version, Refused };
    tcAction action = tcAction::Run;
    // For Run: the archive or folder for the archive field, and the folder
    // for the folder field, in the file system's bytes as they came; empty
    // for none.
    std::string archive;
    std::string outputFolder;
    // For Refused: what is wrong, such as "unknown option '--bogus'", with
    // the argument as it came.
    std::string refusal;
};

// Reads argv[1] on: -h and --help, --version, "--" that ends the options,
// and at most two operands, ARCHIVE_OR_FOLDER and OUTPUT_FOLDER. An unknown
// option is refused wherever it stands, Qt's own among them; else help, and
// then the version, is what the line asks for whatever operands it holds,
// and a third operand is refused.
tcCommandLine ReadCommandLine(int argc, const char* const* argv);

// For standard output: --help's text, and --version's line.
std::string_view HelpText();
std::string_view VersionText();
// For standard error, after a refusal's line.
std::string_view UsageText();
