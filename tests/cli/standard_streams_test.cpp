// kestrune-cli with standard streams that are closed, broken or full, and
// interrupted: the files are never spoilt, and a failed standard output is
// reported once they are complete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "tests/cli/subprocess.h"
#include "tests/support/files.h"
#include "tests/support/sha256.h"
#include "tools/implode/archive_builder.h"
#include "tools/implode/compressor.h"

namespace fs = std::filesystem;

namespace {

const std::string SAMPLE = std::string(KESTRUNE_SAMPLES) + "/PACKED.DAT";
const std::string ARCH_DIGEST = "75cbcf9076f9a086c28054290ce38d11f811ba7a2fd55f3afd84594679a38770";
const std::string SND_DIGEST = "486680cca8c5a41206c4600710c04f54e13e1dd5d60475de223c90095cff6900";

// A descriptor that closes itself.
class tcFd {
public:
    explicit tcFd(int fd = -1) : m_fd(fd) {}
    ~tcFd() { Close(); }
    tcFd(tcFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    tcFd& operator=(tcFd&& other) noexcept {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    int m_fd;
};

tcFd OpenFile(const fs::path& path, int flags) {
    tcFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    return fd;
}

std::string Text(const fs::path& path) {
    const tcBytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class StandardStreams : public testing::Test {
protected:
    fs::path Out() const { return dir.Path() / "out"; }
    fs::path ErrFile() const { return dir.Path() / "stderr.txt"; }

    void ExpectTheSampleExtracted() const {
        EXPECT_EQ(Sha256Hex(ReadFile(Out() / "ARCH3D.BSA")), ARCH_DIGEST);
        EXPECT_EQ(Sha256Hex(ReadFile(Out() / "DAGGER.SND")), SND_DIGEST);
    }

    tcTempDir dir;
};

// A closed descriptor would be taken by the first output file, and the
// decoder's lines would land in it.
TEST_F(StandardStreams, ClosedOnesAreOpenedOnTheNullDevice) {
    const struct {
        const char* name;
        bool in, out, err;
    } cases[] = {
        {"InputAndOutput", false, false, true},
        {"Output", true, false, true},
        {"AllThree", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out());
        const tcFd in = OpenFile("/dev/null", O_RDONLY);
        const tcFd out = OpenFile(dir.Path() / "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
        const tcFd err = OpenFile(ErrFile(), O_WRONLY | O_CREAT | O_TRUNC);
        tcStandardStreams streams;
        streams.in = c.in ? in.Get() : tcStandardStreams::CLOSED;
        streams.out = c.out ? out.Get() : tcStandardStreams::CLOSED;
        streams.err = c.err ? err.Get() : tcStandardStreams::CLOSED;
        EXPECT_EQ(WaitForProgram(StartProgram(KESTRUNE_CLI, {SAMPLE, Out().string()}, streams)), 0);
        ExpectTheSampleExtracted();
        if (c.err) {
            EXPECT_NE(Text(ErrFile()).find("Extracted ARCH3D.BSA and DAGGER.SND"),
                      std::string::npos);
        }
    }
}

// A standard output that fails, closed at start, a reader gone or a full
// disk, is found out and reported after the files are complete, with exit
// status 1; a run that failed already keeps its own status. Extraction
// writes to it only the decoder's lines under --verbose, and without them
// succeeds whatever standard output is.
TEST_F(StandardStreams, AFailedStandardOutputIsReportedLast) {
    const std::string damaged = (dir.Path() / "damaged.dat").string();
    WriteFile(damaged, BuildArchive({{"ARCH3D.BSA", 10, Chunk({0x00, 0x0C})}}));
    enum class tcFailure { Closed, BrokenPipe, Full };
    const struct {
        const char* name;
        tcFailure failure;
        int error;
    } failures[] = {
        {"closed", tcFailure::Closed, EBADF},
        {"broken pipe", tcFailure::BrokenPipe, EPIPE},
        {"/dev/full", tcFailure::Full, ENOSPC},
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        bool extracts;
    } cases[] = {
        {"Extract", {"-v", SAMPLE, Out().string()}, 1, true},
        {"ExtractWithoutVerbose", {SAMPLE, Out().string()}, 0, true},
        {"List", {"-l", SAMPLE}, 1, false},
        {"Test", {"-vt", SAMPLE}, 1, false},
        {"Help", {"--help"}, 1, false},
        {"Version", {"--version"}, 1, false},
        {"DamagedKeepsTwo", {"-v", damaged, Out().string()}, 2, false},
    };
    for (const auto& f : failures) {
        if (f.failure == tcFailure::Full && !fs::exists("/dev/full")) {
            continue;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            fs::remove_all(Out());
            tcFd out;
            if (f.failure == tcFailure::Full) {
                out = OpenFile("/dev/full", O_WRONLY);
            } else if (f.failure == tcFailure::BrokenPipe) {
                int ends[2];
                ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
                ::close(ends[0]); // the reader is gone before anything is written
                out = tcFd(ends[1]);
            }
            const tcFd err = OpenFile(ErrFile(), O_WRONLY | O_CREAT | O_TRUNC);
            tcStandardStreams streams;
            streams.out = f.failure == tcFailure::Closed ? tcStandardStreams::CLOSED : out.Get();
            streams.err = err.Get();
            EXPECT_EQ(WaitForProgram(StartProgram(KESTRUNE_CLI, c.args, streams)), c.status);
            const std::string line = std::string("kestrune-cli: cannot write standard output: ") +
                                     std::strerror(f.error) + "\n";
            const std::string printed = Text(ErrFile());
            if (c.status == 0) {
                EXPECT_EQ(printed.find("standard output"), std::string::npos) << printed;
            } else {
                ASSERT_GE(printed.size(), line.size()) << printed;
                EXPECT_EQ(printed.substr(printed.size() - line.size()), line);
            }
            if (c.extracts) {
                ExpectTheSampleExtracted();
                EXPECT_NE(printed.find("Extracted ARCH3D.BSA and DAGGER.SND"), std::string::npos);
            }
        }
    }
}

// Interrupted while the entry is being written, the run leaves the file
// under the final name as it was, and removes the .part file.
// The decoder's lines, under --verbose, fill a pipe that is never read, so
// the run stops inside the entry whatever the machine's speed.
TEST_F(StandardStreams, AnInterruptKeepsTheOldFile) {
    constexpr int CHUNKS = 20000; // far more "Literal setting" lines than a pipe holds
    const tcBytes oneByte = Chunk(ImplodeStream(reinterpret_cast<const std::uint8_t*>("A"), 1, 4));
    tcBytes data;
    for (int i = 0; i < CHUNKS; ++i) {
        data.insert(data.end(), oneByte.begin(), oneByte.end());
    }
    const fs::path archive = dir.Path() / "PACKED.DAT";
    WriteFile(archive, BuildArchive({{"ARCH3D.BSA", CHUNKS, data}}));
    fs::create_directory(Out());
    const tcBytes earlier = {'o', 'l', 'd'};
    WriteFile(Out() / "ARCH3D.BSA", earlier);

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const tcFd reader(ends[0]);
    const tcFd writer(ends[1]);
    tcStandardStreams streams;
    streams.out = writer.Get();
    const pid_t child =
        StartProgram(KESTRUNE_CLI, {"-v", archive.string(), Out().string()}, streams);
    const fs::path part = Out() / "ARCH3D.BSA.part";
    for (int wait = 0; wait < 1000 && !fs::exists(part); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(part));
    ASSERT_EQ(::kill(child, SIGINT), 0);
    EXPECT_EQ(WaitForProgram(child), 128 + SIGINT);
    EXPECT_EQ(ReadFile(Out() / "ARCH3D.BSA"), earlier);
    EXPECT_FALSE(fs::exists(part));
}

} // namespace
