#include "tests/cli/subprocess.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "tests/support/files.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

// One argument for the system's command interpreter, taken literally.
std::string Quoted(const std::string& arg) {
#if defined(_WIN32)
    constexpr char QUOTE = '"';
    constexpr const char* ESCAPED = "\\\"";
#else
    constexpr char QUOTE = '\'';
    constexpr const char* ESCAPED = "'\\''";
#endif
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

std::string Text(const tcBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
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
#if defined(_WIN32)
    // cmd /c strips one pair of quotes around the whole line.
    command = "\"" + command + "\"";
#endif
    WriteFile(inPath, {});
    const int raw = std::system(command.c_str());
    tcRunResult result;
#if defined(_WIN32)
    result.status = raw;
#else
    if (raw == -1 || !WIFEXITED(raw)) {
        throw std::runtime_error("cannot run " + command);
    }
    result.status = WEXITSTATUS(raw);
#endif
    result.out = Text(ReadFile(outPath));
    result.err = Text(ReadFile(errPath));
    return result;
}
