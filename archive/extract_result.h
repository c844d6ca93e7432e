#pragma once

#include <string>

enum class tcExtractStatus {
    Extracted,
    MissingPaths, // the Extract command was not given both paths
    Failed,       // a file could not be opened, read or written
    Damaged,      // a chunk stream could not be decoded
};

// The outcome of extracting an entry or of the whole Extract command. The
// dialog only tells success from failure; a console uses the status for its
// exit code and the cause, which names the file and why, for its message.
struct tcExtractResult {
    tcExtractStatus status = tcExtractStatus::Extracted;
    std::string cause;

    explicit operator bool() const { return status == tcExtractStatus::Extracted; }
};

// The status in one word, as the page's script and test reports name it:
// "extracted", "missing-paths", "failed" or "damaged".
const char* StatusName(tcExtractStatus status);
