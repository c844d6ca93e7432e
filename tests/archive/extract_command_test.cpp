#include "archive/extract_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tools/implode/archive_builder.h"

namespace fs = std::filesystem;

namespace {

const std::string MISSING =
    "ShowWarning More information needed: Please specify source file and destination path.";
const std::string FAILED =
    "ShowWarning Extract failed: Extract failed. Please check your paths and try again.";

class ExtractCommand : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Output()); }
    std::string Output() const { return dir / "out"; }
    std::string Archive(const std::vector<tcEntrySpec>& entries) const {
        const std::string path = dir / "PACKED.DAT";
        WriteFile(path, BuildArchive(entries));
        return path;
    }
    std::string GoodArchive() const {
        return Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd),
                        ImplodedEntry("IGNORED.BIN", {1})});
    }
    tcExtractResult Run(tcRecordingHost& host) {
        testing::internal::CaptureStdout();
        tcExtractResult result = OnExtract(host);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    tcTempDir dir;
    tcBytes arch = PatternBytes(0x100000 + 300, 11);
    tcBytes snd = PatternBytes(4000, 12);
    std::string printed;
};

TEST_F(ExtractCommand, MissingPathsWarnAndTouchNothing) {
    const std::pair<std::string, std::string> cases[] = {{"", ""}, {"PACKED.DAT", ""}, {"", "out"}};
    for (const auto& [source, folder] : cases) {
        tcRecordingHost host(source, folder);
        EXPECT_EQ(Run(host).status, tcExtractStatus::MissingPaths);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", MISSING}));
    }
}

TEST_F(ExtractCommand, BlankPathsCountAsGiven) {
    tcRecordingHost host(" ", " ");
    EXPECT_EQ(Run(host).status, tcExtractStatus::Failed);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                    "EnableClose on"}));
}

TEST_F(ExtractCommand, ExtractsBothEntriesAndResetsTheProgress) {
    tcRecordingHost host(GoodArchive(), Output());
    const tcExtractResult result = Run(host);
    ASSERT_TRUE(result) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
    EXPECT_FALSE(fs::exists(dir / "out/IGNORED.BIN"));
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"FetchPaths", "EnableClose off", "ShowFileName ARCH3D.BSA",
                                        "SetProgressRange 1048876", "SetProgressPos 1048576",
                                        "SetProgressPos 1048876", "ShowFileName DAGGER.SND",
                                        "SetProgressRange 4000", "SetProgressPos 4000",
                                        "SetProgressPos 0", "ShowFileName ", "EnableClose on"}));
    EXPECT_EQ(printed, "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n");
}

TEST_F(ExtractCommand, SecondRunOverwritesBothFiles) {
    tcRecordingHost host(GoodArchive(), Output());
    ASSERT_TRUE(Run(host));
    arch = PatternBytes(700, 21);
    snd = PatternBytes(800, 22);
    host = tcRecordingHost(GoodArchive(), Output());
    ASSERT_TRUE(Run(host));
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND"), snd);
}

TEST_F(ExtractCommand, FailureOfEntryZeroSkipsEntryOne) {
    const std::pair<std::string, std::string> cases[] = {
        {dir / "NOPE.DAT", Output()},     // missing archive
        {GoodArchive(), dir / "missing"}, // missing folder
    };
    for (const auto& [source, folder] : cases) {
        tcRecordingHost host(source, folder);
        EXPECT_EQ(Run(host).status, tcExtractStatus::Failed);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"FetchPaths", "EnableClose off", FAILED,
                                                        "EnableClose on"}));
        EXPECT_FALSE(fs::exists(folder + "/DAGGER.SND"));
    }
}

TEST_F(ExtractCommand, FailureOfEntryOneKeepsEntryZero) {
    tcRecordingHost host(Archive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("../SND", snd)}),
                         Output());
    const tcExtractResult result = Run(host);
    EXPECT_EQ(result.status, tcExtractStatus::Damaged);
    EXPECT_NE(result.cause.find("'../SND'"), std::string::npos) << result.cause;
    EXPECT_EQ(ReadFile(dir / "out/ARCH3D.BSA"), arch);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"FetchPaths", "EnableClose off", "ShowFileName ARCH3D.BSA",
                                        "SetProgressRange 1048876", "SetProgressPos 1048576",
                                        "SetProgressPos 1048876", FAILED, "EnableClose on"}));
}

TEST_F(ExtractCommand, DamagedArchiveIsAFailureTheConsoleCanTellApart) {
    tcBytes data = ImplodeEntry({0}, 4);
    const tcBytes bad = Chunk({0x00, 0x0C});
    data.insert(data.end(), bad.begin(), bad.end());
    tcRecordingHost host(Archive({ImplodedEntry("ARCH3D.BSA", arch), {"DAGGER.SND", 2, data}}),
                         Output());
    const tcExtractResult result = Run(host);
    EXPECT_EQ(result.status, tcExtractStatus::Damaged);
    EXPECT_EQ(printed, "Literal setting: 0\nLiteral setting: 0\nLiteral setting: 0\n"
                       "Literal setting: 0\nError: Bad second header byte.\n");
    EXPECT_EQ(ReadFile(dir / "out/DAGGER.SND.part"), tcBytes{0});
    EXPECT_FALSE(fs::exists(dir / "out/DAGGER.SND"));
    EXPECT_EQ(host.calls.end()[-2], FAILED);
    EXPECT_EQ(host.calls.back(), "EnableClose on");
}

} // namespace
