#include "decompress/bitstream.h"

void tcBitstream::CountExceeded() const {
    ReportDecodeError(*m_pLog, "tcBitstream Get() count exceeded 31 bits.");
}
