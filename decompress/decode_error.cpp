#include "decompress/decode_error.h"

#include <cstdio>

void ReportDecodeError(const char* message) {
    std::printf("Error: %s\n", message);
    throw tcDecodeError(message);
}
