#include "archive/output_plan.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "archive/archive_locator.h"
#include "text_and_paths/shown_text.h"
#include "text_and_paths/utf8_path.h"

namespace {

std::string PartNameOf(const std::string& name) {
    return name + ".part";
}

[[noreturn]] void RefuseTheName(const tcArchiveReader& archive, std::int32_t index,
                                const tcDirectoryRecord& record, const std::string& why) {
    throw tcArchiveDamage(archive.DamagedArchive() + "entry " + std::to_string(index) +
                          " is stored as '" + record.fileName +
                          "', which is not a plain file name" + why);
}

// The archive's own name, in the folder that holds it, as the user named it
// and, through a link, as the file it leads to.
struct tcArchiveName {
    std::string folder;
    std::string name;
};

std::vector<tcArchiveName> NamesOfTheArchive(const std::string& sourcePath) {
    namespace fs = std::filesystem;
    const fs::path named = SystemPath(sourcePath);
    std::vector<tcArchiveName> names = {
        {ArchiveFolder(sourcePath), Utf8FromPath(named.filename())}};
    // Through links in the folders above, the file keeps its name, and the
    // folders are compared by identity; only a link named as the archive
    // leads to another name.
    std::error_code unknown;
    if (fs::is_symlink(fs::symlink_status(named, unknown))) {
        const fs::path real = fs::canonical(named, unknown);
        if (!unknown) {
            names.push_back({Utf8FromPath(real.parent_path()), Utf8FromPath(real.filename())});
        }
    }
    return names;
}

// A name judged against entry `other`'s: the same, or one's .part the other.
void JudgeAgainstEntry(const tcArchiveReader& archive, std::int32_t index,
                       const tcPlannedEntry& entry, std::int32_t other,
                       const tcPlannedEntry& earlier) {
    const std::string of = "entry " + std::to_string(other);
    if (IsSameFileName(entry.names.name, earlier.names.name)) {
        RefuseTheName(archive, index, entry.record, ": " + of + " has that name");
    }
    if (IsSameFileName(entry.names.name, earlier.names.partName)) {
        RefuseTheName(archive, index, entry.record, ": it is the .part name of " + of);
    }
    if (IsSameFileName(entry.names.partName, earlier.names.name)) {
        RefuseTheName(archive, index, entry.record, ": its .part name is " + of + "'s name");
    }
}

// The archive's own names (NamesOfTheArchive) in the output folder. Asked
// once a plan, not once an entry: each folder's identity is a question to
// the file system, and under Wine a slow one (about 0.6 ms).
std::vector<std::string> ArchiveNamesIn(const tcArchiveReader& archive,
                                        const tcOutputFolder& folder) {
    std::vector<std::string> names;
    for (const tcArchiveName& name : NamesOfTheArchive(archive.Path())) {
        if (folder.IsAt(name.folder)) {
            names.push_back(name.name);
        }
    }
    return names;
}

// Written into the archive's folder under its own name, in any case, an
// entry would replace it, or the link the user named it by, and a later run
// would take it for the archive; the same goes for its .part name. Another
// name of the very file, in the folder as it is, is refused too; a link
// elsewhere that leads to it is replaced, not followed, and does no harm.
void JudgeAgainstArchive(const tcArchiveReader& archive, std::int32_t index,
                         const tcPlannedEntry& entry, const tcOutputFolder& folder,
                         const std::vector<std::string>& archiveNamesHere) {
    for (const std::string& name : archiveNamesHere) {
        if (IsSameFileName(entry.names.name, name)) {
            RefuseTheName(archive, index, entry.record, ": it is the archive's own name");
        }
        if (IsSameFileName(entry.names.partName, name)) {
            RefuseTheName(archive, index, entry.record,
                          ": its .part name is the archive's own name");
        }
    }
    const auto isTheArchive = [&](const std::string& name) {
        const tcHeldName held = folder.Held(name);
        return held.IsThere() && archive.Identity() && held.identity == archive.Identity();
    };
    if (isTheArchive(entry.names.name)) {
        RefuseTheName(archive, index, entry.record, ": in the output folder it names the archive");
    }
    if (isTheArchive(entry.names.partName)) {
        RefuseTheName(archive, index, entry.record,
                      ": in the output folder its .part name names the archive");
    }
}

} // namespace

tcOutputPlan::tcOutputPlan(tcArchiveReader& archive, const std::optional<std::string>& outputFolder,
                           std::vector<std::int32_t> entries) {
    if (outputFolder) {
        try {
            m_folder = std::make_unique<tcOutputFolder>(*outputFolder);
        } catch (const tcOutputError&) {
            m_folderRefused = std::current_exception();
        }
    }
    if (m_folder) {
        m_archiveNamesHere = ArchiveNamesIn(archive, *m_folder);
    }
    m_entries.reserve(entries.size());
    for (const std::int32_t index : entries) {
        tcJudged& judged = m_entries.emplace_back(tcJudged{index, {}, {}, {}});
        Judge(archive, judged);
        if (outputFolder && !judged.refused) {
            JudgeThere(archive, judged, *outputFolder);
        }
    }
}

void tcOutputPlan::Judge(tcArchiveReader& archive, tcJudged& judged) const {
    tcPlannedEntry& entry = judged.entry;
    try {
        entry.record = archive.ReadRecord(judged.index);
        entry.names.name = entry.record.fileName;
        entry.names.partName = PartNameOf(entry.names.name);
        if (!IsPlainFileName(entry.names.name)) {
            RefuseTheName(archive, judged.index, entry.record, "");
        }
        for (const tcJudged& earlier : m_entries) {
            if (&earlier == &judged) {
                break;
            }
            JudgeAgainstEntry(archive, judged.index, entry, earlier.index, earlier.entry);
        }
    } catch (const std::exception&) {
        judged.refused = std::current_exception();
    }
}

void tcOutputPlan::JudgeThere(const tcArchiveReader& archive, tcJudged& judged,
                              const std::string& outputFolder) const {
    tcPlannedEntry& entry = judged.entry;
    try {
        if (!m_folder) {
            try {
                std::rethrow_exception(m_folderRefused);
            } catch (const tcOutputError& error) {
                throw tcOutputError("cannot create " +
                                    Quoted(OutputPath(outputFolder, entry.names.name)) + ": " +
                                    error.what());
            }
        }
        JudgeAgainstArchive(archive, judged.index, entry, *m_folder, m_archiveNamesHere);
        entry.names.stalePart = m_folder->Held(entry.names.partName);
    } catch (const std::exception&) {
        judged.refusedThere = std::current_exception();
    }
}

const tcOutputPlan::tcJudged& tcOutputPlan::Judged(std::int32_t index) const {
    for (const tcJudged& judged : m_entries) {
        if (judged.index == index) {
            return judged;
        }
    }
    throw std::out_of_range("entry " + std::to_string(index) + " is not planned");
}

const tcPlannedEntry& tcOutputPlan::Entry(std::int32_t index) const {
    const tcJudged& judged = Judged(index);
    if (judged.refused) {
        std::rethrow_exception(judged.refused);
    }
    return judged.entry;
}

const tcOutputFolder& tcOutputPlan::FolderFor(std::int32_t index) const {
    const tcJudged& judged = Judged(index);
    if (judged.refused) {
        std::rethrow_exception(judged.refused);
    }
    if (judged.refusedThere) {
        std::rethrow_exception(judged.refusedThere);
    }
    return *m_folder;
}

bool tcOutputPlan::HasRoomForAll() const {
    const std::optional<std::uint64_t> available = m_folder ? m_folder->FreeSpace() : std::nullopt;
    if (!available) {
        return true;
    }
    std::uint64_t needed = 0;
    for (const tcJudged& judged : m_entries) {
        if (judged.entry.record.unpackedSize > 0) {
            needed += static_cast<std::uint64_t>(judged.entry.record.unpackedSize);
        }
    }
    return needed <= *available;
}
