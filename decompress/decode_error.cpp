/*
 * Logs the prefixed line first, so it is written before any handler sees the exception.
 */
#include "decompress/decode_error.h"

#include <string>

void ReportDecodeError(tcDecoderLog& log, const char* message) {
    log.Line(std::string("Error: ") + message);
    throw tcDecodeError(message);
}
