/*
 * Makes the bytes, streams, files and folders that tests feed to the code under test. The
 * generated bytes depend only on size and seed, so a failure repeats exactly. Failures to open or
 * fill a stream or file throw, so a test cannot go on with missing input.
 */
#include "tests/support/files.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <process.h>
#endif

namespace {

std::FILE* TemporaryStream() {
#if defined(_WIN32)
    // The C runtime's tmpfile() makes its files in the root of the current
    // drive, which needs administrator rights, under names that collide
    // between processes. "D" removes the file when it is closed.
    static unsigned serial = 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kestrune-" + std::to_string(_getpid()) + "-" + std::to_string(++serial) + ".tmp");
    return _wfopen(path.c_str(), L"w+bD");
#else
    return std::tmpfile();
#endif
}

} // namespace

tcFilePtr StreamOf(const tcBytes& bytes) {
    tcFilePtr file(TemporaryStream());
    // An empty vector may have a null data(), so nothing is written for it.
    if (!file || (!bytes.empty() &&
                  std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())) {
        throw std::runtime_error("cannot make a temporary stream");
    }
    // Writing leaves the position at the end, and C also asks for a repositioning before an update
    // stream turns from writing to reading.
    std::rewind(file.get());
    return file;
}

tcBytes Concat(std::initializer_list<tcBytes> parts) {
    tcBytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// `size` must not exceed bytes.size(), as the end iterator is not checked.
tcBytes Prefix(const tcBytes& bytes, std::size_t size) {
    return tcBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

tcBytes Int32LE(std::int32_t value) {
    // Going through unsigned keeps the shifts free of sign extension: -2 is 0xFFFFFFFE and is
    // stored as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

void WriteFile(const std::filesystem::path& path, const tcBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

tcBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return tcBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tcBytes NoiseBytes(std::size_t size, std::uint32_t seed) {
    // The standard fixes the output of mt19937, so one seed gives the same bytes on every
    // platform.
    std::mt19937 random(seed);
    tcBytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

tcBytes PatternBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    tcBytes bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const std::size_t run = 1 + random() % 40;
        // Past 600 bytes, two runs in three are copies. The threshold keeps `back`, at most 600,
        // from reaching before the start.
        if (bytes.size() > 600 && random() % 3 != 0) {
            const std::size_t back = 1 + random() % 600;
            for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
                // The source moves along as the vector grows, so a run longer than `back` repeats
                // itself: back = 1 repeats the last byte.
                bytes.push_back(bytes[bytes.size() - back]);
            }
        } else {
            for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(random() % 16));
            }
        }
    }
    return bytes;
}

tcTempDir::tcTempDir() {
    static std::mt19937 random(std::random_device{}());
    const auto base = std::filesystem::temp_directory_path();
    do {
        // create_directory returns false for a folder that already exists, so the loop draws
        // another name and never adopts, and later removes, someone else's folder.
        m_path = base / ("kestrune-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
}

tcTempDir::~tcTempDir() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
