/*
 * Puts one fuzzer input on disk as an archive, runs the extract command over it without a display,
 * and reports the first promise found broken. CheckArchiveInput drives the steps in order: write
 * the archive, extract, then hold each output file against its directory record, read afresh from
 * the archive. A problem travels as a string that is empty while all is well, and the extraction
 * and the checks run only while it stays empty. Calls share the scratch folder's file names, so
 * they must not overlap.
 */
#include "fuzz/archive_check.h"

#include <random>
#include <system_error>
#include <utility>

#include "archive/archive_reader.h"
#include "archive/entry_extractor.h"
#include "archive/extract_command.h"

namespace fs = std::filesystem;

namespace {

class tcSilentHost : public IExtractHost {
public:
    explicit tcSilentHost(tcExtractPaths paths) : m_paths(std::move(paths)) {}
    tcExtractPaths FetchPaths() override { return m_paths; }
    void ShowFileName(std::string_view) override {}
    void SetProgressRange(std::int32_t) override {}
    void SetProgressPos(std::int64_t) override {}
    void EnableClose(bool) override {}
    void ShowWarning(std::string_view, std::string_view, std::string_view) override {}
    tcDecoderLog& DecoderLog() override { return SilentLog(); }

private:
    tcExtractPaths m_paths;
};

std::string WriteArchive(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    const tcFilePtr file(std::fopen(path.string().c_str(), "wb"));
    // An empty input may come with a null pointer, so it skips fwrite and leaves an empty archive.
    if (!file || (size != 0 && std::fwrite(data, 1, size, file.get()) != size)) {
        return "cannot write the archive " + path.string();
    }
    return {};
}

std::string CheckExtracted(const fs::path& archive, const fs::path& output, std::int32_t index) {
    const tcDirectoryRecord record = tcArchiveReader(archive.string()).ReadRecord(index);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(output / record.fileName, error);
    if (error) {
        return "entry " + std::to_string(index) + " extracted without a file: " + error.message();
    }
    // The sign is tested before the cast, which would turn -1 into the largest std::uintmax_t, a
    // size no file reaches. A longer file passes.
    if (record.unpackedSize > 0 && size < static_cast<std::uintmax_t>(record.unpackedSize)) {
        return "entry " + std::to_string(index) + " extracted with " + std::to_string(size) +
               " of its " + std::to_string(record.unpackedSize) + " bytes";
    }
    return {};
}

} // namespace

tcArchiveScratch::tcArchiveScratch() {
    std::mt19937 random(std::random_device{}());
    const fs::path base = fs::temp_directory_path();
    // create_directory returns false for a folder that already exists, so a name already taken is
    // drawn again; other failures throw.
    do {
        m_folder = base / ("kestrune-fuzz-" + std::to_string(random()));
    } while (!fs::create_directory(m_folder));
}

tcArchiveScratch::~tcArchiveScratch() {
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::string CheckArchiveInput(const tcArchiveScratch& scratch, const std::uint8_t* data,
                              std::size_t size) {
    const fs::path archive = scratch.Folder() / "PACKED.DAT";
    const fs::path output = scratch.Folder() / "out";
    std::string problem = WriteArchive(archive, data, size);
    // Removed again below, so no file of an earlier input can pass for this one's.
    fs::create_directory(output);
    // The command as the programs run it, entry 1 on a second thread.
    tcSilentHost host({archive.string(), output.string()});
    const tcExtractResult result =
        problem.empty() ? OnExtract(host, tcThreads::Two) : tcExtractResult{};
    for (std::int32_t index = 0; index < 2 && problem.empty() && result; ++index) {
        problem = CheckExtracted(archive, output, index);
    }
    if (problem.empty() && !result &&
        result.cause.find(scratch.Folder().string()) == std::string::npos) {
        problem = "the command failed without naming its file: " + result.cause;
    }
    std::error_code ignored;
    fs::remove_all(output, ignored);
    return problem;
}
