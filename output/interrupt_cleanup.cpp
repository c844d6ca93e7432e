#include "output/interrupt_cleanup.h"

#include "output/output_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

#if defined(_WIN32)
// Runs on a thread of its own, while the program goes on; FALSE hands the
// event on to the system's handler, which ends the process.
BOOL WINAPI RemoveFilesAndEnd(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: RemoveFilesInProgress(); break;
    default: break;
    }
    return FALSE;
}
#else
// The signal stays blocked while this runs, so the one raised again is
// delivered, with its default action, as the handler returns; the others
// wait too, in this thread. The removal is only unlink() calls, safe here.
void RemoveFilesAndEnd(int signal) {
    RemoveFilesInProgress();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}
#endif

} // namespace

void RemoveFilesOnInterrupt() {
#if defined(_WIN32)
    SetConsoleCtrlHandler(RemoveFilesAndEnd, TRUE);
#else
    struct sigaction handler = {};
    handler.sa_handler = RemoveFilesAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int signal : TERMINATING_SIGNALS) {
        sigaddset(&handler.sa_mask, signal);
    }
    for (const int signal : TERMINATING_SIGNALS) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal, &handler, nullptr);
        }
    }
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGXFSZ, &ignored, nullptr);
#endif
}
