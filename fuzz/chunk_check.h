#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Expands one chunk fuzzer input (see chunk_input.h) and checks what must
// hold whatever the stream: Expand stores at most `limit` bytes and never
// writes past them, the window position stays inside the window, and the
// bytes stored are what the stream's tokens mean, read one by one with
// ReadToken, and the stream stands where that reading leaves it, with the
// same end-of-file mark. A bad stream header (tcDecodeError) is an expected
// outcome.
//
// Returns an empty string when everything held, else what did not.
// The decoder's lines go nowhere: nothing reads them, and at a fuzzer's
// pace printing them would cost more than the decoding.
std::string CheckChunkInput(const std::uint8_t* data, std::size_t size);
