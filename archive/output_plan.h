#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/command_entries.h"
#include "archive/layout.h"
#include "output/output_file.h"
#include "output/output_folder.h"

// An entry as the command will write it: its record, and every name it may
// make in the output folder.
struct tcPlannedEntry {
    tcDirectoryRecord record;
    tcOutputNames names;
};

// Every name that a command may make in its output folder, decided and
// judged together before the first is made: both entries' final names and
// the NAME.part that each may keep. No two may be one name once case is
// folded in full (ß is SS), no name may be another's .part name, and none
// may be the archive's own name in its own folder or lead to the archive's
// file under any name (a hard link, another case, a short 8.3 name). Each
// refusal is damage to the archive and falls in the entry's turn: entry 1's
// name, which is judged against entry 0's, is refused only once entry 0 is
// whole.
//
// Made once, before anything is written, and then only read: the entries'
// threads share it.
class tcOutputPlan {
public:
    // Reads the records of `entries`, in their order, and judges each name
    // against those before it; with an output folder, also opens it and
    // judges the names against the archive and what the folder holds. Never
    // throws: what it finds for an entry is kept for the entry's turn. A
    // command's entries are COMMAND_ENTRIES; a single entry other than the
    // first is judged against the first, as the command would judge it.
    tcOutputPlan(tcArchiveReader& archive, const std::optional<std::string>& outputFolder,
                 std::vector<std::int32_t> entries = {COMMAND_ENTRIES.begin(),
                                                      COMMAND_ENTRIES.end()});

    // Entry `index`, one of the plan's, once its record was read and its
    // names have passed against the earlier entries'. Throws what reading its record
    // found (tcArchiveError, tcArchiveDamage) or a refused name
    // (tcArchiveDamage).
    const tcPlannedEntry& Entry(std::int32_t index) const;
    // The output folder, once the entry's names have passed there too.
    // Throws a folder that cannot be opened (tcOutputError) or a name that
    // leads to the archive (tcArchiveDamage).
    const tcOutputFolder& FolderFor(std::int32_t index) const;

    // Whether the folder reports room for every entry at once, or reports
    // nothing; both entries' records must have been read.
    bool HasRoomForAll() const;

private:
    struct tcJudged {
        std::int32_t index;
        tcPlannedEntry entry;
        std::exception_ptr refused;      // by the entry's own record
        std::exception_ptr refusedThere; // in the output folder
    };

    void Judge(tcArchiveReader& archive, tcJudged& judged) const;
    void JudgeThere(const tcArchiveReader& archive, tcJudged& judged,
                    const std::string& outputFolder) const;
    const tcJudged& Judged(std::int32_t index) const;

    std::unique_ptr<tcOutputFolder> m_folder;
    std::exception_ptr m_folderRefused;
    // The names that the archive has in the output folder, the folder that
    // holds it or, through a link, that of the file it leads to.
    std::vector<std::string> m_archiveNamesHere;
    std::vector<tcJudged> m_entries;
};
