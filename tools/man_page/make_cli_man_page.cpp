// make_cli_man_page TEMPLATE PAGE: writes kestrune-cli's man page, TEMPLATE
// with its two marker lines replaced by the rows of cli/option_table.h, so
// that the page and --help never disagree.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/option_table.h"

namespace {

constexpr std::string_view OPTION_MARKER = ".\\\" OPTION ROWS";
constexpr std::string_view EXIT_STATUS_MARKER = ".\\\" EXIT STATUS ROWS";

// Plain text as roff prints it: backslashes and hyphens taken literally.
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// A table row's clause as a sentence of the page, on a text line of its own.
std::string Sentence(std::string_view text) {
    std::string sentence = Roff(text);
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return "\\&" + sentence + ".\n";
}

std::string OptionRows() {
    std::string rows;
    for (const tcOptionRow& row : OPTION_ROWS) {
        const std::string value = row.value.empty() ? "" : "\\fI" + Roff(row.value) + "\\fR";
        rows += ".TP\n";
        if (row.letter != '\0') {
            rows += "\\fB\\-" + std::string(1, row.letter) + "\\fR" +
                    (value.empty() ? "" : " " + value) + ", ";
        }
        rows += "\\fB\\-\\-" + Roff(row.name) + (value.empty() ? "" : "=") + "\\fR" + value + "\n";
        rows += Sentence(row.text);
    }
    return rows;
}

std::string ExitStatusRows() {
    std::string rows;
    for (const tcExitStatusRow& row : EXIT_STATUS_ROWS) {
        rows += ".TP\n.B " + std::to_string(row.status) + "\n" + Sentence(row.text);
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_cli_man_page TEMPLATE PAGE\n";
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_cli_man_page: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream page;
    int markers = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == OPTION_MARKER) {
            page << OptionRows();
            ++markers;
        } else if (line == EXIT_STATUS_MARKER) {
            page << ExitStatusRows();
            ++markers;
        } else {
            page << line << '\n';
        }
    }
    if (markers != 2) {
        std::cerr << "make_cli_man_page: " << argv[1] << " lacks a marker line, '" << OPTION_MARKER
                  << "' or '" << EXIT_STATUS_MARKER << "'\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << page.str();
    out.close();
    if (!out) {
        std::cerr << "make_cli_man_page: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
