#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decompress/decoder_log.h"

struct tcExtractPaths {
    std::string sourcePath;   // the archive
    std::string outputFolder; // receives the two files
};

// What extraction needs of whoever runs it: a dialog, a console, a test.
// Every operation has done its work when it returns.
class IExtractHost {
public:
    virtual ~IExtractHost() = default;

    virtual tcExtractPaths FetchPaths() = 0;
    // The file being written; an empty name clears the display.
    virtual void ShowFileName(std::string_view name) = 0;
    virtual void SetProgressRange(std::int32_t total) = 0;
    // The bytes written so far, exact: the last chunk may take them past
    // the range, and past what 32 bits hold.
    virtual void SetProgressPos(std::int64_t pos) = 0;
    virtual void EnableClose(bool on) = 0;
    // Returns once the user has seen the message. `details` says why, for
    // a host that can show more than the message: empty when the message
    // says it all.
    virtual void ShowWarning(std::string_view text, std::string_view caption,
                             std::string_view details) = 0;

    // Where the decoders write their lines; standard output unless the host
    // wants them elsewhere or not at all.
    virtual tcDecoderLog& DecoderLog() { return StandardOutputLog(); }
};
