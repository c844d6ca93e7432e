#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "text_and_paths/shown_text.h"

// Everything kestrune-cli prints goes through one of two streams: ForPeople()
// on standard error (the progress bar, the per-file lines, the summary,
// warnings and errors) and ForOutput() on standard output (--list, --help,
// --version, and the decoder's lines under --verbose).
//
// Text is UTF-8 throughout. Each stream writes it as UTF-8 to a file or a
// pipe and, on Windows, as UTF-16 to a console, so that names in any script
// show as they are.

class tcConsoleStream {
public:
    explicit tcConsoleStream(std::FILE* file);

    // Whether the stream is a terminal (a console on Windows).
    bool IsTerminal() const { return m_bTerminal; }
    // The terminal's width in columns as it is now, the console window's on
    // Windows; 0 when the stream is no terminal or the terminal does not
    // say (a serial line, a pseudo-terminal that nobody sized).
    std::size_t Columns() const;
    // Whether the terminal erases the rest of a line on "\x1b[K": one that
    // TERM names, other than dumb. Not a Windows console, which takes escape
    // sequences only when a program asks for them.
    bool ErasesLines() const { return m_bErases; }

    // `text`, escaped, and a line end.
    void Line(std::string_view text);
    // The program's own text as it is: the help, the usage, and the bar,
    // which escapes the name in it itself.
    void Raw(std::string_view text);
    // Hands what the C stream holds to the system. Whoever prints to the
    // other stream flushes this one first, so that lines keep their order.
    void Flush();

    // Why the first write or flush failed, as an errno value, or 0. A failed
    // flush drops what it could not write, and with it the reason, so it is
    // kept here when it happens.
    int FirstError() const { return m_nFirstError; }

    // For a stream whose descriptor was closed at start and was filled with
    // the null device: every write fails with EBADF from then on, as it
    // would have, so that output that was asked for is not lost unnoticed.
    void TreatAsClosed() { m_bClosed = true; }

private:
    void Write(std::string_view utf8);
    // Keeps `error` if this is the first failure.
    void Check(bool ok, int error);

    std::FILE* m_pFile;
    bool m_bTerminal;
    bool m_bErases;
    bool m_bClosed = false;
    int m_nFirstError = 0;
};

tcConsoleStream& ForPeople();
tcConsoleStream& ForOutput();

// Flushes and closes standard output, where every write to it ends up.
// Returns "cannot write standard output" with the reason when a write to it
// failed at any time in the run, "" if none did.
std::string CloseStandardOutput();
