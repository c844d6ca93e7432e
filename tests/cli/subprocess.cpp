/*
 * Runs a program for the tests and hands back how it ended and what it printed. RunProgram sends
 * the output to files in the scratch folder and reads them after the program has ended. Outside
 * Windows, StartProgram returns while the child still runs, and its id goes to WaitForProgram;
 * RunOnTerminal reads a pseudo-terminal until the other side closes, then waits the same way. A
 * tcScopedVariable changes the environment that programs started during its life inherit.
 */
#include "tests/cli/subprocess.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "tests/support/files.h"

#if defined(_WIN32)
#include <windows.h>

#include "text_and_paths/wide_text.h"
#else
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

namespace {

std::string Text(const tcBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

#if defined(_WIN32)

namespace {

// One argument as the C runtime's parser takes it back: in quotes, with the
// backslashes before a quote, or before the closing one, doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of backslashes is held back until the next character is known: one before a quote
        // comes out as three, two that stand for it and one that escapes the quote, while one
        // before a letter stays one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// The security attributes make the handle inheritable, so that the child can use it as a standard
// stream. The caller closes it.
HANDLE Inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path.string());
    }
    return file;
}

} // namespace

// No command interpreter in between: it would read the line in its own
// code page.
tcRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt";
    const auto errPath = scratch / "stderr.txt";
    std::wstring command = Quoted(WideFromUtf8(program));
    for (const std::string& arg : args) {
        command += L" " + Quoted(WideFromUtf8(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer; TRUE lets the
    // child inherit the three handles.
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        CloseHandle(handle);
    }
    if (!started) {
        throw std::runtime_error("cannot run " + program);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    tcRunResult result;
    result.status = static_cast<int>(status);
    result.out = Text(ReadFile(outPath));
    result.err = Text(ReadFile(errPath));
    return result;
}

#else

namespace {

// One argument for the shell, taken literally.
std::string Quoted(const std::string& arg) {
    constexpr char QUOTE = '\'';
    // Single quotes know no escape in the shell, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    constexpr const char* ESCAPED = "'\\''";
    std::string quoted(1, QUOTE);
    for (const char c : arg) {
        if (c == QUOTE) {
            quoted.append(ESCAPED);
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back(QUOTE);
    return quoted;
}

// The argv of execv and posix_spawn, which point into `program` and `args`.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

tcRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt";
    const auto errPath = scratch / "stderr.txt";
    const auto inPath = scratch / "stdin.txt";
    std::string command = Quoted(program);
    auto add = [&command](std::string_view prefix, const std::string& arg) {
        command.append(prefix).append(Quoted(arg));
    };
    for (const std::string& arg : args) {
        add(" ", arg);
    }
    add(" <", inPath.string());
    add(" >", outPath.string());
    add(" 2>", errPath.string());
    // The shell cannot redirect from a file that does not exist; an empty one gives the program
    // the end of input at once.
    WriteFile(inPath, {});
    const int raw = std::system(command.c_str());
    tcRunResult result;
    // Throws when no child could be made or a signal ended it; a program the shell cannot find
    // comes back as status 127.
    if (raw == -1 || !WIFEXITED(raw)) {
        throw std::runtime_error("cannot run " + command);
    }
    result.status = WEXITSTATUS(raw);
    result.out = Text(ReadFile(outPath));
    result.err = Text(ReadFile(errPath));
    return result;
}

// Between fork and exec the child calls only what is safe in a child of a
// process that may have threads.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const tcStandardStreams& streams, std::optional<rlim_t> fileSizeLimit) {
    // Built before the fork: allocating in the child could wait for ever on a lock another thread
    // held at that moment.
    std::vector<char*> argv = ArgumentVector(program, args);
    const int fds[] = {streams.in, streams.out, streams.err};
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot run " + program + ": " + std::strerror(errno));
    }
    // A failed execv shows up as exit status 127. _exit skips the exit handlers and the stdio
    // buffers copied from the parent, which would otherwise be flushed twice.
    if (child == 0) {
        // dup2 makes a copy that stays open across exec, but onto the same number it does nothing,
        // so there the close-on-exec flag is cleared instead.
        for (int target = 0; target < 3; ++target) {
            if (fds[target] == tcStandardStreams::CLOSED) {
                ::close(target);
            } else if (fds[target] == target) {
                ::fcntl(target, F_SETFD, 0);
            } else {
                ::dup2(fds[target], target);
            }
        }
        // An ignored signal stays ignored across exec.
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        for (int signal = 1; signal < NSIG; ++signal) {
            ::sigaction(signal, &byDefault, nullptr);
        }
        // The signal mask also survives exec: a signal blocked in the test would stay pending in
        // the program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A signal that dumps core, SIGQUIT or SIGXFSZ, leaves no file.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // A write past the limit raises SIGXFSZ, which ends a program that leaves it at its
        // default; one that ignores it gets EFBIG from the write.
        if (fileSizeLimit) {
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

int WaitForProgram(pid_t child) {
    int raw = 0;
    if (::waitpid(child, &raw, 0) != child) {
        throw std::runtime_error("cannot wait for the program");
    }
    // A signal is reported as shells do: SIGTERM, 15, gives 143. Without WUNTRACED, waitpid
    // returns only for a child that has ended.
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
}

// Standard output and standard error share the terminal, so both arrive in out, and err stays
// empty.
tcRunResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          unsigned short columns) {
    std::vector<char*> argv = ArgumentVector(program, args);
    int terminal = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) {
        throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") +
                                 std::strerror(errno));
    }
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    tcRunResult result;
    char buffer[4096];
    // Read to the end before waiting: a program that fills the terminal's buffer blocks until
    // someone reads, and would never exit.
    for (;;) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got > 0) {
            result.out.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break; // EIO: the program's side of the terminal is closed
        }
    }
    ::close(terminal);
    result.status = WaitForProgram(child);
    return result;
}

tcScopedVariable::tcScopedVariable(const char* name, const char* value) : m_strName(name) {
    // Copied before the change below, which may invalidate the pointer from getenv. An unset
    // variable leaves m_was empty, unlike one set to "".
    if (const char* was = std::getenv(name)) {
        m_was = was;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

// Puts back the earlier value, or unsets a variable that did not exist. Two objects for one name
// must end in reverse order.
tcScopedVariable::~tcScopedVariable() {
    if (m_was) {
        ::setenv(m_strName.c_str(), m_was->c_str(), 1);
    } else {
        ::unsetenv(m_strName.c_str());
    }
}

#endif
