#pragma once

#include <string>

#include "archive/archive_reader.h"
#include "archive/extract_result.h"

// The Extract command's output folder, made with its missing parents, as
// users of extraction tools expect; but only for an archive that is there
// (`archive` is open) and whose directory can be read, so that a mistyped
// archive path leaves no empty folder behind.
//
// A folder whose path has a component that ends in a space or a dot is
// refused on every system, whether it is there or not: Windows drops them,
// so that it would make or open another folder than the one named, and the
// files would then miss it.
//
// Returns Extracted when the folder is there or was made, and when the
// archive's directory cannot be read, which the command reports in its
// turn; Failed with the folder and the system's reason ("cannot create
// folder '...': ...") or the component refused.
tcExtractResult MakeMissingFolder(tcArchiveReader& archive, const std::string& folder);
