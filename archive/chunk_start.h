#pragma once

#include <cstdint>

#include "archive/archive_reader.h"

// Whether two bytes can open a chunk's stream: literal mode 0, then 4, 5 or
// 6 dictionary bits. Compressed data holds such pairs by chance too.
inline bool IsStreamHeader(std::uint8_t mode, std::uint8_t dictionaryBits) {
    return mode == 0 && dictionaryBits >= 4 && dictionaryBits <= 6;
}

// Whether the stream at `offset` of `reader` looks like a chunk's: its
// header can open one, and the first window of its output, all that a copy
// can reach back from, decodes without running out and with no copy reaching
// back before its first byte. A real chunk's stream does so as a rule, for
// its decoder's window starts empty; a pair met by chance rarely does.
// Leaves the reader anywhere.
bool StartsLikeAChunk(tcArchiveReader& reader, long offset);
