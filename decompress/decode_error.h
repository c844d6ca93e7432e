#pragma once

#include <stdexcept>

// A chunk stream that cannot be decoded: a bad stream header, or a bit count
// the reader cannot serve. The decoder has already printed its "Error: " line
// to standard output when this is thrown; what() holds that line's message
// without the prefix and the newline.
class tcDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prints "Error: <message>\n" to standard output, as the decoder always has,
// then throws tcDecodeError so that the front end decides how to end.
[[noreturn]] void ReportDecodeError(const char* message);
