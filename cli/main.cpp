// kestrune-cli: the Extract command on a console.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "archive/archive_locator.h"
#include "archive/archive_reader.h"
#include "archive/entry_extractor.h"
#include "archive/extract_command.h"
#include "archive/utf8_path.h"
#include "cli/console_host.h"
#include "cli/options.h"

namespace {

constexpr int EXIT_EXTRACTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_DAMAGED = 2;

// A failure of the program itself, outside the core; what() is the message.
class tcCliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

int ExitStatus(const tcExtractResult& result) {
    switch (result.status) {
    case tcExtractStatus::Extracted: return EXIT_EXTRACTED;
    case tcExtractStatus::Damaged: return EXIT_DAMAGED;
    case tcExtractStatus::MissingPaths:
    case tcExtractStatus::Failed: break;
    }
    return EXIT_FAILED;
}

// Users of extraction tools expect a missing output folder to be made, but
// only for an archive that is there and has a directory: a mistyped archive
// path must not leave an empty folder behind.
void CreateMissingFolder(const tcCliOptions& options) {
    namespace fs = std::filesystem;
    const fs::path folder = PathFromUtf8(*options.outputFolder);
    std::error_code error;
    if (folder.empty() || fs::exists(folder, error)) {
        return;
    }
    try {
        tcArchiveReader archive(options.archive);
        archive.ReadRecord(0);
    } catch (const tcArchiveError&) {
        return; // the Extract command reports the archive with its own warning
    }
    if (fs::create_directories(folder, error); error) {
        throw tcCliError("cannot create folder '" + *options.outputFolder +
                         "': " + error.message());
    }
}

int Extract(const tcCliOptions& options) {
    tcConsoleHost host({options.archive, *options.outputFolder}, options.quiet);
    CreateMissingFolder(options);
    const tcExtractResult result = OnExtract(host);
    if (!result) {
        host.Warn(host.PendingWarning(), result.cause);
        return ExitStatus(result);
    }
    host.Summarize("Extracted", " into '" + *options.outputFolder + "'");
    return EXIT_EXTRACTED;
}

int Test(const tcCliOptions& options) {
    tcConsoleHost host({options.archive, ""}, options.quiet);
    for (const std::int32_t index : {0, 1}) {
        const tcExtractResult result = TestEntry(options.archive, index, host);
        if (!result) {
            host.Warn(result.status == tcExtractStatus::Damaged ? "The archive is damaged."
                                                                : "Test failed.",
                      result.cause);
            return ExitStatus(result);
        }
        host.ShowFileName("");
    }
    host.Summarize("Tested", ", the archive is sound");
    return EXIT_EXTRACTED;
}

int List(const tcCliOptions& options) {
    tcArchiveReader archive(options.archive);
    const tcDirectoryRecord records[] = {archive.ReadRecord(0), archive.ReadRecord(1)};
    for (const tcDirectoryRecord& record : records) {
        std::printf("%-13s %10d %10d\n", record.fileName.c_str(), record.unpackedSize,
                    record.dataOffset);
    }
    return EXIT_EXTRACTED;
}

// "kestrune-cli: <message>" on standard error, after the decoder's lines.
void PrintLine(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME.data(), message.c_str());
}

// A folder operand stands for the archive found in it, which the user is
// told of; with no output folder given, the files go beside the archive.
tcCliOptions WithArchiveLocated(tcCliOptions options) {
    const tcArchiveLocation location = LocateArchive(options.archive);
    switch (location.operand) {
    case tcArchiveOperand::NoneInFolder: throw tcCliError(location.message);
    case tcArchiveOperand::FoundInFolder:
        if (!options.quiet) {
            PrintLine(location.message);
        }
        break;
    case tcArchiveOperand::File: break;
    }
    options.archive = location.archive;
    if (options.action == tcCliAction::Extract && !options.outputFolder) {
        options.outputFolder = ArchiveFolder(options.archive);
    }
    return options;
}

int Run(int argc, const char* const* argv) {
    const tcCliOptions options = ParseOptions(argc, argv);
    switch (options.action) {
    case tcCliAction::Help: std::fputs(HelpText().data(), stdout); return EXIT_EXTRACTED;
    case tcCliAction::Version: std::printf("%s\n", VERSION_TEXT.data()); return EXIT_EXTRACTED;
    case tcCliAction::List: return List(WithArchiveLocated(options));
    case tcCliAction::Test: return Test(WithArchiveLocated(options));
    case tcCliAction::Extract: break;
    }
    return Extract(WithArchiveLocated(options));
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const tcUsageError& error) {
        PrintLine(error.what());
        std::fputs(UsageText().data(), stderr);
    } catch (const std::exception& error) {
        PrintLine(error.what());
    }
    return EXIT_FAILED;
}
