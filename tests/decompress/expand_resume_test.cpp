// Expand takes its copies from the output buffer and brings the window up to
// date only when it returns. A second call on the same decoder shows whether
// the window and its position then hold exactly what a window written byte
// by byte holds, also after a return at the limit inside a copy.
#include "decompress/decompressor.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "tests/support/files.h"
#include "tools/implode/implode_writer.h"

namespace {

// Expand as the format describes it, one byte at a time through the window,
// over tokens from the decoder's own ReadToken.
class tcByteByByteExpander {
public:
    explicit tcByteByByteExpander(const tcBytes& stream)
        : m_file(StreamOf(stream)), m_bits(m_file.get()) {
        testing::internal::CaptureStdout();
        m_decoder.emplace(m_bits);
        testing::internal::GetCapturedStdout();
        m_size = m_decoder->WindowSize();
    }

    tcBytes Expand(std::uint32_t limit) {
        tcBytes out;
        tcToken token{};
        token.nType = TOKEN_LITERAL;
        while (token.nType == TOKEN_LITERAL || token.nType == TOKEN_COPY) {
            m_decoder->ReadToken(token);
            if (token.nType == TOKEN_LITERAL) {
                out.push_back(token.nLiteral);
                m_window[m_pos] = token.nLiteral;
                m_pos = (m_pos + 1) % m_size;
                if (out.size() >= limit) {
                    return out;
                }
            } else if (token.nType == TOKEN_COPY) {
                std::uint32_t source = (m_pos - token.nDistance - 1) % m_size;
                std::uint32_t write = m_pos;
                for (std::uint32_t i = 0; i < token.nLength; ++i) {
                    const std::uint8_t byte = m_window[source];
                    out.push_back(byte);
                    m_window[write] = byte;
                    source = (source + 1) % m_size;
                    write = (write + 1) % m_size;
                    if (out.size() >= limit) {
                        return out;
                    }
                }
                m_pos = write;
            }
        }
        return out;
    }

    std::uint32_t WindowPos() const { return m_pos; }
    long StreamPos() const { return std::ftell(m_file.get()); }

private:
    tcFilePtr m_file;
    tcBitstream m_bits;
    std::optional<tcDecompressor> m_decoder;
    std::uint32_t m_size = 0;
    std::uint32_t m_pos = 0;
    std::uint8_t m_window[4096] = {};
};

struct tcExpanderUnderTest {
    explicit tcExpanderUnderTest(const tcBytes& stream) : file(StreamOf(stream)), bits(file.get()) {
        testing::internal::CaptureStdout();
        decoder.emplace(bits);
        testing::internal::GetCapturedStdout();
    }
    tcBytes Expand(std::uint32_t limit) {
        tcBytes buffer(limit);
        std::uint32_t count = 0;
        decoder->Expand(buffer.data(), count, limit);
        buffer.resize(count);
        return buffer;
    }
    tcFilePtr file;
    tcBitstream bits;
    std::optional<tcDecompressor> decoder;
};

// Random tokens, with copies reaching anywhere in the window, expanded in
// calls of random limits; each call's bytes, the window position and the
// stream position must match the byte-by-byte expansion.
TEST(ExpandInSeveralCalls, MatchesTheByteByByteWindow) {
    std::mt19937 engine(77);
    auto random = [&] { return static_cast<std::uint32_t>(engine()); };
    for (std::uint8_t dictionaryBits = 4; dictionaryBits <= 6; ++dictionaryBits) {
        const std::uint32_t window = 1u << (dictionaryBits + 6);
        for (int round = 0; round < 10; ++round) {
            tcImplodeWriter writer(dictionaryBits);
            for (int token = 0; token < 400; ++token) {
                if (random() % 3 == 0) {
                    writer.Literal(static_cast<std::uint8_t>(random()));
                } else {
                    const std::uint32_t length = 2 + random() % 517;
                    writer.Copy(length, random() % (length == 2 ? 256 : window));
                }
            }
            writer.EndOfStream();
            tcByteByByteExpander reference(writer.Bytes());
            tcExpanderUnderTest expander(writer.Bytes());
            for (int call = 0; call < 6; ++call) {
                const std::uint32_t limit = 1 + random() % (2 * window);
                ASSERT_EQ(expander.Expand(limit), reference.Expand(limit))
                    << "window " << window << ", round " << round << ", call " << call;
                ASSERT_EQ(expander.decoder->WindowPos(), reference.WindowPos());
                ASSERT_EQ(std::ftell(expander.file.get()), reference.StreamPos());
            }
        }
    }
}

} // namespace
