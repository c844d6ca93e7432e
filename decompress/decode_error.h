#pragma once

#include <stdexcept>

#include "decompress/decoder_log.h"

// A chunk stream that cannot be decoded: a bad stream header, or a bit count
// the reader cannot serve. The decoder has already written its "Error: "
// line to its log when this is thrown; what() holds that line's message
// without the prefix.
class tcDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes "Error: <message>" to `log`, as the decoder always has, then throws
// tcDecodeError so that the front end decides how to end.
[[noreturn]] void ReportDecodeError(tcDecoderLog& log, const char* message);
