// kestrune-cli: the Extract command on a console.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive_locator.h"
#include "archive/archive_reader.h"
#include "archive/command_entries.h"
#include "archive/entry_extractor.h"
#include "archive/extract_command.h"
#include "archive/output_plan.h"
#if defined(_WIN32)
#include "text_and_paths/wide_text.h"
#endif
#include "cli/console_host.h"
#include "cli/console_output.h"
#include "cli/help_text.h"
#include "cli/option_table.h"
#include "cli/options.h"
#include "cli/standard_streams.h"

namespace {

// A damaged archive's cause says by itself that the archive is damaged,
// where and how: it is the whole message, with none of the dialog's
// "Extract failed" text, which puts the blame on the paths.
constexpr std::string_view DAMAGED_TEXT = "";
constexpr std::string_view TEST_FAILED_TEXT = "Test failed.";

// A failure of the program itself, outside the core; what() is the message.
class tcCliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a failed command says first, before the cause.
std::string_view FailureText(const tcExtractResult& result, std::string_view otherwise) {
    return result.status == tcExtractStatus::Damaged ? DAMAGED_TEXT : otherwise;
}

int ExitStatus(const tcExtractResult& result) {
    switch (result.status) {
    case tcExtractStatus::Extracted: return EXIT_DONE;
    case tcExtractStatus::Damaged: return EXIT_DAMAGED;
    case tcExtractStatus::MissingPaths:
    case tcExtractStatus::Failed: break;
    }
    return EXIT_FAILED;
}

tcVerbosity Verbosity(const tcCliOptions& options) {
    return options.quiet     ? tcVerbosity::Quiet
           : options.verbose ? tcVerbosity::Verbose
                             : tcVerbosity::Normal;
}

int Extract(const tcCliOptions& options) {
    tcConsoleHost host({options.archive, *options.outputFolder}, Verbosity(options));
    const tcExtractResult result = OnExtract(host);
    if (!result) {
        host.Warn(FailureText(result, host.PendingWarning()), result.cause);
        return ExitStatus(result);
    }
    host.Summarize("Extracted", " into '" + *options.outputFolder + "'");
    return EXIT_DONE;
}

// Both entries from one open archive, as extraction reads them: whatever
// takes the archive's name meanwhile is not what is tested.
int Test(const tcCliOptions& options) {
    tcConsoleHost host({options.archive, ""}, Verbosity(options));
    std::optional<tcArchiveReader> archive;
    if (const tcExtractResult opened = OpenArchive(options.archive, archive); !opened) {
        host.Warn(FailureText(opened, TEST_FAILED_TEXT), opened.cause);
        return ExitStatus(opened);
    }
    const tcOutputPlan plan(*archive, std::nullopt);
    const tcExtractResult result = EachCommandEntry([&](std::int32_t index) {
        tcExtractResult tested = TestEntry(*archive, plan, index, host);
        if (tested) {
            host.ShowFileName("");
        }
        return tested;
    });
    if (!result) {
        host.Warn(FailureText(result, TEST_FAILED_TEXT), result.cause);
        return ExitStatus(result);
    }
    host.Summarize("Tested", ", the archive is sound");
    return EXIT_DONE;
}

// Each record is printed once its name has passed the rule that extraction
// applies, so a name that would be refused ends the list with its cause.
int List(const tcCliOptions& options) {
    tcArchiveReader archive(options.archive);
    const tcOutputPlan plan(archive, std::nullopt);
    constexpr std::size_t NAME_COLUMN = 13;
    for (const std::int32_t index : COMMAND_ENTRIES) {
        const tcDirectoryRecord& record = plan.Entry(index).record;
        // Padded as it is shown, escapes and all, so that the columns line up.
        std::string line = Escaped(record.fileName);
        line.resize(std::max(line.size(), NAME_COLUMN), ' ');
        char sizes[32];
        std::snprintf(sizes, sizeof sizes, " %10d %10d", record.unpackedSize, record.dataOffset);
        ForOutput().Line(line + sizes);
    }
    return EXIT_DONE;
}

// For what the program says outside the Extract command: errors that end
// it, and which archive a folder stood for. What standard output holds goes
// first, so that the two streams keep their order.
void PrintLine(std::string_view text, std::string_view cause = {}) {
    ForOutput().Flush();
    ForPeople().Line(WarningLine(text, cause));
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
    if (options.action == tcCliAction::Help) {
        ForOutput().Raw(HelpText());
        return EXIT_DONE;
    }
    if (options.action == tcCliAction::Version) {
        ForOutput().Line(VERSION_TEXT);
        return EXIT_DONE;
    }
    const tcCliOptions located = WithArchiveLocated(options);
    switch (located.action) {
    case tcCliAction::List: return List(located);
    case tcCliAction::Test: return Test(located);
    case tcCliAction::Extract:
    case tcCliAction::Help:
    case tcCliAction::Version: break;
    }
    return Extract(located);
}

int RunReporting(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    try {
        return Run(static_cast<int>(argv.size()), argv.data());
    } catch (const tcUsageError& error) {
        PrintLine(error.what());
        ForPeople().Raw(UsageText());
    } catch (const tcArchiveDamage& error) {
        PrintLine(DAMAGED_TEXT, error.what());
        return EXIT_DAMAGED;
    } catch (const std::exception& error) {
        PrintLine(error.what());
    }
    return EXIT_FAILED;
}

// The files are complete by now; a standard output that failed on the way,
// a closed pipe, a full disk or one closed from the start, is reported last,
// and is a failure unless the run failed already.
int Main(const std::vector<std::string>& args) {
    int status = RunReporting(args);
    if (const std::string why = CloseStandardOutput(); !why.empty()) {
        ForPeople().Line(WarningLine(why, {}));
        status = status == EXIT_DONE ? EXIT_FAILED : status;
    }
    return status;
}

} // namespace

#if defined(_WIN32)
// The arguments as UTF-16, made UTF-8 once, here: the narrow ones would be
// in the system's code page and lose every character outside it.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(Utf8FromWide(argv[i]));
    }
    PrepareStandardStreams();
    return Main(args);
}
#else
int main(int argc, char** argv) {
    if (!PrepareStandardStreams()) {
        return EXIT_FAILED;
    }
    return Main(std::vector<std::string>(argv, argv + argc));
}
#endif
