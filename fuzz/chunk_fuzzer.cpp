// libFuzzer target: one chunk stream through a bit reader, a decoder and
// Expand, with a limit drawn from the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/chunk_check.h"
#include "fuzz/fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RequireHeld(CheckChunkInput(data, size));
    return 0;
}
