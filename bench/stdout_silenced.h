#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// Every decoder construction prints its "Literal setting" line; while one of
// these lives, standard output goes to /dev/null.
class tcStdoutSilenced {
public:
    tcStdoutSilenced() : m_saved(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~tcStdoutSilenced() {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    tcStdoutSilenced(const tcStdoutSilenced&) = delete;
    tcStdoutSilenced& operator=(const tcStdoutSilenced&) = delete;

private:
    int m_saved;
};
