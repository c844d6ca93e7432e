/*
 * Keeps two stateless logs behind the interface, each a function-local static built on first call,
 * so callers share one instance and never own it.
 */
#include "decompress/decoder_log.h"

#include <cstdio>

namespace {

class tcStandardOutputLog : public tcDecoderLog {
public:
    void Line(std::string_view line) override {
        // Written by size, since a string_view need not end in a null.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
};

class tcSilentLog : public tcDecoderLog {
public:
    void Line(std::string_view) override {}
};

} // namespace

tcDecoderLog& StandardOutputLog() {
    static tcStandardOutputLog log;
    return log;
}

tcDecoderLog& SilentLog() {
    static tcSilentLog log;
    return log;
}
