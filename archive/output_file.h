#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "archive/archive_reader.h"

// An output file that cannot be created or written; what() names it and
// gives the system's reason.
class tcOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output file opened with "wb": created or truncated, never removed.
// Every write, and the final flush and close, is checked, so a full disk is
// an error rather than a short file reported as extracted.
class tcOutputFile {
public:
    explicit tcOutputFile(std::string path);

    void Write(const std::uint8_t* bytes, std::size_t size);
    // Flushes and closes; throws if either fails. Without it the destructor
    // still closes the file, keeping what was written.
    void Close();

    const std::string& Path() const { return m_path; }

private:
    [[noreturn]] void Fail(const char* doing) const;

    std::string m_path;
    tcFilePtr m_file;
};
