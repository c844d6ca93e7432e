// Micro benchmarks of the decoder's hot paths, each reporting bytes per
// second: of input for the bit reader, of output for the token decoder and
// for Expand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(KESTRUNE_HAVE_STORMLIB)
#include <StormLib.h>
#endif

#include "archive/archive_reader.h"
#include "bench/bench_sets.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "tools/implode/compressor.h"

namespace {

using tcBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t CHUNK_BYTES = 0x100000;

tcFilePtr StreamOf(const tcBytes& bytes) {
    tcFilePtr file(std::tmpfile());
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw std::runtime_error("cannot make a temporary stream");
    }
    return file;
}

// Bytes a compressor cannot shrink: a stream of literals.
tcBytes NoiseBytes(std::size_t size) {
    std::mt19937 random(1);
    tcBytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Repeats of 3 to 62 bytes from up to `reach` bytes back, with a fresh byte
// here and there: a stream of copies with a few literals.
tcBytes RepeatBytes(std::size_t size, std::size_t reach) {
    std::mt19937 random(2);
    tcBytes bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        if (bytes.size() > reach && random() % 8 != 0) {
            const std::size_t back = 1 + random() % reach;
            const std::size_t run = 3 + random() % 60;
            for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
                bytes.push_back(bytes[bytes.size() - back]);
            }
        } else {
            bytes.push_back(static_cast<std::uint8_t>(random() % 64));
        }
    }
    return bytes;
}

void BM_BitstreamGet(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const tcBytes bytes = NoiseBytes(1 << 16);
    const auto file = StreamOf(bytes);
    const std::size_t calls = bytes.size() * 8 / count;
    for (auto _ : state) {
        std::fseek(file.get(), 0, SEEK_SET);
        tcBitstream bits(file.get());
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < calls; ++i) {
            sum += bits.Get(count);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_BitstreamGet)->Arg(1)->Arg(2)->Arg(8);

// Tokens only, nothing stored: what the codes cost per byte they stand for.
void ReadTokens(benchmark::State& state, const tcBytes& content,
                tcPacker packer = tcPacker::Greedy) {
    const tcBytes stream = ImplodeStream(content.data(), content.size(), 6, true, packer);
    const auto file = StreamOf(stream);
    std::fseek(file.get(), 0, SEEK_SET);
    tcBitstream bits(file.get(), SilentLog());
    tcDecompressor decoder(bits, SilentLog());
    std::int64_t produced = 0;
    for (auto _ : state) {
        std::fseek(file.get(), 2, SEEK_SET);
        bits = tcBitstream(file.get(), SilentLog());
        tcToken token{};
        for (decoder.ReadToken(token);
             token.nType == tcTokenType::Literal || token.nType == tcTokenType::Copy;
             decoder.ReadToken(token)) {
            produced += token.nType == tcTokenType::Literal ? 1 : token.nLength;
        }
    }
    state.SetBytesProcessed(produced);
}

void BM_ReadTokenLiterals(benchmark::State& state) {
    ReadTokens(state, NoiseBytes(1 << 18));
}
BENCHMARK(BM_ReadTokenLiterals);

void BM_ReadTokenCopies(benchmark::State& state) {
    ReadTokens(state, RepeatBytes(1 << 18, 4000));
}
BENCHMARK(BM_ReadTokenCopies);

// The hard set's mix: short copies between literals.
void BM_ReadTokenHardMix(benchmark::State& state) {
    ReadTokens(state, BenchSounds(tcBenchSet::Hard, 1 << 18), tcPacker::Weak);
}
BENCHMARK(BM_ReadTokenHardMix);

// One full chunk per iteration, as the extractor runs it: a new bit reader
// and decoder, then Expand up to the limit of 1,048,576 bytes. The content is
// the sample archive's (mesh records, and sounds with silences) or the hard
// set's.
void ExpandChunk(benchmark::State& state, const tcBytes& content,
                 tcPacker packer = tcPacker::Greedy) {
    const auto dictionaryBits = static_cast<std::uint8_t>(state.range(0));
    const auto file =
        StreamOf(ImplodeStream(content.data(), content.size(), dictionaryBits, false, packer));
    tcBytes buffer(CHUNK_BYTES);
    std::uint32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fseek(file.get(), 0, SEEK_SET);
        tcBitstream bits(file.get(), SilentLog());
        tcDecompressor decoder(bits, SilentLog());
        state.ResumeTiming();
        decoder.Expand(buffer.data(), count, CHUNK_BYTES);
    }
    if (count != CHUNK_BYTES || buffer != content) {
        state.SkipWithError("the chunk did not expand to its content");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{CHUNK_BYTES});
}

void BM_ExpandMeshes(benchmark::State& state) {
    ExpandChunk(state, BenchMeshes(tcBenchSet::Easy, CHUNK_BYTES));
}
BENCHMARK(BM_ExpandMeshes)
    ->ArgName("dictionaryBits")
    ->DenseRange(4, 6)
    ->Unit(benchmark::kMillisecond);

void BM_ExpandSounds(benchmark::State& state) {
    ExpandChunk(state, BenchSounds(tcBenchSet::Easy, CHUNK_BYTES));
}
BENCHMARK(BM_ExpandSounds)
    ->ArgName("dictionaryBits")
    ->DenseRange(4, 6)
    ->Unit(benchmark::kMillisecond);

void BM_ExpandHardMeshes(benchmark::State& state) {
    ExpandChunk(state, BenchMeshes(tcBenchSet::Hard, CHUNK_BYTES), tcPacker::Weak);
}
BENCHMARK(BM_ExpandHardMeshes)->ArgName("dictionaryBits")->Arg(6)->Unit(benchmark::kMillisecond);

void BM_ExpandHardSounds(benchmark::State& state) {
    ExpandChunk(state, BenchSounds(tcBenchSet::Hard, CHUNK_BYTES), tcPacker::Weak);
}
BENCHMARK(BM_ExpandHardSounds)->ArgName("dictionaryBits")->Arg(6)->Unit(benchmark::kMillisecond);

// The race against a peer decoder: both expand the same chunk streams in
// memory, a slice of each set with its entries' mix (2 chunks of meshes to 3
// of sounds, as 11 MB to 16 MB). The streams all carry the end-of-stream
// code, which StormLib's explode needs to give a full chunk's last byte.
// RegisterRaces below runs them in rounds.
struct tcRaceSlice {
    std::vector<tcBytes> streams;
    std::vector<tcBytes> contents;
};

const tcRaceSlice& RaceSlice(tcBenchSet set) {
    static tcRaceSlice slices[2];
    tcRaceSlice& slice = slices[set == tcBenchSet::Easy ? 0 : 1];
    if (slice.streams.empty()) {
        for (const tcBytes& content :
             {BenchMeshes(set, 2 * CHUNK_BYTES), BenchSounds(set, 3 * CHUNK_BYTES)}) {
            for (tcBytes& stream : BenchChunkStreams(set, content, true)) {
                slice.streams.push_back(std::move(stream));
            }
            for (std::size_t start = 0; start < content.size(); start += CHUNK_BYTES) {
                slice.contents.emplace_back(content.begin() + static_cast<std::ptrdiff_t>(start),
                                            content.begin() +
                                                static_cast<std::ptrdiff_t>(start + CHUNK_BYTES));
            }
        }
    }
    return slice;
}

void RaceResult(benchmark::State& state, const tcRaceSlice& slice, const tcBytes& last) {
    if (last != slice.contents.back()) {
        state.SkipWithError("the last chunk did not expand to its content");
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(slice.streams.size() * CHUNK_BYTES));
}

// Kestrune over each stream through a C stream in memory, as the extractor
// reads its archive: a bit reader and a decoder per chunk, one Expand.
void RaceKestrune(benchmark::State& state, tcBenchSet set) {
    const tcRaceSlice& slice = RaceSlice(set);
    tcBytes buffer(CHUNK_BYTES);
    for (auto _ : state) {
        for (const tcBytes& stream : slice.streams) {
            const tcFilePtr file(
                fmemopen(const_cast<std::uint8_t*>(stream.data()), stream.size(), "rb"));
            tcBitstream bits(file.get(), SilentLog());
            tcDecompressor decoder(bits, SilentLog());
            std::uint32_t count = 0;
            decoder.Expand(buffer.data(), count, CHUNK_BYTES);
        }
    }
    RaceResult(state, slice, buffer);
}

#if defined(KESTRUNE_HAVE_STORMLIB)
void RaceStormLib(benchmark::State& state, tcBenchSet set) {
    const tcRaceSlice& slice = RaceSlice(set);
    tcBytes buffer(CHUNK_BYTES);
    for (auto _ : state) {
        for (const tcBytes& stream : slice.streams) {
            int size = static_cast<int>(CHUNK_BYTES);
            SCompExplode(buffer.data(), &size, const_cast<std::uint8_t*>(stream.data()),
                         static_cast<int>(stream.size()));
        }
    }
    RaceResult(state, slice, buffer);
}
#endif

// The race as rounds, each one run of kestrune and then one of StormLib on
// each set, registered in that order so that they run in it: a drift of the
// machine's speed then touches both runs of a round alike, and
// bench/extract.sh takes the ratio within each round. Named
// BM_Race<decoder>/set:<set>/round:<n>.
void RegisterRaces(int rounds) {
    for (int round = 1; round <= rounds; ++round) {
        for (const tcBenchSet set : {tcBenchSet::Easy, tcBenchSet::Hard}) {
            const std::string suffix =
                std::string("/set:") + BenchSetName(set) + "/round:" + std::to_string(round);
            benchmark::RegisterBenchmark(("BM_RaceKestrune" + suffix).c_str(), RaceKestrune, set)
                ->Unit(benchmark::kMillisecond);
#if defined(KESTRUNE_HAVE_STORMLIB)
            benchmark::RegisterBenchmark(("BM_RaceStormLib" + suffix).c_str(), RaceStormLib, set)
                ->Unit(benchmark::kMillisecond);
#endif
        }
    }
}

// --race_rounds=N, taken out before Google Benchmark sees the arguments.
int RaceRounds(int& argc, char** argv) {
    constexpr std::string_view OPTION = "--race_rounds=";
    int rounds = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, OPTION.size()) == OPTION) {
            rounds = std::max(1, std::atoi(argv[i] + OPTION.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return rounds;
}

} // namespace

int main(int argc, char** argv) {
    RegisterRaces(RaceRounds(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
