// Expand takes its copies from the output buffer and brings the window up to
// date only when it returns. A second call on the same decoder shows whether
// the window and its position then hold exactly what a window written byte
// by byte holds, also after a return at the limit inside a copy.
#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/decoder_over.h"
#include "tests/support/files.h"
#include "tests/support/random_tokens.h"
#include "tools/implode/implode_writer.h"

namespace {

// Random tokens, with copies reaching anywhere in the window, expanded in
// calls of random limits; each call's bytes, the window position and the
// stream position must match the byte-by-byte expansion.
TEST(ExpandInSeveralCalls, MatchesTheByteByByteWindow) {
    std::mt19937 engine(77);
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        const std::uint32_t window = 1u << (dictionaryBits + 6);
        for (int round = 0; round < 10; ++round) {
            tcImplodeWriter writer(dictionaryBits);
            PutRandomTokens(writer, dictionaryBits, 400, engine);
            writer.EndOfStream();
            tcTokenByTokenExpander reference(writer.Bytes());
            tcDecoderOver expander(writer.Bytes());
            for (int call = 0; call < 6; ++call) {
                const auto limit = static_cast<std::uint32_t>(1 + engine() % (2 * window));
                ASSERT_EQ(expander.Expand(limit), reference.Expand(limit))
                    << "window " << window << ", round " << round << ", call " << call;
                ASSERT_EQ(expander.Decoder().WindowPos(), reference.WindowPos());
                ASSERT_EQ(expander.StreamPos(), reference.StreamPos());
            }
        }
    }
}

} // namespace
