#pragma once

#include <string>
#include <string_view>

#include "decompress/decoder_log.h"

// Collects a decoder's lines, each with the line end that standard output
// would have given it, so that a test reads them as a console would show
// them.
class tcLinesLog : public tcDecoderLog {
public:
    void Line(std::string_view line) override {
        m_text.append(line);
        m_text += '\n';
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};
