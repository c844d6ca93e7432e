#include "cli/standard_streams.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include "cli/console_output.h"
#include "output/interrupt_cleanup.h"

bool PrepareStandardStreams() {
#if !defined(_WIN32)
    // What a missing standard handle means to the C runtime's descriptors
    // on Windows is the runtime's own business; only the POSIX case is
    // handled.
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
#endif
    RemoveFilesOnInterrupt();
    return true;
}
