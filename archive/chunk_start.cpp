/*
 * Reads tokens from the offset and counts the bytes they would expand to, storing none, until a
 * window is full, the stream ends or a token cannot belong there.
 */
#include "archive/chunk_start.h"

#include "decompress/bitstream.h"
#include "decompress/decode_error.h"
#include "decompress/decompressor.h"

bool StartsLikeAChunk(tcArchiveReader& reader, long offset) {
    reader.ResumeAt(offset);
    tcBitstream bits(reader.Stream(), SilentLog());
    try {
        tcDecompressor decoder(bits, SilentLog());
        tcToken token{};
        for (std::uint32_t at = 0; at < decoder.WindowSize();) {
            decoder.ReadToken(token);
            switch (token.nType) {
            case tcTokenType::Literal: ++at; break;
            case tcTokenType::Copy:
                // With 5 bytes out, distance 4 passes and 5 fails; at 0 every copy fails.
                if (token.nDistance >= at) {
                    return false;
                }
                at += token.nLength;
                break;
            case tcTokenType::EndOfStream: return true;
            case tcTokenType::EndOfInput: return false;
            }
        }
    } catch (const tcDecodeError&) {
        return false;
    }
    return true;
}
