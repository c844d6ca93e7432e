/*
 * Runs a decoder over test bytes and guards what it stores. Construction settles the stream and
 * tries to make the decoder; later reads go through Decoder(), which throws if the header was
 * refused. The token-by-token class draws single tokens from such a decoder and applies them to a
 * window model, as a reference for Expand.
 */
#include "tests/support/decoder_over.h"

#include <gtest/gtest.h>

#include <stdexcept>

tcDecoderOver::tcDecoderOver(const tcBytes& stream) : tcDecoderOver(StreamOf(stream).release()) {
    // Takes back the pointer released above, so the stream goes with this object; the FILE*
    // constructor leaves m_owned empty.
    m_owned.reset(m_pStream);
}

tcDecoderOver::tcDecoderOver(std::FILE* stream) : m_pStream(stream), m_bits(stream, m_log) {
    try {
        m_decoder.emplace(m_bits, m_log);
    } catch (const tcDecodeError&) {
        // Refused(): the lines say why.
    }
}

tcDecompressor& tcDecoderOver::Decoder() {
    if (!m_decoder) {
        throw std::logic_error("the decoder refused its stream header: " + Lines());
    }
    return *m_decoder;
}

tcToken tcDecoderOver::Next() {
    tcToken token{};
    Decoder().ReadToken(token);
    return token;
}

tcBytes tcDecoderOver::Expand(std::uint32_t limit) {
    constexpr std::uint8_t UNTOUCHED = 0xEE;
    // Sixteen guard bytes follow the limit: with a limit of 10, indexes 10 to 25 must still hold
    // 0xEE.
    tcBytes buffer(std::size_t{limit} + 16, UNTOUCHED);
    std::uint32_t count = 12345;
    Decoder().Expand(buffer.data(), count, limit);
    EXPECT_LE(count, limit);
    for (std::size_t i = limit; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], UNTOUCHED) << "stored past the limit at " << i;
    }
    buffer.resize(count);
    return buffer;
}

tcTokenByTokenExpander::tcTokenByTokenExpander(const tcBytes& stream)
    : m_decoder(stream), m_meaning(m_decoder.Decoder().WindowSize()) {}

tcBytes tcTokenByTokenExpander::Expand(std::uint32_t limit) {
    // Only the output is cleared; the window and its position carry over to the next call.
    m_meaning.Output().clear();
    while (m_meaning.Apply(m_decoder.Next(), limit)) {
    }
    return m_meaning.Output();
}
