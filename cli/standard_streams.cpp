#include "cli/standard_streams.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

bool PrepareStandardStreams() {
#if defined(_WIN32)
    // What a missing standard handle means to the C runtime's descriptors
    // is the runtime's own business; only the POSIX case is handled.
    return true;
#else
    for (int fd = 0; fd <= 2; ++fd) {
        // open() takes the lowest free descriptor, which is this one.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            return false;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    return true;
#endif
}
