#pragma once

#if !defined(_WIN32)
#include <signal.h>

// The signals that end a program and can be caught.
inline constexpr int TERMINATING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                              SIGALRM, SIGUSR1, SIGUSR2};
#endif

// Makes an interrupt leave no file half-written: each host calls this once,
// before anything is extracted.
//
// On POSIX systems a signal that would end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2) first removes the files in
// progress, then ends it as it would have, by that signal; one that was
// ignored at start, as under nohup, stays ignored. SIGXFSZ is ignored, so
// that a file over the file size limit (ulimit -f) is a write that fails
// with EFBIG, which the host reports, not a death without a word.
//
// On Windows, Ctrl+C, Ctrl+Break and closing the console window remove them
// before the system's own handling ends the program.
void RemoveFilesOnInterrupt();
