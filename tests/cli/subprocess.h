#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct tcRunResult {
    int status = -1;
    std::string out; // standard output, byte for byte
    std::string err; // standard error, byte for byte
};

// Runs `program` with `args`, each passed byte for byte (UTF-8, as UTF-16
// on Windows), with both output streams sent to files in `scratch` (neither
// is a terminal), and returns its exit status and what it printed.
tcRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch);

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/types.h>

#include <optional>

// Descriptors for a child's standard input, output and error; CLOSED leaves
// one closed.
struct tcStandardStreams {
    static constexpr int CLOSED = -1;
    int in = CLOSED;
    int out = CLOSED;
    int err = CLOSED;
};

// Starts `program` with exactly those standard streams, nothing else open,
// with every signal at its default action and none blocked, whatever the
// test's own settings are, and no core dump. With `fileSizeLimit`, no file it writes may
// grow past that many bytes (RLIMIT_FSIZE, what ulimit -f sets).
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const tcStandardStreams& streams,
                   std::optional<rlim_t> fileSizeLimit = std::nullopt);
// Waits for it: its exit status, or 128 + the signal that ended it.
int WaitForProgram(pid_t child);

// Runs `program` on a pseudo-terminal of its own, `columns` wide, as a user
// at a terminal runs it: standard input, output and error all on the
// terminal. Returns its exit status and, in `out`, every byte the terminal
// was sent, with the terminal's own "\r\n" for each line end.
tcRunResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          unsigned short columns = 80);

// An environment variable set to `value`, or unset for nullptr, for the
// test and the programs it starts while this lives; then as it was.
class tcScopedVariable {
public:
    tcScopedVariable(const char* name, const char* value);
    ~tcScopedVariable();
    tcScopedVariable(const tcScopedVariable&) = delete;
    tcScopedVariable& operator=(const tcScopedVariable&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_was;
};
#endif
