/*
 * Generates mesh and sound data from seeded pseudo-random draws and packs it into an archive. Each
 * generator seeds its own tcSampleRandom and appends whole records or runs to a tcByteSink until
 * that is full; Take then cuts the excess, and SampleArchive passes the results to BuildArchive.
 * Each draw advances the generator's state, so adding, removing or reordering a call to Next or
 * Between changes the bytes that follow.
 */
#include "tools/sample/sample_archive.h"

#include <algorithm>
#include <array>

#include "tools/implode/archive_builder.h"

namespace {

// A fixed generator of our own: the standard distributions are not the same
// on every library, and the sample must be.
class tcSampleRandom {
public:
    // The seed must not be zero: shifts and exclusive-ors of a zero state give zero again, so
    // every draw would be 0.
    explicit tcSampleRandom(std::uint32_t seed) : m_nState(seed) {}

    std::uint32_t Next() {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return m_nState;
    }
    // From `low` to `high`, both included.
    std::int32_t Between(std::int32_t low, std::int32_t high) {
        // The remainder picks one of high - low + 1 values: for -3 to 3 it is 0 to 6, and adding
        // low gives -3 to 3. `high` must not be below `low`.
        return low + static_cast<std::int32_t>(Next() % static_cast<std::uint32_t>(high - low + 1));
    }

private:
    std::uint32_t m_nState;
};

class tcByteSink {
public:
    // The extra room takes what a generator writes past `size` before it next checks Full; a
    // longer overshoot merely makes the vector grow.
    explicit tcByteSink(std::size_t size) : m_nSize(size) { m_bytes.reserve(size + 4096); }

    bool Full() const { return m_bytes.size() >= m_nSize; }
    void Put8(std::uint32_t value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void Put16(std::uint32_t value) {
        Put8(value);
        Put8(value >> 8);
    }
    void Put32(std::int32_t value) {
        // Shifting the unsigned form keeps the two's complement bytes of negative coordinates: -64
        // becomes 0xFFFFFFC0 and is stored as C0 FF FF FF.
        const auto bits = static_cast<std::uint32_t>(value);
        Put16(bits);
        Put16(bits >> 16);
    }
    std::vector<std::uint8_t> Take() {
        // Cuts a record or run that crossed the requested size, possibly in its middle. Call this
        // last, as the bytes are moved out of the sink.
        m_bytes.resize(m_nSize);
        return std::move(m_bytes);
    }

private:
    std::size_t m_nSize;
    std::vector<std::uint8_t> m_bytes;
};

struct tcVertex {
    std::int32_t x, y, z;
};

// The game's models are mostly variations of a few shapes: a handful of
// prototypes, each placed many times with other offsets and textures, keeps
// repeats within the compressor's window as in the real file.
std::vector<tcVertex> Prototype(tcSampleRandom& random) {
    const std::int32_t width = random.Between(2, 16) * 64;
    const std::int32_t depth = random.Between(2, 16) * 64;
    const std::int32_t height = random.Between(1, 12) * 64;
    const int floors = random.Between(1, 4);
    std::vector<tcVertex> vertices;
    // The loop includes `floors` itself, so there is one ring of four corners more than there are
    // floors: 2 floors give 3 rings and 12 vertices. The face code in SampleMeshes relies on this
    // grouping by four and on the corner order within a ring.
    for (int floor = 0; floor <= floors; ++floor) {
        const std::int32_t y = -height * floor;
        for (const auto& [x, z] : std::array<std::array<std::int32_t, 2>, 4>{
                 {{-width, -depth}, {width, -depth}, {width, depth}, {-width, depth}}}) {
            vertices.push_back({x, y, z});
        }
    }
    return vertices;
}

} // namespace

std::vector<std::uint8_t> SampleMeshes(std::size_t size) {
    tcSampleRandom random(0x41524348);
    tcByteSink out(size);
    std::vector<std::vector<tcVertex>> prototypes;
    for (int i = 0; i < 400; ++i) {
        prototypes.push_back(Prototype(random));
    }
    std::int32_t meshId = 0;
    while (!out.Full()) {
        const auto& shape = prototypes[random.Next() % prototypes.size()];
        const int copies = random.Between(1, 3);
        const std::int32_t texture = random.Between(0, 511);
        // The copies share shape and texture and differ only in mesh id and offset, which leaves
        // long repeats close together.
        for (int copy = 0; copy < copies && !out.Full(); ++copy) {
            const std::int32_t dx = random.Between(-64, 64) * 32;
            const std::int32_t dz = random.Between(-64, 64) * 32;
            const auto rings = static_cast<std::uint32_t>(shape.size() / 4);
            // Four walls for each pair of neighbouring rings, plus the roof: 3 rings give 2 * 4 +
            // 1 = 9 faces. This count must match the faces written below.
            const std::uint32_t faces = (rings - 1) * 4 + 1;
            out.Put32(meshId++);
            out.Put16(static_cast<std::uint32_t>(shape.size()));
            out.Put16(faces);
            for (const tcVertex& v : shape) {
                out.Put32(v.x + dx);
                out.Put32(v.y);
                out.Put32(v.z + dz);
            }
            // Walls between successive rings of four corners, then a roof.
            for (std::uint32_t ring = 0; ring + 4 < shape.size(); ring += 4) {
                // The modulo closes the ring: with ring 0 and side 3 the corners are 3, 0, 4 and
                // 7, joining the last corner to the first. The outer loop stops before the last
                // ring, which has none after it.
                for (std::uint32_t side = 0; side < 4; ++side) {
                    out.Put8(4);
                    out.Put16(static_cast<std::uint32_t>(texture) + side);
                    out.Put16(ring + side);
                    out.Put16(ring + (side + 1) % 4);
                    out.Put16(ring + 4 + (side + 1) % 4);
                    out.Put16(ring + 4 + side);
                }
            }
            // The last ring starts four vertices before the end: with 12 vertices the roof uses 8
            // to 11.
            const auto roof = static_cast<std::uint32_t>(shape.size() - 4);
            out.Put8(4);
            out.Put16(static_cast<std::uint32_t>(texture) + 4);
            for (std::uint32_t corner = 0; corner < 4; ++corner) {
                out.Put16(roof + corner);
            }
        }
    }
    return out.Take();
}

std::vector<std::uint8_t> SampleSounds(std::size_t size, tcSampleSounds sounds) {
    constexpr std::uint32_t SILENCE = 0x80;
    tcSampleRandom random(0x534e4421);
    tcByteSink out(size);
    while (!out.Full()) {
        // A sound: its header, then a few tones and noises with gaps.
        const std::uint32_t length = static_cast<std::uint32_t>(random.Between(8000, 60000));
        out.Put32(static_cast<std::int32_t>(length));
        out.Put16(11025);
        out.Put16(0);
        std::uint32_t written = 0;
        while (written < length && !out.Full()) {
            // Of ten equally weighted kinds, 0 to 2 give silence, 3 to 6 a tone and 7 to 9 noise.
            // A silent sample still makes this draw but ignores it.
            const int kind = random.Between(0, 9);
            const auto run = static_cast<std::uint32_t>(random.Between(300, 6000));
            if (kind < 3 || sounds == tcSampleSounds::Silent) {
                for (std::uint32_t i = 0; i < run; ++i) {
                    out.Put8(SILENCE);
                }
            } else if (kind < 7) {
                // A triangle tone: one period repeats exactly for the run.
                const std::int32_t period = random.Between(8, 120);
                const std::int32_t amplitude = random.Between(10, 120);
                for (std::uint32_t i = 0; i < run; ++i) {
                    const std::int32_t phase = static_cast<std::int32_t>(i) % period;
                    // Climbs for half a period and falls back for the rest. With period 8 and
                    // amplitude 10, rise goes 0, 1, 2, 3, 4, 3, 2, 1 and the samples go 118, 123,
                    // 128, 133, 138, 133, 128, 123.
                    const std::int32_t rise = phase < period / 2 ? phase : period - phase;
                    out.Put8(
                        static_cast<std::uint32_t>(static_cast<std::int32_t>(SILENCE) - amplitude +
                                                   2 * amplitude * rise / std::max(period / 2, 1)));
                }
            } else {
                // Breath or wind: a small random walk around the silence level.
                std::int32_t level = static_cast<std::int32_t>(SILENCE);
                for (std::uint32_t i = 0; i < run; ++i) {
                    // The clamp keeps the walk within 32 of the silence level, however long the
                    // run.
                    level = std::clamp(level + random.Between(-3, 3), 96, 160);
                    out.Put8(static_cast<std::uint32_t>(level));
                }
            }
            written += run;
        }
    }
    return out.Take();
}

std::vector<std::uint8_t> SampleArchive(std::size_t archBytes, std::size_t sndBytes,
                                        tcSampleSounds sounds) {
    // The generators restart from their seeds on each call, so BLOCKS.BSA repeats the opening 6000
    // bytes of ARCH3D.BSA when that is at least as long. The small entries also vary the
    // dictionary: 5 and 4 bits, against the default 6.
    return BuildArchive({
        ImplodedEntry("ARCH3D.BSA", SampleMeshes(archBytes)),
        ImplodedEntry("DAGGER.SND", SampleSounds(sndBytes, sounds)),
        ImplodedEntry("BLOCKS.BSA", SampleMeshes(6000), 5),
        ImplodedEntry("MIDI.BSA", SampleSounds(3000), 4),
        ImplodedEntry("README.TXT", {'N', 'o', 't', ' ', 'r', 'e', 'a', 'd', '.', '\n'}),
    });
}
