#pragma once

#include <map>
#include <string>

// The bundled sample's files, name to SHA-256 digest in lower-case hex, as
// samples/SHA256SUMS lists them.
std::map<std::string, std::string> SampleDigests();
