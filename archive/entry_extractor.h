#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_reader.h"
#include "archive/entry_gate.h"
#include "archive/extract_host.h"
#include "archive/extract_result.h"

// Extracts directory entry `index` of the archive at `sourcePath` into
// `outputFolder`, under the name its record stores, chunk by chunk.
//
// Of the host it calls ShowFileName once, SetProgressRange once (with the
// entry's unpackedSize) and SetProgressPos after every chunk, and only once
// the output file has been created. The decoders write to the host's
// DecoderLog().
//
// The bytes go to a .part file beside the final name, which is renamed over
// it only once the entry is complete (tcOutputFile): on any failure the file
// that was under the final name stays as it was. The .part file is kept,
// and named in the cause, only when the archive's content is at fault after
// at least one byte was expanded; after any other failure it is removed.
//
// Returns Extracted when every chunk the entry needs was expanded, written
// and put in place; Failed when the archive cannot be opened or read, is not
// a regular file, or the output file cannot be created, written or renamed,
// would be another name of the archive, or would not fit in the free space
// the file system reports; Damaged when the archive's content is at fault: a
// header or record cut short, an offset that cannot be reached, a negative
// size, a stored name that is not a plain file name (also entry 0's name
// again, or the archive's own name in its own folder, in any case), a chunk
// stream that cannot be decoded (after the decoder's "Error: " line), or an
// archive that ends inside the stream of the entry's last chunk. Nothing is
// created when the archive fails before the first chunk.
tcExtractResult ExtractEntry(const std::string& sourcePath, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host);

// The same from an archive that is already open, which a command reads all
// its entries from: never from a file that the command itself wrote.
tcExtractResult ExtractEntry(tcArchiveReader& archive, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host);

// As the ExtractEntry above, ahead of the entry's turn (tcEntryAhead): every
// chunk first asks `gate` whether the work was dropped, and the finished
// file is put in place only once the gate opens.
tcExtractResult ExtractEntryAhead(tcArchiveReader& archive, const std::string& outputFolder,
                                  std::int32_t index, IExtractHost& host, tcEntryGate& gate);

// Opens the archive for a command into `archive`; a failure is told as
// ExtractEntry tells it.
tcExtractResult OpenArchive(const std::string& sourcePath, std::optional<tcArchiveReader>& archive);

// Throws tcArchiveDamage, naming the entry and why, when extraction would
// refuse the name that record `index` stores; --list judges names by it.
void CheckStoredName(tcArchiveReader& archive, std::int32_t index, const tcDirectoryRecord& record);

// As ExtractEntry, but the expanded bytes go nowhere: no file is created.
tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host);

// The folder and the name with exactly one separator between them, the
// platform's own, also when the folder is empty.
std::string OutputPath(std::string_view folder, std::string_view fileName);
