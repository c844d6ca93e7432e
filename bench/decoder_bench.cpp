// Micro benchmarks of the decoder's hot paths, each reporting bytes per
// second: of input for the bit reader, of output for the token decoder and
// for Expand.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

#include "archive/archive_reader.h"
#include "decompress/bitstream.h"
#include "decompress/decompressor.h"
#include "tools/implode/compressor.h"
#include "tools/sample/sample_archive.h"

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

// Every decoder construction prints its "Literal setting" line; keep those
// lines out of the report.
class tcStdoutSilenced {
public:
    tcStdoutSilenced() : m_saved(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~tcStdoutSilenced() {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    tcStdoutSilenced(const tcStdoutSilenced&) = delete;
    tcStdoutSilenced& operator=(const tcStdoutSilenced&) = delete;

private:
    int m_saved;
};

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
void ReadTokens(benchmark::State& state, const tcBytes& content) {
    const tcBytes stream = ImplodeStream(content.data(), content.size(), 6);
    const auto file = StreamOf(stream);
    std::fseek(file.get(), 0, SEEK_SET);
    tcBitstream bits(file.get());
    tcDecompressor decoder = [&] {
        const tcStdoutSilenced silenced;
        return tcDecompressor(bits);
    }();
    std::int64_t produced = 0;
    for (auto _ : state) {
        std::fseek(file.get(), 2, SEEK_SET);
        bits = tcBitstream(file.get());
        tcToken token{};
        for (decoder.ReadToken(token); token.nType == TOKEN_LITERAL || token.nType == TOKEN_COPY;
             decoder.ReadToken(token)) {
            produced += token.nType == TOKEN_LITERAL ? 1 : token.nLength;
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

// One full chunk per iteration, as the extractor runs it: a new bit reader
// and decoder, then Expand up to the limit of 1,048,576 bytes. The content is
// the sample archive's: mesh records, and sounds with silences.
void ExpandChunk(benchmark::State& state, const tcBytes& content) {
    const auto dictionaryBits = static_cast<std::uint8_t>(state.range(0));
    const auto file =
        StreamOf(ImplodeStream(content.data(), content.size(), dictionaryBits, false));
    tcBytes buffer(CHUNK_BYTES);
    std::uint32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fseek(file.get(), 0, SEEK_SET);
        tcBitstream bits(file.get());
        tcDecompressor decoder = [&] {
            const tcStdoutSilenced silenced;
            return tcDecompressor(bits);
        }();
        state.ResumeTiming();
        decoder.Expand(buffer.data(), count, CHUNK_BYTES);
    }
    if (count != CHUNK_BYTES || buffer != content) {
        state.SkipWithError("the chunk did not expand to its content");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{CHUNK_BYTES});
}

void BM_ExpandMeshes(benchmark::State& state) {
    ExpandChunk(state, SampleMeshes(CHUNK_BYTES));
}
BENCHMARK(BM_ExpandMeshes)
    ->ArgName("dictionaryBits")
    ->DenseRange(4, 6)
    ->Unit(benchmark::kMillisecond);

void BM_ExpandSounds(benchmark::State& state) {
    ExpandChunk(state, SampleSounds(CHUNK_BYTES));
}
BENCHMARK(BM_ExpandSounds)
    ->ArgName("dictionaryBits")
    ->DenseRange(4, 6)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
