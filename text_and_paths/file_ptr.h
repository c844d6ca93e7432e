#pragma once

#include <cstdio>
#include <memory>

// A C stream that is closed with its owner. Where the close's result
// matters (a file being written), the owner closes it itself first.
struct tcFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using tcFilePtr = std::unique_ptr<std::FILE, tcFileCloser>;
