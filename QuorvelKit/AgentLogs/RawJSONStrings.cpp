#include "AgentLogs/RawJSONStrings.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEL_HAS_X86 1
#endif

namespace QuorvelKit::RawJSONStrings {

qint64 sequenceEnd(const unsigned char* s, qint64 i, qint64 size)
{
    const unsigned char c = s[i];
    qint64 extra;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0) low = 0xA0;       // overlong
        else if (c == 0xED) high = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0) low = 0x90;       // overlong
        else if (c == 0xF4) high = 0x8F; // above U+10FFFF
    } else {
        return -1;
    }
    if (size - i <= extra || s[i + 1] < low || s[i + 1] > high) return -1;
    for (qint64 k = 2; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return -1;
    }
    return i + extra + 1;
}

namespace {

// From a byte above 0x7F at i: past the run of multi-byte sequences there,
// or -1 at an ill-formed one. Text in other scripts comes in such runs.
inline qint64 skipSequences(const unsigned char* s, qint64 i, qint64 size)
{
    do {
        i = sequenceEnd(s, i, size);
        if (i < 0) return -1;
    } while (i < size && s[i] >= 0x80);
    return i;
}

inline bool isStop(unsigned char c) { return c == '"' || c == '\\'; }

} // namespace

qint64 stopBytewise(const unsigned char* s, qint64 from, qint64 size)
{
    qint64 i = from;
    while (i < size) {
        const unsigned char c = s[i];
        if (isStop(c)) return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        i = sequenceEnd(s, i, size);
        if (i < 0) return -1;
    }
    return -1;
}

qint64 stopWordwise(const unsigned char* s, qint64 from, qint64 size)
{
    qint64 i = from;
    for (;;) {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // The lowest flagged byte of each test is exact; higher ones may
            // be false alarms from a borrow, so only the lowest is used.
            constexpr quint64 ones = 0x0101010101010101ULL;
            constexpr quint64 highs = 0x8080808080808080ULL;
            while (i + 8 <= size) {
                quint64 w;
                std::memcpy(&w, s + i, 8);
                const quint64 q = w ^ (ones * '"');
                const quint64 b = w ^ (ones * '\\');
                const quint64 flagged = ((q - ones) & ~q & highs) | ((b - ones) & ~b & highs) | (w & highs);
                if (flagged) {
                    i += qint64(__builtin_ctzll(flagged) / 8);
                    break;
                }
                i += 8;
            }
        }
        while (i < size && !isStop(s[i]) && s[i] < 0x80) ++i;
        if (i >= size) return -1;
        if (isStop(s[i])) return i;
        i = skipSequences(s, i, size);
        if (i < 0) return -1;
    }
}

#ifdef QUORVEL_HAS_X86

namespace {

#define QUORVEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

// UTF-8 checked 32 bytes at a time by classifying each byte with the one
// before it (three 16-entry tables, one bit per kind of error) and checking
// that the bytes two and three after a lead of three or four bytes are
// continuations. A block is checked together with the one before it, so a
// sequence may span the two.
enum : quint8 {
    tooShort = 1 << 0,  // a lead not followed by a continuation
    tooLong = 1 << 1,   // a continuation after ASCII
    overlong3 = 1 << 2, // E0 80..9F
    tooLarge = 1 << 3,  // above U+10FFFF
    surrogate = 1 << 4, // ED A0..BF
    overlong2 = 1 << 5, // C0, C1
    tooLarge1000 = 1 << 6, // F5.. 80..8F; also F0 80..8F (overlong)
    twoContinuations = 1 << 7,
    carry = tooShort | tooLong | twoContinuations,
};

QUORVEL_AVX2 __m256i table(quint8 a0, quint8 a1, quint8 a2, quint8 a3, quint8 a4, quint8 a5, quint8 a6, quint8 a7,
                           quint8 a8, quint8 a9, quint8 a10, quint8 a11, quint8 a12, quint8 a13, quint8 a14, quint8 a15)
{
    return _mm256_setr_epi8(char(a0), char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8),
                            char(a9), char(a10), char(a11), char(a12), char(a13), char(a14), char(a15), char(a0),
                            char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8), char(a9),
                            char(a10), char(a11), char(a12), char(a13), char(a14), char(a15));
}

QUORVEL_AVX2 __m256i highNibbles(__m256i v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)); }

// The block shifted by n bytes, the bytes before it taken from `previous`.
template <int n>
QUORVEL_AVX2 __m256i before(__m256i block, __m256i previous)
{
    return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(previous, block, 0x21), 16 - n);
}

// Non-zero where the block, read after `previous`, is not well-formed UTF-8.
QUORVEL_AVX2 __m256i utf8Errors(__m256i block, __m256i previous)
{
    const __m256i prev1 = before<1>(block, previous);
    const __m256i byte1High = _mm256_shuffle_epi8(
        table(tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, twoContinuations,
              twoContinuations, twoContinuations, twoContinuations, tooShort | overlong2, tooShort,
              tooShort | overlong3 | surrogate, tooShort | tooLarge | tooLarge1000),
        highNibbles(prev1));
    const __m256i byte1Low = _mm256_shuffle_epi8(
        table(carry | overlong3 | overlong2 | tooLarge1000, carry | overlong2, carry, carry, carry | tooLarge,
              carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
              carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
              carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
              carry | tooLarge | tooLarge1000 | surrogate, carry | tooLarge | tooLarge1000,
              carry | tooLarge | tooLarge1000),
        _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
    const __m256i byte2High = _mm256_shuffle_epi8(
        table(tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort,
              tooLong | overlong2 | twoContinuations | overlong3 | tooLarge1000,
              tooLong | overlong2 | twoContinuations | overlong3 | tooLarge,
              tooLong | overlong2 | twoContinuations | surrogate | tooLarge,
              tooLong | overlong2 | twoContinuations | surrogate | tooLarge, tooShort, tooShort, tooShort, tooShort),
        highNibbles(block));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
    // Bytes two or three after a lead of three or four bytes must be continuations.
    const __m256i third = _mm256_subs_epu8(before<2>(block, previous), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(before<3>(block, previous), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must, special);
}

// Non-zero when the block ends inside a sequence that the next block must finish.
QUORVEL_AVX2 bool endsInsideSequence(__m256i block)
{
    const __m256i limits = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1),
                                            char(0xC0 - 1));
    return !_mm256_testz_si256(_mm256_subs_epu8(block, limits), _mm256_subs_epu8(block, limits));
}

} // namespace

__attribute__((target("avx2"))) qint64 stopAVX2(const unsigned char* s, qint64 from, qint64 size)
{
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    __m256i previous = _mm256_setzero_si256(); // as if ASCII came before
    bool pending = false;                      // `previous` ends inside a sequence
    for (qint64 i = from; i < size; i += 32) {
        __m256i block;
        qint64 available = size - i;
        if (available >= 32) {
            block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        } else {
            // The last bytes, followed by quotes that stand for the end.
            alignas(32) unsigned char last[32];
            std::memset(last, '"', sizeof last);
            std::memcpy(last, s + i, size_t(available));
            block = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
        }
        const quint32 stops = quint32(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(block, quote), _mm256_cmpeq_epi8(block, backslash))));
        if (!stops) {
            if (_mm256_movemask_epi8(block) != 0 || pending) {
                if (!_mm256_testz_si256(utf8Errors(block, previous), utf8Errors(block, previous))) return -1;
                pending = endsInsideSequence(block);
            }
            previous = block;
            continue;
        }
        const int at = __builtin_ctz(stops);
        if (at >= available) return -1; // only the stand-ins: no quote or backslash
        // Bytes from the stop on count as ASCII: a sequence cut by the stop is an error either way.
        const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                               21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const __m256i kept = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(at)), index);
        const __m256i head = _mm256_blendv_epi8(_mm256_set1_epi8(' '), block, kept);
        if ((_mm256_movemask_epi8(head) != 0 || pending)
            && !_mm256_testz_si256(utf8Errors(head, previous), utf8Errors(head, previous)))
            return -1;
        return i + at;
    }
    return -1;
}

bool hasAVX2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

#else

qint64 stopAVX2(const unsigned char* s, qint64 from, qint64 size) { return stopWordwise(s, from, size); }

bool hasAVX2() { return false; }

#endif

qint64 stringStop(const unsigned char* s, qint64 from, qint64 size)
{
    static const StopFunction chosen = hasAVX2() ? stopAVX2 : stopWordwise;
    return chosen(s, from, size);
}

} // namespace QuorvelKit::RawJSONStrings
