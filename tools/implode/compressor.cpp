#include "tools/implode/compressor.h"

#include <algorithm>

#include "tools/implode/implode_writer.h"

namespace {

constexpr std::uint32_t MIN_MATCH = 3;
constexpr std::uint32_t MAX_MATCH = 518;
constexpr std::uint32_t HASH_BITS = 15;
constexpr std::uint32_t MAX_CHAIN = 24;
constexpr std::uint32_t NO_POSITION = 0xFFFFFFFFu;

std::uint32_t Hash3(const std::uint8_t* p) {
    const std::uint32_t v =
        p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

struct tcMatch {
    std::uint32_t length = 0;
    std::uint32_t back = 0; // how far back the source starts, 1 to the window size
};

class tcMatcher {
public:
    tcMatcher(const std::uint8_t* data, std::size_t size, std::uint32_t window)
        : m_data(data), m_size(size), m_window(window), m_head(1u << HASH_BITS, NO_POSITION),
          m_prev(size, NO_POSITION) {}

    void Insert(std::size_t pos) {
        if (pos + MIN_MATCH > m_size) {
            return;
        }
        const std::uint32_t h = Hash3(m_data + pos);
        m_prev[pos] = m_head[h];
        m_head[h] = static_cast<std::uint32_t>(pos);
    }

    tcMatch Longest(std::size_t pos) const {
        tcMatch best;
        if (pos + MIN_MATCH > m_size) {
            return best;
        }
        const std::uint32_t limit =
            static_cast<std::uint32_t>(std::min<std::size_t>(MAX_MATCH, m_size - pos));
        std::uint32_t candidate = m_head[Hash3(m_data + pos)];
        for (std::uint32_t chain = 0; candidate != NO_POSITION && chain < MAX_CHAIN; ++chain) {
            const std::size_t back = pos - candidate;
            if (back > m_window) {
                break;
            }
            std::uint32_t length = 0;
            while (length < limit && m_data[candidate + length] == m_data[pos + length]) {
                ++length;
            }
            if (length > best.length) {
                best = {length, static_cast<std::uint32_t>(back)};
                if (length == limit) {
                    break;
                }
            }
            candidate = m_prev[candidate];
        }
        return best;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::uint32_t m_window;
    std::vector<std::uint32_t> m_head;
    std::vector<std::uint32_t> m_prev;
};

} // namespace

std::vector<std::uint8_t> ImplodeStream(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t dictionaryBits, bool endCode) {
    tcImplodeWriter writer(dictionaryBits);
    tcMatcher matcher(data, size, 1u << (dictionaryBits + 6));
    std::size_t pos = 0;
    while (pos < size) {
        const tcMatch match = matcher.Longest(pos);
        const std::uint32_t step = match.length >= MIN_MATCH ? match.length : 1;
        if (step > 1) {
            writer.Copy(match.length, match.back - 1);
        } else {
            writer.Literal(data[pos]);
        }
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
