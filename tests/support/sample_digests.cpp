/*
 * Reads the checksum list as pairs of words split by white space, digest first; a list that cannot
 * be opened gives an empty map.
 */
#include "tests/support/sample_digests.h"

#include <fstream>

#include "text_and_paths/utf8_path.h"

std::map<std::string, std::string> SampleDigests() {
    std::ifstream sums(PathFromUtf8(KESTRUNE_SAMPLES "/SHA256SUMS"));
    std::map<std::string, std::string> digests;
    std::string digest;
    std::string name;
    while (sums >> digest >> name) {
        digests[name] = digest;
    }
    return digests;
}
