// The decoder's search for the bytes that change a value, 16 bytes a step: a
// step compares a whole vector (SSE2, which every x86-64 has), so that the
// check of a short value is one step with no branch per byte, and the plain
// bytes between two such bytes are found, and then copied, in one go. The
// last bytes of a text, fewer than a step, are looked at one by one.
//
// Names and whitespace are still read a byte at a time: their runs are
// short, and steps whose every load waits for the end found by the one
// before measured slower there than the loop, whose branches the processor
// predicts and runs ahead of.
#ifndef ZR_BYTESCAN_H
#define ZR_BYTESCAN_H

#include <emmintrin.h>

// The first CR of [p, pEnd), or with bEntities the first CR or '&'; pEnd
// when there is none. The bytes up to pReadable, at least pEnd, may be
// loaded, so that a value inside a text is checked in whole steps.
inline const char* FindDecodeWork(const char* p, const char* pEnd, const char* pReadable, bool bEntities) {
    const char amp = bEntities ? '&' : '\r';
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i other = _mm_set1_epi8(amp);
    while (p < pEnd && pReadable - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto nBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, other))));
        const auto nLeft = pEnd - p;
        if (nLeft < 16) {
            nBits &= (1u << nLeft) - 1;
        }
        if (nBits != 0) {
            return p + __builtin_ctz(nBits);
        }
        p += 16;
    }
    if (p >= pEnd) {
        return pEnd;
    }
    while (p < pEnd && *p != '\r' && *p != amp) {
        ++p;
    }
    return p;
}

#endif
