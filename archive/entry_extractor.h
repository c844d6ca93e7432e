#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/extract_host.h"
#include "archive/extract_result.h"

// Extracts directory entry `index` of the archive at `sourcePath` into
// `outputFolder`, under the name its record stores, chunk by chunk.
//
// Of the host it calls ShowFileName once, SetProgressRange once (with the
// entry's unpackedSize) and SetProgressPos after every chunk, and only once
// the output file has been created.
//
// Returns Extracted when every chunk the entry needs was expanded and
// written; Failed when the archive cannot be opened or read, an offset cannot
// be reached, the stored name is not a plain file name, or the output file
// cannot be created or written (nothing is created if the archive fails
// first); Damaged when a chunk stream cannot be decoded, after the decoder's
// "Error: " line, or when the archive ends inside the stream of the entry's
// last chunk. The output file is never removed: on failure it keeps every
// chunk written before the fault.
tcExtractResult ExtractEntry(const std::string& sourcePath, const std::string& outputFolder,
                             std::int32_t index, IExtractHost& host);

// As ExtractEntry, but the expanded bytes go nowhere: no file is created.
tcExtractResult TestEntry(const std::string& sourcePath, std::int32_t index, IExtractHost& host);

// The folder and the name with exactly one separator between them, the
// platform's own, also when the folder is empty.
std::string OutputPath(std::string_view folder, std::string_view fileName);
