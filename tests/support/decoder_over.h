#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "decompress/decompressor.h"
#include "tests/support/files.h"
#include "tests/support/lines_log.h"
#include "tests/support/token_meaning.h"

// A decoder over given bytes, held in a temporary file, or over a stream the
// caller owns; its lines go to Lines(), never to standard output.
// Construction reads the stream header; a refused one leaves no decoder
// (Refused()), with its lines logged all the same.
class tcDecoderOver {
public:
    explicit tcDecoderOver(const tcBytes& stream);
    explicit tcDecoderOver(std::FILE* stream);
    tcDecoderOver(const tcDecoderOver&) = delete;
    tcDecoderOver& operator=(const tcDecoderOver&) = delete;

    bool Refused() const { return !m_decoder; }
    tcDecompressor& Decoder();
    const std::string& Lines() const { return m_log.Text(); }
    std::FILE* Stream() const { return m_pStream; }
    long StreamPos() const { return std::ftell(m_pStream); }

    tcToken Next();
    // One call of Expand with `limit`: the bytes stored. Fails the test if
    // Expand wrote past the limit.
    tcBytes Expand(std::uint32_t limit);

private:
    tcLinesLog m_log;
    tcFilePtr m_owned;
    std::FILE* m_pStream;
    tcBitstream m_bits;
    std::optional<tcDecompressor> m_decoder;
};

// Expand as the format describes it, one byte at a time through the window
// (tcTokenMeaning), over tokens that the decoder's ReadToken reads one byte
// at a time from the stream.
class tcTokenByTokenExpander {
public:
    explicit tcTokenByTokenExpander(const tcBytes& stream);

    // The bytes of one call with `limit`, as Expand would store them.
    tcBytes Expand(std::uint32_t limit);
    std::uint32_t WindowPos() const { return m_meaning.WindowPos(); }
    std::FILE* Stream() const { return m_decoder.Stream(); }
    long StreamPos() const { return m_decoder.StreamPos(); }

private:
    tcDecoderOver m_decoder;
    tcTokenMeaning m_meaning;
};
