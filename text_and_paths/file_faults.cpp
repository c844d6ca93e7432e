/*
 * Keeps one process-wide fault hook, empty until set, and turns its nonzero answer into errno and
 * a true result.
 */
#include "text_and_paths/file_faults.h"

#include <cerrno>

tcFileFaults& FileFaults() {
    static tcFileFaults faults;
    return faults;
}

bool FaultInjected(tcFileOperation operation, std::string_view path) {
    const tcFileFaults& faults = FileFaults();
    if (!faults) {
        return false;
    }
    const int error = faults(operation, path);
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}
