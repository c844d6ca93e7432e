#include "decompress/decompressor.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "decompress/fixed_codes.h"

tcDecompressor::tcDecompressor(tcBitstream& bitstream, tcDecoderLog& log)
    : m_pBitstream(&bitstream) {
    const std::int32_t mode = m_pBitstream->Get(8);
    log.Line("Literal setting: " + std::to_string(mode));
    if (mode == 1) {
        ReportDecodeError(log, "Variable-length literals are not supported.");
    }
    if (mode != 0) {
        ReportDecodeError(log, "Bad header.");
    }
    const std::int32_t dictionaryBits = m_pBitstream->Get(8);
    m_nDictionaryBits = static_cast<std::uint8_t>(dictionaryBits);
    if (dictionaryBits < 4 || dictionaryBits > 6) {
        ReportDecodeError(log, "Bad second header byte.");
    }
    m_nWindowSize = 1u << (dictionaryBits + 6);
    m_nWindowPos = 0;
}

namespace {

// Copies at most this long are the common case; for them a call to memcpy,
// or a loop whose end the processor cannot foresee, costs more than the bytes.
constexpr std::uint32_t SHORT_COPY = 16;

// On Windows memcpy is the C runtime's, a call into its DLL, and under Wine
// a slow one: 24 ns for 17 to 64 bytes, where glibc's takes 14. In
// WebAssembly a copy of a length not known is a memory.copy, which the
// engine runs as a call out of the module's code. There copies up to four
// times SHORT_COPY bytes take four moves of SHORT_COPY bytes, spread as
// those of the shortest class are.
#if defined(_WIN32) || defined(__wasm__)
constexpr std::uint32_t INLINE_COPY = 4 * SHORT_COPY;
#else
constexpr std::uint32_t INLINE_COPY = SHORT_COPY;
#endif

// SIZE bytes from `from` to `out`, all loaded before any is stored, so that
// the two may overlap.
template <std::uint32_t SIZE> inline void Move(std::uint8_t* out, const std::uint8_t* from) {
    std::uint8_t bytes[SIZE];
    std::memcpy(bytes, from, SIZE);
    std::memcpy(out, bytes, SIZE);
}

// `length` bytes from `from` to `out`, ranges that do not overlap. Up to
// SHORT_COPY bytes take fixed-size moves, whatever the length within their
// size class, so that the lengths most copies have share one path with no
// branch to miss. With ROOM_PAST, the output has SHORT_COPY bytes more that
// may be stored over: one move of 8 or 16 bytes then takes the bytes after
// the copy's source along, or those at `out` and after, none of which the
// copy gives. Without, the moves overlap each other: from 2 to 8 bytes, four
// moves of 2 bytes spread evenly from end to end, no two more than 2 bytes
// apart.
template <bool ROOM_PAST>
inline void CopyApart(std::uint8_t* out, const std::uint8_t* from, std::uint32_t length) {
    const auto move2 = [out, from](std::uint32_t at) { std::memcpy(out + at, from + at, 2); };
    if (ROOM_PAST && length <= 8) {
        Move<8>(out, from);
    } else if (ROOM_PAST && length <= SHORT_COPY) {
        Move<SHORT_COPY>(out, from);
    } else if (length > INLINE_COPY) {
        std::memcpy(out, from, length);
    } else if (length > SHORT_COPY) {
        const auto moveShort = [out, from](std::uint32_t at) {
            std::memcpy(out + at, from + at, SHORT_COPY);
        };
        moveShort(0);
        moveShort((length - SHORT_COPY) / 3);
        moveShort((length - SHORT_COPY) * 2 / 3);
        moveShort(length - SHORT_COPY);
    } else if (length > 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + length - 8, from + length - 8, 8);
    } else if (length >= 2) {
        move2(0);
        move2((length - 2) / 3);
        move2((length - 2) * 2 / 3);
        move2(length - 2);
    } else {
        out[0] = from[0];
    }
}

// Each of the `length` bytes at `out` repeats the byte `back` before it. A
// copy longer than its distance reaches the bytes it has itself just written,
// so the run of `back` bytes repeats: a long one is copied in pieces that each
// read only bytes already in place, a whole number of runs at a time.
template <bool ROOM_PAST>
inline void RepeatBack(std::uint8_t* out, std::uint32_t back, std::uint32_t length) {
    const std::uint8_t* from = out - back;
    if (length <= back) {
        CopyApart<ROOM_PAST>(out, from, length);
    } else if (back == 1) {
        std::memset(out, *from, length);
    } else if (length <= SHORT_COPY) {
        // Forward, byte by byte: every read comes after the write it repeats.
        for (std::uint32_t i = 0; i < length; ++i) {
            out[i] = from[i];
        }
    } else {
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t piece = std::min(done + back, length - done);
            std::memcpy(out + done, from, piece);
            done += piece;
        }
    }
}

} // namespace

// Copies `length` bytes to dst[at], each equal to the byte produced `back`
// bytes before it; with ROOM_PAST, where dst has SHORT_COPY bytes more past
// them that it may store over.
template <bool ROOM_PAST>
inline void tcDecompressor::Copy(std::uint8_t* dst, std::uint32_t at, std::uint32_t back,
                                 std::uint32_t length) {
    if (back <= at) {
        RepeatBack<ROOM_PAST>(dst + at, back, length);
    } else {
        CopyAcrossCallStart(dst, at, back, length);
    }
}

// A copy that reaches back before this call's first byte, which only the
// first window's worth of a chunk can: those bytes are still in the window,
// since it is written only when the call ends.
void tcDecompressor::CopyAcrossCallStart(std::uint8_t* dst, std::uint32_t at, std::uint32_t back,
                                         std::uint32_t length) {
    const std::uint32_t fromWindow = std::min(back - at, length);
    const std::uint32_t mask = m_nWindowSize - 1;
    for (std::uint32_t i = 0; i < fromWindow; ++i) {
        dst[at + i] = m_window[(m_nWindowPos + at + i - back) & mask];
    }
    if (fromWindow < length) {
        RepeatBack<false>(dst + at + fromWindow, back, length - fromWindow);
    }
}

// Puts the call's last bytes (at most a window's worth) where a window
// written byte by byte would have them.
void tcDecompressor::KeepHistory(const std::uint8_t* dst, std::uint32_t count) {
    const std::uint32_t mask = m_nWindowSize - 1;
    for (std::uint32_t i = count - std::min(count, m_nWindowSize); i < count; ++i) {
        m_window[(m_nWindowPos + i) & mask] = dst[i];
    }
}

// Within one call the output buffer is its own history: a copy reads its
// source from dst, and from the window only where it reaches back before the
// call's first byte. The window catches up once, when the call ends, and then
// holds what a window written byte by byte would hold.
void tcDecompressor::Expand(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit) {
    switch (m_nDictionaryBits) {
    case 4: ExpandWith<4>(dst, count, limit); break;
    case 5: ExpandWith<5>(dst, count, limit); break;
    default: ExpandWith<6>(dst, count, limit); break;
    }
}

template <std::uint32_t DICTIONARY_BITS>
tcBitCursor tcDecompressor::CarefulToken(tcBitCursor bits, tcToken& token) {
    bits.RefillNearTheEnd();
    ReadToken(bits, token, DICTIONARY_BITS);
    return bits;
}

namespace {

// A literal takes 9 bits: its flag 0, then the byte.
constexpr std::uint32_t LITERAL_BITS = 9;
constexpr std::uint32_t RUN_LITERALS = 6;
constexpr std::uint32_t RUN_BITS = RUN_LITERALS * LITERAL_BITS;

// The longest codes of a copy after its flag: a length code with its extra
// bits, then a distance code with the low bits of the largest window.
constexpr std::uint32_t LongestLengthCode() {
    std::uint32_t longest = 0;
    for (const tcLengthCode& code : LENGTH_CODES) {
        longest = std::max(longest, CodeBitCount(code.bits) + code.extraBits);
    }
    return longest;
}
constexpr std::uint32_t LongestDistanceCode() {
    std::uint32_t longest = 0;
    for (const std::string_view code : DISTANCE_CODES) {
        longest = std::max(longest, CodeBitCount(code));
    }
    return longest + 6;
}
constexpr std::uint32_t LONGEST_COPY_CODES = LongestLengthCode() + LongestDistanceCode();

// The flags of six literals in a row.
constexpr std::uint64_t RunFlags() {
    std::uint64_t flags = 0;
    for (std::uint32_t i = 0; i < RUN_LITERALS; ++i) {
        flags |= std::uint64_t{1} << (i * LITERAL_BITS);
    }
    return flags;
}

// The bytes 0xFF at each of the bit positions `starts`.
constexpr std::uint64_t BytesAt(std::initializer_list<std::uint32_t> starts) {
    std::uint64_t mask = 0;
    for (const std::uint32_t start : starts) {
        mask |= std::uint64_t{0xFF} << start;
    }
    return mask;
}

// The bytes that the six literals of a run would carry, literal i from bit
// 9i + 1 of the word, as the six lowest bytes of the result, literal 0
// lowest; the two above them are 0. Shifted down by 1, literals 0, 2 and 4
// start at bits 0, 18 and 36; by 2, literals 1, 3 and 5 at 8, 26 and 44. So
// they lie in pairs, side by side, which then move down by 0, 2 and 4 bits.
// Where a 64-bit shift is not one instruction, the word's halves are taken
// apart: literal 3, which straddles them, is put together from both.
constexpr std::uint64_t RunBytes(std::uint64_t word) {
    if constexpr (computed_codes::WIDE_SHIFTS) {
        const std::uint64_t pairs =
            ((word >> 1) & BytesAt({0, 18, 36})) | ((word >> 2) & BytesAt({8, 26, 44}));
        return (pairs & 0xFFFFu) | ((pairs >> 2) & 0xFFFF0000u) | ((pairs >> 4) & 0xFFFF00000000u);
    } else {
        const auto low = static_cast<std::uint32_t>(word);
        const auto high = static_cast<std::uint32_t>(word >> 32);
        // Of literal 3, the low half holds the low 4 bits, at 26 once moved.
        const std::uint32_t pairs = ((low >> 1) & static_cast<std::uint32_t>(BytesAt({0, 18}))) |
                                    ((low >> 2) & static_cast<std::uint32_t>(BytesAt({8, 26})));
        const std::uint32_t first = (pairs & 0xFFFFu) | ((pairs >> 2) & 0x0FFF0000u) | high << 28;
        const std::uint32_t last = ((high >> 5) & 0xFFu) | ((high >> 6) & 0xFF00u);
        return std::uint64_t{last} << 32 | first;
    }
}

// The word that carries `bytes` as six literals, for the check below.
constexpr std::uint64_t RunWord(std::uint64_t bytes) {
    std::uint64_t word = 0;
    for (std::uint32_t i = 0; i < RUN_LITERALS; ++i) {
        word |= ((bytes >> (8 * i)) & 0xFF) << (LITERAL_BITS * i + 1);
    }
    return word;
}
static_assert(RunBytes(RunWord(0x8C4A2E1DB3F7u)) == 0x8C4A2E1DB3F7u &&
                  RunBytes(~RunWord(0xFFFFFFFFFFFFu)) == 0,
              "RunBytes takes each literal's byte, and no other bit");

// Stores `bytes` at `to`, the lowest first.
inline void StoreWord(std::uint8_t* to, std::uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &bytes, sizeof bytes);
    } else {
        for (std::uint32_t i = 0; i < sizeof bytes; ++i) {
            to[i] = static_cast<std::uint8_t>(bytes >> (8 * i));
        }
    }
}

// The bits of the run of literals that `word` starts with: those before its
// first flag set, or all six literals' bits where none of theirs is. Where
// the machine's words are 32 bits, the library's 64-bit count of trailing
// zeros is a call and its 32-bit count tests for 0 with a branch that no
// predictor foresees here: the half that holds the first flag is picked
// without one. There the flags are picked out of each half too, as 32-bit
// values; out of the whole word, GCC's i686 code sent both halves through
// the stack.
inline std::uint32_t RunBits(std::uint64_t word) {
    constexpr std::uint64_t PAST_THE_RUN = std::uint64_t{1} << RUN_BITS;
#if defined(__i386__) && defined(__GNUC__)
    static_assert(RUN_BITS >= 32, "the bit past the run in the high half");
    const std::uint32_t low =
        static_cast<std::uint32_t>(word) & static_cast<std::uint32_t>(RunFlags());
    const std::uint32_t high =
        (static_cast<std::uint32_t>(word >> 32) & static_cast<std::uint32_t>(RunFlags() >> 32)) |
        static_cast<std::uint32_t>(PAST_THE_RUN >> 32);
    const std::uint32_t inHigh = low == 0;
    return static_cast<std::uint32_t>(__builtin_ctz(low | (high & (0u - inHigh)))) + 32 * inHigh;
#else
    return static_cast<std::uint32_t>(std::countr_zero((word & RunFlags()) | PAST_THE_RUN));
#endif
}

// The literals in a run of `runBits` bits, a multiple of LITERAL_BITS: for
// those up to RUN_BITS, runBits * 57 / 512 is runBits / 9, a multiply by a
// small constant. A division by 9 is a widening multiply, which on i686 ties
// up two fixed registers that GCC spilled the fast loop's values for.
constexpr std::uint32_t LiteralsOf(std::uint32_t runBits) {
    return runBits * 57 >> 9;
}

// LiteralsOf() counts the literals of every run up to RUN_LITERALS.
constexpr bool CountsEveryRun() {
    for (std::uint32_t literals = 0; literals <= RUN_LITERALS; ++literals) {
        if (LiteralsOf(literals * LITERAL_BITS) != literals) {
            return false;
        }
    }
    return true;
}
static_assert(CountsEveryRun());

// A copy's bits after its flag, from the low half of the word in hand, so
// that the cursor then skips the whole copy in one step.
class tcCopyBits {
public:
    static constexpr std::uint32_t HELD = 31;

    explicit tcCopyBits(std::uint64_t word)
        : m_nLengthCode(static_cast<std::uint32_t>(word) >> 1), m_nBits(m_nLengthCode) {}

    // The bits after the flag, the length code's first, as they were before
    // any was taken.
    std::uint32_t LengthCode() const { return m_nLengthCode; }

    std::uint32_t Peek(std::uint32_t count) const { return m_nBits & ((1u << count) - 1u); }
    std::uint32_t Take(std::uint32_t count) {
        const std::uint32_t bits = Peek(count);
        m_nBits >>= count;
        m_nTaken += count;
        return bits;
    }
    // With the flag.
    std::uint32_t TokenBits() const { return 1 + m_nTaken; }

private:
    std::uint32_t m_nLengthCode;
    std::uint32_t m_nBits;
    std::uint32_t m_nTaken = 0;
};

// The budgets of the fast loop's bits, as its opening comment sums them.
static_assert(RUN_BITS <= tcBitCursor::REFILL_BITS, "six literals in the bits of one refill");
static_assert(LONGEST_COPY_CODES <= tcCopyBits::HELD, "a copy's codes in the bits of tcCopyBits");
static_assert(1 + LONGEST_COPY_CODES <= tcBitCursor::REFILL_BITS,
              "the longest token within one refill");

// Below fastEnd, the output has room for a run of literals and the longest
// copy.
constexpr std::uint32_t ROOM = RUN_LITERALS + LONGEST_COPY;

// The turns of the fast loop that surely fit, so that within them nothing
// needs a test: each begins below fastEnd and stores fewer than ROOM bytes,
// and takes two refills at most.
inline std::uint32_t SureTurns(const tcBitCursor& bits, std::uint32_t at, std::uint32_t fastEnd) {
    const std::uint32_t fit = at < fastEnd ? (fastEnd - at + ROOM - 1) / ROOM : 0;
    return std::min(fit, bits.SureRefills() / 2);
}

} // namespace

// The fast loop. On entry to each of its SureTurns() turns:
//   - the output holds at least ROOM = 6 + 518 = 524 bytes more: a turn
//     stores a run of up to 6 literals, or up to 5 and then a copy of up to
//     LONGEST_COPY = 518 bytes, 523 at most; the 8 bytes of a run's word,
//     and the 16 of a short copy's move after at most 5 literals, reach no
//     further;
//   - the read-ahead buffer holds a word (8 bytes) more for each of the
//     turn's two refills: a refill moves on 7 bytes at most;
//   - each refill leaves REFILL_BITS = 56 bits or more in hand, 63 at most:
//     a run of six literals takes 6 * 9 = 54, a copy 1 + 15 + 14 = 30 (its
//     flag, the longest length code 7 with 8 extra bits, the longest
//     distance code 8 with 6 low bits), and the end code is a copy's flag
//     and length code;
//   - the low half of the word in hand holds a copy's 30 bits: its 29 after
//     the flag are within the 31 that tcCopyBits holds.
// So nothing within a turn tests for the end of the input or the output.
//
// A token's flag says literal or copy, a branch that no predictor foresees
// where the two are mixed. So literals are taken a run at a time: the first
// flag that is set among the next six ends the run, and the six bytes they
// would carry are stored as one word of 8 bytes, with no branch. Those past
// the run are stored over by what follows. Then one branch, foreseen mostly
// right, tells whether a copy follows. The end code reads as a copy of
// length END_OF_STREAM_LENGTH: there the fast loop stops, the run before it
// stored, and leaves the end code to the careful loop.
template <std::uint32_t DICTIONARY_BITS>
void tcDecompressor::FastLoop(tcBitCursor& cursor, std::uint8_t* dst, std::uint32_t& stored,
                              std::uint32_t fastEnd) {
    tcBitCursor bits = cursor;
    std::uint32_t at = stored;
    for (std::uint32_t turns; (turns = SureTurns(bits, at, fastEnd)) != 0;) {
        do {
            bits.Refill();
            const std::uint64_t word = bits.Word();
            const std::uint32_t runBits = RunBits(word);
            const std::uint32_t literals = LiteralsOf(runBits);
            StoreWord(dst + at, RunBytes(word));
            at += literals;
            bits.Skip(runBits);
            if (runBits == RUN_BITS) {
                continue;
            }
            bits.Refill();
            tcCopyBits copy(bits.Word());
            const std::uint32_t length = DecodeLength(copy);
            if (length == END_OF_STREAM_LENGTH) [[unlikely]] {
                cursor = bits;
                stored = at;
                return;
            }
            const std::uint32_t distance =
                DecodeDistance(copy, CopyLowBits<DICTIONARY_BITS>(copy.LengthCode()));
            bits.SkipFew(copy.TokenBits());
            Copy<true>(dst, at, distance + 1, length);
            at += length;
        } while (--turns != 0);
    }
    cursor = bits;
    stored = at;
}

// The careful loop: one token at a time, each test made, wherever the fast
// loop cannot go on, which is near the end of the input or the limit.
template <std::uint32_t DICTIONARY_BITS>
void tcDecompressor::ExpandWith(std::uint8_t* dst, std::uint32_t& count, std::uint32_t limit) {
    std::uint32_t stored = 0; // not count itself: a store into dst may alias it
    // The bytes of a copy that the limit stopped in or on, which the window
    // position does not pass: it stays where that copy began.
    std::uint32_t stoppedCopy = 0;
    tcBitCursor bits(*m_pBitstream, tcBitCursor::tcFetch::ReadAhead);
    const std::uint32_t fastEnd = limit > ROOM ? limit - ROOM : 0;
    tcToken token{};
    for (;;) {
        FastLoop<DICTIONARY_BITS>(bits, dst, stored, fastEnd);
        bits = CarefulToken<DICTIONARY_BITS>(bits, token);
        if (token.nType == tcTokenType::Literal) {
            dst[stored++] = token.nLiteral;
            if (stored >= limit) {
                break;
            }
        } else if (token.nType == tcTokenType::Copy) {
            // The limit can only be reached on the run's last byte, so the
            // bytes before it need no test of their own.
            const std::uint32_t run = std::min(token.nLength, limit - stored);
            Copy<false>(dst, stored, token.nDistance + 1, run);
            stored += run;
            if (stored >= limit) {
                stoppedCopy = run;
                break;
            }
        } else {
            break;
        }
    }
    bits.Release();
    KeepHistory(dst, stored);
    m_nWindowPos = (m_nWindowPos + stored - stoppedCopy) & (m_nWindowSize - 1);
    count = stored;
}

namespace {

// The bits of one code and what follows it, handed to a tree as a cursor
// would, at compile time.
class tcCodeBits {
public:
    constexpr tcCodeBits(std::string_view code, std::uint32_t then, std::uint32_t thenCount) {
        for (const char bit : code) {
            if (bit == '0' || bit == '1') {
                m_nBits |= std::uint64_t{bit == '1'} << m_nCount++;
            }
        }
        m_nBits |= std::uint64_t{then} << m_nCount;
        m_nCount += thenCount;
    }
    constexpr bool Need(std::uint32_t count) const { return m_nCount >= count; }
    constexpr std::uint32_t Peek(std::uint32_t count) const {
        return static_cast<std::uint32_t>(m_nBits & ((1u << count) - 1u));
    }
    constexpr std::uint32_t Take(std::uint32_t count) {
        const auto bits = static_cast<std::uint32_t>(m_nBits & ((1u << count) - 1u));
        m_nBits >>= count;
        m_nCount -= count;
        return bits;
    }
    constexpr std::uint32_t Count() const { return m_nCount; }

private:
    std::uint64_t m_nBits = 0;
    std::uint32_t m_nCount = 0;
};

// Each length code with each of its extra values gives its length and takes
// exactly its own bits, through `read`: a tree or the computed decoder.
template <typename Read> constexpr bool DecodesEveryLengthCode(Read read) {
    for (const tcLengthCode& code : LENGTH_CODES) {
        for (std::uint32_t extra = 0; extra < (1u << code.extraBits); ++extra) {
            tcCodeBits bits(code.bits, extra, code.extraBits);
            if (read(bits) != code.base + extra || bits.Count() != 0) {
                return false;
            }
        }
    }
    return true;
}

// Each distance code, with 2 low bits and with each window's, gives its
// high code above the low bits and takes exactly its own bits and those.
template <typename Read> constexpr bool DecodesEveryDistanceCode(Read read) {
    for (std::uint32_t high = 0; high < 64; ++high) {
        for (const std::uint32_t lowBits : {2u, 4u, 5u, 6u}) {
            for (const std::uint32_t low : {0u, 1u, (1u << lowBits) - 1}) {
                tcCodeBits bits(DISTANCE_CODES[high], low, lowBits);
                if (read(bits, lowBits) != (high << lowBits | low) || bits.Count() != 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

static_assert(DecodesEveryLengthCode([](tcCodeBits& bits) { return ReadLength(bits); }));
static_assert(DecodesEveryLengthCode([](tcCodeBits& bits) { return DecodeLength(bits); }));
static_assert(DecodesEveryDistanceCode([](tcCodeBits& bits, std::uint32_t lowBits) {
    return ReadDistance(bits, lowBits);
}));
static_assert(DecodesEveryDistanceCode([](tcCodeBits& bits, std::uint32_t lowBits) {
    return DecodeDistance(bits, lowBits);
}));

// IsLengthTwoCode is true of the length codes of length 2 alone, whatever
// bits follow them.
constexpr bool TellsLengthTwoApart() {
    for (const tcLengthCode& code : LENGTH_CODES) {
        for (std::uint32_t extra = 0; extra < (1u << code.extraBits); ++extra) {
            for (std::uint32_t after = 0; after < 8; ++after) {
                const tcCodeBits bits(code.bits, extra | after << code.extraBits,
                                      code.extraBits + 3);
                if (IsLengthTwoCode(bits.Peek(3)) != (code.base + extra == 2)) {
                    return false;
                }
            }
        }
    }
    return true;
}
static_assert(TellsLengthTwoApart());

} // namespace
