#include "archive/output_file.h"

#include <cerrno>
#include <cstring>

tcOutputFile::tcOutputFile(std::string path)
    : m_path(std::move(path)), m_file(std::fopen(m_path.c_str(), "wb")) {
    if (!m_file) {
        Fail("create");
    }
}

void tcOutputFile::Write(const std::uint8_t* bytes, std::size_t size) {
    if (size != 0 && std::fwrite(bytes, 1, size, m_file.get()) != size) {
        Fail("write");
    }
}

void tcOutputFile::Close() {
    const bool flushed = std::fflush(m_file.get()) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(m_file.release()) == 0;
    if (!flushed) {
        errno = flushErrno;
    }
    if (!flushed || !closed) {
        Fail("write");
    }
}

void tcOutputFile::Fail(const char* doing) const {
    throw tcOutputError(std::string("cannot ") + doing + " '" + m_path +
                        "': " + std::strerror(errno));
}
