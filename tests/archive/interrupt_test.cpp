// A run ended by a signal, at any moment, leaves only whole files: each
// output name holds either what it held before or the whole entry, and no
// pending file of the run's remains under a name of its own.
#include "output/interrupt_cleanup.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include "archive/extract_command.h"
#include "output/output_folder.h"
#include "tests/support/archive_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

// What the child tells the parent through its pipe.
constexpr char STARTED = 's';
constexpr char EXTRACTED = 'e';
constexpr char NOT_EXTRACTED = 'n';

// The child: a host as the programs start one, which extracts and then
// waits to be ended. Never returns into the test.
[[noreturn]] void RunChild(const std::string& archive, const std::string& out, int report) {
    // A dying child writes no core file, whatever the machine's settings.
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // As started from a terminal: a test runner in the background may have
    // had SIGINT and SIGQUIT ignored, which the handlers would leave so.
    for (const int signal : TERMINATING_SIGNALS) {
        ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Pending files with names of their own: those an interrupt must remove.
    OutputSeams().noNamelessFiles = true;
    RemoveFilesOnInterrupt();
    ssize_t ignored = ::write(report, &STARTED, 1);
    tcRecordingHost host(archive, out);
    const bool extracted = static_cast<bool>(OnExtract(host, tcThreads::Two));
    ignored = ::write(report, extracted ? &EXTRACTED : &NOT_EXTRACTED, 1);
    (void)ignored;
    for (;;) {
        ::pause();
    }
}

class Interrupt : public testing::Test {
protected:
    void SetUp() override {
        dir.Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)});
    }
    // The folder as a run finds it: an earlier DAGGER.SND.
    void FreshOutput() const {
        dir.ClearOutput();
        WriteFile(dir / "out/DAGGER.SND", OLD);
    }

    // A child started and running; its pipe tells what it has done.
    struct tcChild {
        pid_t pid;
        int report;
    };
    tcChild Start() const {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << std::strerror(errno);
            return {-1, -1};
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(archive, dir.Output(), fds[1]);
        }
        ::close(fds[1]);
        char told = 0;
        EXPECT_EQ(::read(fds[0], &told, 1), 1);
        EXPECT_EQ(told, STARTED);
        return {pid, fds[0]};
    }
    // Waits up to `delay` for the child to say it is done; what it said.
    static char AwaitDone(const tcChild& child, std::chrono::microseconds delay) {
        fd_set done;
        FD_ZERO(&done);
        FD_SET(child.report, &done);
        struct timeval wait = {static_cast<time_t>(delay.count() / 1000000),
                               static_cast<suseconds_t>(delay.count() % 1000000)};
        char told = 0;
        if (::select(child.report + 1, &done, nullptr, nullptr, &wait) == 1 &&
            ::read(child.report, &told, 1) != 1) {
            told = 0;
        }
        return told;
    }
    // Ends the child with `signal`; whether it died of it.
    static bool EndWith(const tcChild& child, int signal) {
        ::kill(child.pid, signal);
        int status = 0;
        const bool waited = ::waitpid(child.pid, &status, 0) == child.pid;
        ::close(child.report);
        return waited && WIFSIGNALED(status) && WTERMSIG(status) == signal;
    }

    // Every name, with what it holds: whole, as before, or anything else.
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        for (const fs::directory_entry& file : fs::directory_iterator(dir.Output())) {
            const std::string name = file.path().filename().string();
            const tcBytes bytes = ReadFile(file.path());
            const bool whole = (name == "ARCH3D.BSA" && bytes == arch) ||
                               (name == "DAGGER.SND" && (bytes == snd || bytes == OLD));
            left.push_back(name + (whole ? "" : " (" + std::to_string(bytes.size()) + " bytes)"));
        }
        std::sort(left.begin(), left.end());
        return left;
    }

    const tcBytes OLD = {'o', 'l', 'd'};
    tcArchiveFolder dir;
    const std::string archive = dir.ArchivePath();
    const tcBytes arch = PatternBytes(3 * 0x100000, 95);
    const tcBytes snd = PatternBytes(2 * 0x100000 + 500, 96);
};

TEST_F(Interrupt, EverySignalLeavesOnlyWholeFiles) {
    // The run's length, to spread the signals over it.
    FreshOutput();
    const tcChild whole = Start();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(AwaitDone(whole, std::chrono::seconds(60)), EXTRACTED);
    const auto length = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(EndWith(whole, SIGTERM));
    EXPECT_EQ(Left(), (std::vector<std::string>{"ARCH3D.BSA", "DAGGER.SND"}));
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);

    std::mt19937 random(97);
    std::uniform_int_distribution<std::int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(length).count());
    for (const int signal : TERMINATING_SIGNALS) {
        for (int run = 0; run < 5; ++run) {
            const std::chrono::microseconds delay(moment(random));
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " +
                         std::to_string(delay.count()) + " us");
            FreshOutput();
            const tcChild child = Start();
            AwaitDone(child, delay);
            EXPECT_TRUE(EndWith(child, signal));
            const std::vector<std::string> left = Left();
            for (const std::string& name : left) {
                EXPECT_TRUE(name == "ARCH3D.BSA" || name == "DAGGER.SND") << name;
            }
            EXPECT_NE(std::find(left.begin(), left.end(), "DAGGER.SND"), left.end());
        }
    }
}

// Over the file size limit (ulimit -f) a write fails, and the run says so,
// instead of dying of SIGXFSZ with its pending file left behind.
TEST_F(Interrupt, FileSizeLimitIsAFailedWrite) {
    FreshOutput();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const struct rlimit limit = {0x100000, 0x100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        OutputSeams().noNamelessFiles = true;
        RemoveFilesOnInterrupt();
        tcRecordingHost host(archive, dir.Output());
        const tcExtractResult result = OnExtract(host, tcThreads::One);
        const bool told = result.status == tcExtractStatus::Failed &&
                          result.cause.find(std::strerror(EFBIG)) != std::string::npos;
        ::_exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "a cause without EFBIG");
    EXPECT_EQ(Left(), std::vector<std::string>{"DAGGER.SND"});
}

} // namespace
