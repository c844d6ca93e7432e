// libFuzzer target: a whole archive file, entries 0 and 1 extracted into a
// scratch folder.
#include <cstddef>
#include <cstdint>

#include "fuzz/archive_check.h"
#include "fuzz/fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so that libFuzzer's exit at the end of a run removes the folder.
    static const tcArchiveScratch scratch;
    RequireHeld(CheckArchiveInput(scratch, data, size));
    return 0;
}
