#include "AgentLogs/RawJSONStrings.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEL_HAS_X86 1
#endif

namespace QuorvelKit::RawJSONStrings {

namespace {

// Just past the multi-byte sequence whose lead byte is at i, or -1 when it
// is ill-formed or cut short by the end.
inline qint64 sequenceEnd(const unsigned char* s, qint64 i, qint64 size)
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

__attribute__((target("avx2"))) qint64 stopAVX2(const unsigned char* s, qint64 from, qint64 size)
{
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    qint64 i = from;
    while (i + 32 <= size) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i stops = _mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, backslash));
        const quint32 flagged = quint32(_mm256_movemask_epi8(stops)) | quint32(_mm256_movemask_epi8(v));
        if (!flagged) {
            i += 32;
            continue;
        }
        i += __builtin_ctz(flagged);
        if (s[i] < 0x80) return i;
        i = skipSequences(s, i, size);
        if (i < 0) return -1;
    }
    return stopWordwise(s, i, size);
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
