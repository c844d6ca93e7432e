#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive_reader.h"
#include "archive/entry_gate.h"
#include "archive/extract_host.h"
#include "archive/extract_result.h"
#include "archive/output_plan.h"
#include "output/output_folder.h"

class tcChunkLookAhead;

// Extracts directory entry `index` of the archive at `sourcePath` into
// `outputFolder`, under the name its record stores, chunk by chunk, with
// the names planned for a command (tcOutputPlan).
//
// Of the host it calls ShowFileName once, SetProgressRange once (with the
// entry's unpackedSize) and SetProgressPos after every chunk, and only once
// the output file has been created. The decoders write to the host's
// DecoderLog().
//
// The bytes go to a file of the run's own without a name, which gets the
// final name only once the entry is complete (tcOutputFile): on any failure
// the file that was under the final name stays as it was. The bytes are
// kept as NAME.part, and named in the cause, only when the archive's
// content is at fault after at least one byte was expanded; after any other
// failure they go.
//
// Returns Extracted when every chunk the entry needs was expanded, written
// and put in place; Failed when the archive cannot be opened or read, is not
// a regular file, or the output file cannot be created, written or named, or
// would not fit in the free space the file system reports; Damaged when the
// archive's content is at fault: a header or record cut short, an offset
// that cannot be reached, a negative size, a stored name that the plan
// refuses, a chunk stream that cannot be decoded (after the decoder's
// "Error: " line), or an archive that ends inside the stream of the entry's
// last chunk. Nothing is created when the archive fails before the first
// chunk. A Damaged cause ends in what the player can do about it: "; get
// PACKED.DAT again from the game's installer or store", after the NAME.part
// it names.
tcExtractResult ExtractEntry(const std::string& sourcePath, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host);

// The same in a command, which reads all its entries from one open archive
// (never from a file the command itself wrote) by one plan; with
// `lookAhead`, the chunks its workers decoded cleanly at the offsets the
// entry's chunks start are taken instead of decoding them again, and
// nothing the host sees or the folder holds differs.
tcExtractResult ExtractEntry(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                             IExtractHost& host, tcChunkLookAhead* lookAhead = nullptr);

// As the ExtractEntry above, ahead of the entry's turn (tcEntryAhead): every
// chunk first asks `gate` whether the work was dropped, and the file is
// named, kept or given up, and an earlier NAME.part removed, only once the
// gate opens. Dropped, it leaves the folder as it was.
tcExtractResult ExtractEntryAhead(tcArchiveReader& archive, const tcOutputPlan& plan,
                                  std::int32_t index, IExtractHost& host, tcEntryGate& gate,
                                  tcChunkLookAhead* lookAhead = nullptr);

// Opens the archive for a command into `archive`; a failure is told as
// ExtractEntry tells it.
tcExtractResult OpenArchive(const std::string& sourcePath, std::optional<tcArchiveReader>& archive);

// As ExtractEntry, but the expanded bytes go nowhere: no file is created.
tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host);
// The same in a command; `plan` has no output folder.
tcExtractResult TestEntry(tcArchiveReader& archive, const tcOutputPlan& plan, std::int32_t index,
                          IExtractHost& host);
