#pragma once

#include <string_view>

// Where a decoder's lines go: "Literal setting: N" for every stream header
// it reads, and the "Error: ..." line before every tcDecodeError. The lines
// are the decoder's own record of what it did; which of them anyone sees is
// the caller's choice.
class tcDecoderLog {
public:
    virtual ~tcDecoderLog() = default;
    // One line, without its line end.
    virtual void Line(std::string_view line) = 0;
};

// Standard output, a line end after each line, as the decoder has always
// written them. Shared by every decoder that is given no other log.
tcDecoderLog& StandardOutputLog();

// Drops every line.
tcDecoderLog& SilentLog();
