// The README's copy of the console's options and exit statuses, held to
// cli/option_table.h, from which --help and the man page are made.
#include <gtest/gtest.h>

#include <string>

#include "cli/option_table.h"
#include "tests/support/files.h"

namespace {

std::string Code(const std::string& text) {
    return "`" + text + "`";
}

// "`-d DIR`, `--output-dir=DIR`", "`--version`".
std::string Spellings(const tcOptionRow& row) {
    // An empty value marks an option that takes no argument, so neither spelling gets a suffix.
    const std::string value(row.value);
    std::string cell;
    if (row.letter != '\0') {
        // The braces make a two-character string; parentheses would select the count-and-character
        // constructor and repeat the letter.
        cell += Code(std::string{'-', row.letter} + (value.empty() ? "" : " " + value)) + ", ";
    }
    return cell + Code("--" + std::string(row.name) + (value.empty() ? "" : "=" + value));
}

std::string OptionTable() {
    std::string table = "| Option | What it does |\n|---|---|\n";
    // Rows keep the order of OPTION_ROWS, so reordering them there means reordering the README
    // too.
    for (const tcOptionRow& row : OPTION_ROWS) {
        table += "| " + Spellings(row) + " | " + std::string(row.text) + " |\n";
    }
    return table;
}

std::string ExitStatusTable() {
    std::string table = "| Exit status | Meaning |\n|---|---|\n";
    for (const tcExitStatusRow& row : EXIT_STATUS_ROWS) {
        table += "| " + std::to_string(row.status) + " | " + std::string(row.text) + " |\n";
    }
    return table;
}

TEST(Readme, HoldsTheConsolesTables) {
    const tcBytes bytes = ReadFile(KESTRUNE_SOURCE_DIR "/README.md");
    const std::string readme(bytes.begin(), bytes.end());
    for (const std::string& table : {OptionTable(), ExitStatusTable()}) {
        // The table already ends in a newline, so the added one demands a blank line after it, as
        // the leading pair does before it. A surplus row at the README's end of the table
        // therefore fails too.
        EXPECT_NE(readme.find("\n\n" + table + "\n"), std::string::npos)
            << "README.md should hold, whole and as it is:\n"
            << table;
    }
}

} // namespace
