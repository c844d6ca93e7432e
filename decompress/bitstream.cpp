/*
 * Holds the bit reader's error report and its buffered reading ahead.
 */
#include "decompress/bitstream.h"

#include <cstring>

void tcBitstream::CountExceeded() const {
    ReportDecodeError(*m_pLog, "tcBitstream Get() count exceeded 31 bits.");
}

std::size_t tcBitstream::FillReadAhead(const std::uint8_t* from, std::size_t held) {
    std::memmove(m_readAhead, from, held);
    return held + std::fread(m_readAhead + held, 1, READ_AHEAD_BYTES - held, m_pFile);
}

void tcBitstream::PutBack(std::size_t unread) {
    // A seek by 0 still matters at the end: success clears the end-of-file mark.
    if (unread != 0 || std::feof(m_pFile)) {
        std::fseek(m_pFile, -static_cast<long>(unread), SEEK_CUR);
    }
}
