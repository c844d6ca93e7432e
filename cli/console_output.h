#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "archive/shown_text.h"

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

    // `text`, escaped, and a line end.
    void Line(std::string_view text);
    // Back to the start of the line, then `text`, escaped: for the bar.
    void Redraw(std::string_view text);
    // The program's own text as it is: the help, the usage, blanks.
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
    bool m_bClosed = false;
    int m_nFirstError = 0;
};

tcConsoleStream& ForPeople();
tcConsoleStream& ForOutput();

// Flushes and closes standard output, where every write to it ends up.
// Returns "cannot write standard output" with the reason when a write to it
// failed at any time in the run, "" if none did.
std::string CloseStandardOutput();
