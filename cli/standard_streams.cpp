#include "cli/standard_streams.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include "archive/output_file.h"
#include "cli/console_output.h"

namespace {

#if !defined(_WIN32)
// An interrupted run leaves no .part file: the archive still holds its
// bytes. The signal then ends the process as it would have.
void RemovePartFilesAndEnd(int signal) {
    RemovePartFilesInProgress();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

} // namespace

bool PrepareStandardStreams() {
#if defined(_WIN32)
    // What a missing standard handle means to the C runtime's descriptors
    // is the runtime's own business; only the POSIX case is handled.
    return true;
#else
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() takes the lowest free descriptor, which is this one.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            return false;
        }
        if (fd == STDOUT_FILENO) {
            ForOutput().TreatAsClosed();
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, RemovePartFilesAndEnd);
    }
    return true;
#endif
}
