#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bundled sample: a synthetic PACKED.DAT in the real layout, the same
// bytes on every machine. Entry 0 is ARCH3D.BSA, little-endian mesh records;
// entry 1 is DAGGER.SND, 8-bit sound samples with silences between them;
// three small entries follow that Kestrune never reads.

// Sizes that give each entry two full chunks and a shorter third one while
// the archive stays under 3 MiB.
inline constexpr std::size_t SAMPLE_ARCH_BYTES = 2400000;
inline constexpr std::size_t SAMPLE_SND_BYTES = 3000000;

// Mesh records: per mesh a header, its vertices (three signed 32-bit
// coordinates) and its faces (a corner count, a texture and the corners'
// vertex indices), cut to exactly `size` bytes.
std::vector<std::uint8_t> SampleMeshes(std::size_t size);

// What the sounds hold: tones, noisy stretches and silences, or silence
// alone, which packs some 160 times over, into chunks of a few kilobytes.
enum class tcSampleSounds { Varied, Silent };

// Sound records: per sound a header (length, sample rate) and unsigned 8-bit
// samples, silence at 0x80, cut to exactly `size`.
std::vector<std::uint8_t> SampleSounds(std::size_t size,
                                       tcSampleSounds sounds = tcSampleSounds::Varied);

std::vector<std::uint8_t> SampleArchive(std::size_t archBytes, std::size_t sndBytes,
                                        tcSampleSounds sounds = tcSampleSounds::Varied);
