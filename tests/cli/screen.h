#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a terminal `columns` wide shows of what a program sent it, as xterm
// does: a character written in the last column leaves the cursor there, and
// the next one goes on at the start of a new row; "\r" returns to the start
// of the row, "\n" moves down a row, "\x1b[K" erases from the cursor to the
// row's end. A resize keeps what fits of each row. The program's text here
// is ASCII, a byte a column.
class tcScreen {
public:
    explicit tcScreen(std::size_t columns) : m_nColumns(columns) {}

    void Receive(std::string_view sent);
    void Resize(std::size_t columns);

    // The lines shown, each with the rows it ran on into joined to it and
    // trailing blanks dropped; the last is the line the cursor is on.
    std::vector<std::string> Lines() const;

private:
    struct tcRow {
        std::string text;
        bool continues = false; // the line of the row above ran on into it
    };

    void Put(char c);

    std::size_t m_nColumns;
    std::vector<tcRow> m_rows{1};
    std::size_t m_nColumn = 0;
    bool m_bAtLastColumn = false; // written there: the next character wraps
};

// The lines that `sent` draws in place: what follows a carriage return up to
// the next carriage return or erase to the line's end, blanks included,
// leaving out the lines that end with a line end, which are not drawn over.
std::vector<std::string> Drawings(std::string_view sent);
