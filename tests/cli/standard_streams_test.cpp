// kestrune-cli with standard streams that are closed, broken or full, and
// ended by a signal or the file size limit: the files are never spoilt, and
// a failed standard output is reported once they are complete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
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

// The names in `folder`.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Reads `fd` until `lines` line ends and one byte more have come, and
// returns whether they did before the end of the stream.
bool ReadPastLines(int fd, int lines) {
    char byte = 0;
    for (int ends = 0; ends <= lines;) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            return false;
        }
        ends += byte == '\n' ? 1 : 0;
    }
    return true;
}

// A run ended while DAGGER.SND is being written, by a signal that ends the
// program or by the file size limit, leaves in the folder only whole files:
// the archive, ARCH3D.BSA as extracted and the old DAGGER.SND, and no file
// in progress under any name. A signal still ends the program, as it would
// have; the size limit is a failed write, reported.
//
// Under --verbose the decoder's lines fill a pipe that is read only up to
// the first line of DAGGER.SND, which comes once ARCH3D.BSA is in place and
// the file in progress is made: the run stops there whatever the machine's
// speed, until the signal comes.
TEST_F(StandardStreams, AnEndedRunLeavesOnlyWholeFiles) {
    constexpr int ARCH_CHUNKS = 10;
    constexpr int SND_CHUNKS = 20000; // far more "Literal setting" lines than a pipe holds
    const tcBytes oneByte = Chunk(ImplodeStream(reinterpret_cast<const std::uint8_t*>("A"), 1, 4));
    const auto chunks = [&oneByte](int count) {
        tcBytes data;
        for (int i = 0; i < count; ++i) {
            data.insert(data.end(), oneByte.begin(), oneByte.end());
        }
        return data;
    };
    const tcBytes archive = BuildArchive({{"ARCH3D.BSA", ARCH_CHUNKS, chunks(ARCH_CHUNKS)},
                                          {"DAGGER.SND", SND_CHUNKS, chunks(SND_CHUNKS)}});
    const tcBytes earlier = {'o', 'l', 'd'};
    constexpr rlim_t SIZE_LIMIT = 4096; // above ARCH3D.BSA and what is said, below DAGGER.SND
    const struct {
        const char* name;
        int signal; // 0: the file size limit ends the run
        int status;
    } cases[] = {
        {"SIGINT", SIGINT, 128 + SIGINT},    {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},    {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
        {"SIGALRM", SIGALRM, 128 + SIGALRM}, {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
        {"SIGUSR2", SIGUSR2, 128 + SIGUSR2}, {"FileSizeLimit", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out());
        fs::create_directory(Out());
        const fs::path packed = Out() / "PACKED.DAT";
        WriteFile(packed, archive);
        WriteFile(Out() / "ARCH3D.BSA", earlier);
        WriteFile(Out() / "DAGGER.SND", earlier);
        const tcFd err = OpenFile(ErrFile(), O_WRONLY | O_CREAT | O_TRUNC);
        tcStandardStreams streams;
        streams.err = err.Get();
        if (c.signal != 0) {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            const tcFd reader(ends[0]);
            tcFd writer(ends[1]);
            streams.out = writer.Get();
            const pid_t child =
                StartProgram(KESTRUNE_CLI, {"-v", packed.string(), Out().string()}, streams);
            writer.Close(); // so that a program that ends early ends the reading
            const bool stopped = ReadPastLines(reader.Get(), ARCH_CHUNKS);
            ::kill(child, c.signal);
            EXPECT_EQ(WaitForProgram(child), c.status);
            ASSERT_TRUE(stopped) << Text(ErrFile());
        } else {
            const tcFd out = OpenFile("/dev/null", O_WRONLY);
            streams.out = out.Get();
            const pid_t child =
                StartProgram(KESTRUNE_CLI, {packed.string(), Out().string()}, streams, SIZE_LIMIT);
            EXPECT_EQ(WaitForProgram(child), c.status);
            const std::string printed = Text(ErrFile());
            EXPECT_NE(printed.find("DAGGER.SND"), std::string::npos) << printed;
            EXPECT_NE(printed.find(std::strerror(EFBIG)), std::string::npos) << printed;
        }
        EXPECT_EQ(Names(Out()), (std::set<std::string>{"ARCH3D.BSA", "DAGGER.SND", "PACKED.DAT"}));
        EXPECT_EQ(ReadFile(Out() / "ARCH3D.BSA"), tcBytes(ARCH_CHUNKS, 'A'));
        EXPECT_EQ(ReadFile(Out() / "DAGGER.SND"), earlier);
    }
}

} // namespace
