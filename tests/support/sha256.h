#pragma once

#include <string>

#include "tests/support/files.h"

// The SHA-256 digest of `bytes` in lower-case hex, as sha256sum prints it:
// the tests hold extracted files to samples/SHA256SUMS on every platform,
// Windows under Wine included, where no sha256sum is at hand.
std::string Sha256Hex(const tcBytes& bytes);
