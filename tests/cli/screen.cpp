/*
 * Plays a program's output onto rows of text, so that a test can compare what a terminal would
 * show. Receive acts on the control characters and hands the rest to Put, which moves the cursor
 * and wraps; Lines then joins the wrapped rows. Drawings works on the bytes alone, without a
 * screen.
 */
#include "tests/cli/screen.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view ERASE_TO_LINE_END = "\x1b[K";

} // namespace

void tcScreen::Receive(std::string_view sent) {
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const char c = sent[i];
        if (c == '\r') {
            m_nColumn = 0;
            m_bAtLastColumn = false;
        } else if (c == '\n') {
            // The column is kept, as "\n" only moves down; Put pads the new row with spaces up to
            // it.
            m_rows.emplace_back();
            m_bAtLastColumn = false;
        } else if (sent.substr(i).starts_with(ERASE_TO_LINE_END)) {
            std::string& text = m_rows.back().text;
            text.resize(std::min(text.size(), m_nColumn));
            i += ERASE_TO_LINE_END.size() - 1;
        } else if (c == '\x1b') {
            ADD_FAILURE() << "an escape sequence other than erasing to the line's end: "
                          << testing::PrintToString(std::string(sent.substr(i)));
        } else {
            Put(c);
        }
    }
}

void tcScreen::Put(char c) {
    if (m_bAtLastColumn) {
        m_rows.push_back({"", true});
        m_nColumn = 0;
        m_bAtLastColumn = false;
    }
    std::string& text = m_rows.back().text;
    if (text.size() <= m_nColumn) {
        text.resize(m_nColumn + 1, ' ');
    }
    text[m_nColumn] = c;
    // At 80 columns the 80th character leaves the cursor at column 79 with the wrap pending, so a
    // "\r" can still return to this row.
    if (m_nColumn + 1 == m_nColumns) {
        m_bAtLastColumn = true;
    } else {
        ++m_nColumn;
    }
}

void tcScreen::Resize(std::size_t columns) {
    m_nColumns = columns;
    for (tcRow& row : m_rows) {
        row.text.resize(std::min(row.text.size(), columns));
    }
    // The width must be at least 1, or columns - 1 wraps round.
    m_nColumn = std::min(m_nColumn, columns - 1);
    m_bAtLastColumn = false;
}

std::vector<std::string> tcScreen::Lines() const {
    std::vector<std::string> lines;
    for (const tcRow& row : m_rows) {
        if (row.continues && !lines.empty()) {
            lines.back() += row.text;
        } else {
            lines.push_back(row.text);
        }
    }
    for (std::string& line : lines) {
        // A line of nothing but blanks becomes empty, since npos + 1 is 0.
        line.erase(line.find_last_not_of(' ') + 1);
    }
    return lines;
}

std::vector<std::string> Drawings(std::string_view sent) {
    std::vector<std::string> drawings;
    for (std::size_t start = sent.find('\r'); start != std::string_view::npos;
         start = sent.find('\r', start + 1)) {
        const std::size_t end = sent.find_first_of("\r\n\x1b", start + 1);
        const std::string_view drawn =
            sent.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        // In "\rabc\r\n" neither abc nor the empty text after the second "\r" counts.
        const bool lineEnd = end != std::string_view::npos &&
                             (sent[end] == '\n' || sent.substr(end).starts_with("\r\n"));
        if (!lineEnd) {
            drawings.emplace_back(drawn);
        }
    }
    return drawings;
}
