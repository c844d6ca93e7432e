#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct tcRunResult {
    int status = -1;
    std::string out; // standard output, byte for byte
    std::string err; // standard error, byte for byte
};

// Runs `program` with `args`, each passed byte for byte, with both output
// streams sent to files in `scratch` (neither is a terminal), and returns
// its exit status and what it printed.
tcRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch);
