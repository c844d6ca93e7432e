/*
 * Compresses a buffer in one greedy pass. At each position the matcher proposes a copy from the
 * bytes already passed, the writer receives that copy or a literal, and the positions covered are
 * then inserted into the matcher. The packer choice changes only the search limits, not the loop
 * or the stream format.
 */
#include "tools/implode/compressor.h"

#include <algorithm>

#include "tools/implode/implode_writer.h"

namespace {

constexpr std::uint32_t MIN_MATCH = 3;
constexpr std::uint32_t MAX_MATCH = 518;
constexpr std::uint32_t HASH_BITS = 15;
constexpr std::uint32_t NO_POSITION = 0xFFFFFFFFu;

// What each packer searches and accepts.
struct tcSearch {
    std::uint32_t maxChain;
    bool overlapping; // copies longer than their distance
    // How far back a length-2 copy may reach, 0 for none. The format lets
    // one reach 256 bytes; the weak packer takes only the nearest pairs and
    // leaves the others as literals.
    std::uint32_t pairReach;
};

// The weak search tries 2 candidates, the greedy one 24. Only the weak one uses length-2 copies,
// and only up to 20 bytes back.
tcSearch SearchOf(tcPacker packer) {
    return packer == tcPacker::Weak ? tcSearch{2, false, 20} : tcSearch{24, true, 0};
}

std::uint32_t Hash3(const std::uint8_t* p) {
    const std::uint32_t v =
        p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    // The top 15 bits of the product are the index, matching the size of m_head. Callers must make
    // sure that three bytes can be read.
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

std::uint32_t Pair(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}

struct tcMatch {
    std::uint32_t length = 0;
    std::uint32_t back = 0; // how far back the source starts, 1 to the window size
};

// Finds earlier occurrences through hash chains: m_head holds the newest position of each hash and
// m_prev links every position to the one before it with the same hash. Positions must be inserted
// in rising order, and only after Best has been asked about them, or a position would match
// itself.
class tcMatcher {
public:
    tcMatcher(const std::uint8_t* data, std::size_t size, std::uint32_t window, tcSearch search)
        : m_data(data), m_size(size), m_window(window), m_search(search),
          m_head(1u << HASH_BITS, NO_POSITION), m_prev(size, NO_POSITION),
          m_lastPair(search.pairReach != 0 ? 1u << 16 : 0, NO_POSITION) {}

    void Insert(std::size_t pos) {
        if (m_search.pairReach != 0 && pos + 2 <= m_size) {
            m_lastPair[Pair(m_data + pos)] = static_cast<std::uint32_t>(pos);
        }
        if (pos + MIN_MATCH > m_size) {
            return;
        }
        const std::uint32_t h = Hash3(m_data + pos);
        m_prev[pos] = m_head[h];
        m_head[h] = static_cast<std::uint32_t>(pos);
    }

    // The match to take at `pos`; a length below 2 means a literal.
    tcMatch Best(std::size_t pos) const {
        const tcMatch longest = Longest(pos);
        return longest.length >= MIN_MATCH || m_search.pairReach == 0 ? longest : NearPair(pos);
    }

private:
    tcMatch Longest(std::size_t pos) const {
        tcMatch best;
        if (pos + MIN_MATCH > m_size) {
            return best;
        }
        const auto rest =
            static_cast<std::uint32_t>(std::min<std::size_t>(MAX_MATCH, m_size - pos));
        std::uint32_t candidate = m_head[Hash3(m_data + pos)];
        for (std::uint32_t chain = 0; candidate != NO_POSITION && chain < m_search.maxChain;
             ++chain) {
            // Chains run from newest to oldest, so once one candidate lies outside the window all
            // later ones do too.
            const std::size_t back = pos - candidate;
            if (back > m_window) {
                break;
            }
            // With overlapping allowed, the comparison may run past `pos` into the bytes being
            // matched. In a run of equal bytes a candidate 1 byte back can thus give a long copy.
            // Otherwise a candidate 4 bytes back gives at most 4.
            const auto limit =
                m_search.overlapping ? rest : std::min(rest, static_cast<std::uint32_t>(back));
            std::uint32_t length = 0;
            while (length < limit && m_data[candidate + length] == m_data[pos + length]) {
                ++length;
            }
            // Only a longer match replaces the best, so among equal lengths the nearest one wins.
            if (length > best.length) {
                best = {length, static_cast<std::uint32_t>(back)};
                if (length == limit) {
                    break;
                }
            }
            candidate = m_prev[candidate];
        }
        // Different byte triples can share a hash, so a candidate may agree in fewer than 3 bytes;
        // such results are dropped.
        return best.length >= MIN_MATCH ? best : tcMatch{};
    }

    tcMatch NearPair(std::size_t pos) const {
        if (pos + 2 > m_size) {
            return {};
        }
        // Only the latest position of each pair is remembered, so if that one is too near or too
        // far, no older one is tried.
        const std::uint32_t last = m_lastPair[Pair(m_data + pos)];
        // A pair one byte back would overlap itself.
        if (last == NO_POSITION || pos - last > m_search.pairReach || pos - last < 2) {
            return {};
        }
        return {2, static_cast<std::uint32_t>(pos - last)};
    }

    // Not owned: the buffer must outlive the matcher.
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::uint32_t m_window;
    tcSearch m_search;
    std::vector<std::uint32_t> m_head;
    std::vector<std::uint32_t> m_prev;
    std::vector<std::uint32_t> m_lastPair;
};

} // namespace

std::vector<std::uint8_t> ImplodeStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t dictionaryBits, bool endCode,
                                        tcPacker packer) {
    tcImplodeWriter writer(dictionaryBits);
    // 4, 5 and 6 bits give 1024, 2048 and 4096 bytes.
    const std::uint32_t window = 1u << (dictionaryBits + 6);
    tcMatcher matcher(data, size, window, SearchOf(packer));
    std::size_t pos = 0;
    while (pos < size) {
        const tcMatch match = matcher.Best(pos);
        const std::uint32_t step = match.length >= 2 ? match.length : 1;
        if (step > 1) {
            // The writer counts distances from 0, so a source 1 byte back is distance 0.
            writer.Copy(match.length, match.back - 1);
        } else {
            writer.Literal(data[pos]);
        }
        // Positions inside a copy are inserted as well, so that later matches can start in the
        // middle of it.
        for (std::uint32_t i = 0; i < step; ++i) {
            matcher.Insert(pos + i);
        }
        pos += step;
    }
    if (endCode) {
        writer.EndOfStream();
    }
    return writer.Bytes();
}
