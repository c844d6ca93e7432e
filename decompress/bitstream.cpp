#include "decompress/bitstream.h"

void tcBitstream::CountExceeded() {
    ReportDecodeError("tcBitstream Get() count exceeded 31 bits.");
}
