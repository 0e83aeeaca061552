// The reader's searches that run 16 bytes a step: a step compares a whole
// vector (SSE2, which every x86-64 has), so that a short value or text is
// one step with no branch per byte, and the plain bytes between two bytes
// that matter are found, and then copied, in one go. A step loads only
// bytes of the text (the text may end at the end of a page, and the byte
// after it is never read); the last bytes, fewer than a step, are looked at
// one by one, as XmlChars.h's plain steps do.
//
// What runs in steps, and what does not, was measured on records, wide and
// deep texts:
//  - a value is searched for its closing quote, and a text for its '<', in
//    the same step that finds its first CR or '&', so that a value with
//    nothing to decode is looked at once;
//  - whitespace runs of two bytes or more (line ends and indentation) go in
//    steps; none or one byte, as inside most tags, is told without one;
//  - names stay a byte loop: a step, whose load waits for the position the
//    step before it found, measured 20 to 35 % slower there than the loop,
//    whose branches the processor predicts and runs ahead of. An end tag's
//    name is compared with the open element's in one step (SameShortBytes):
//    what it gives is a branch to predict, not a position to wait for.
#ifndef ZR_BYTESCAN_H
#define ZR_BYTESCAN_H

#include <emmintrin.h>

#include <cstddef>

#include "xml/XmlChars.h"

namespace byte_scan {

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline unsigned Bits(__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }

inline __m128i Equal(__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }

// The bytes of x from first to first + nCount - 1 (unsigned, nCount >= 1).
inline __m128i InRange(__m128i x, char first, char nCount) {
    const __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(first));
    return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(nCount - 1))), t);
}

// The first byte of [p, pEnd) that is one of a, b and c; pEnd when there is
// none.
inline const char* FindAny(const char* p, const char* pEnd, char a, char b, char c) {
    for (; pEnd - p >= 16; p += 16) {
        const __m128i x = Load(p);
        const unsigned nBits = Bits(_mm_or_si128(_mm_or_si128(Equal(x, a), Equal(x, b)), Equal(x, c)));
        if (nBits != 0) {
            return p + __builtin_ctz(nBits);
        }
    }
    while (p < pEnd && *p != a && *p != b && *p != c) {
        ++p;
    }
    return p;
}

// The whitespace bytes of x: ' ' and '\t' to '\r'.
inline unsigned SpaceBits(__m128i x) { return Bits(_mm_or_si128(Equal(x, ' '), InRange(x, '\t', 5))); }

}  // namespace byte_scan

// Whether the nLength bytes at a and at b are the same, when 16 bytes from
// each may be loaded and nLength is at most 16.
inline bool SameShortBytes(const char* a, const char* b, std::size_t nLength) {
    const unsigned nSame = byte_scan::Bits(_mm_cmpeq_epi8(byte_scan::Load(a), byte_scan::Load(b)));
    return (~nSame & ((1u << nLength) - 1)) == 0;
}

// SkipSpace in steps: the first byte at or after p, before pEnd, that is not
// whitespace; pEnd if there is none. A byte that is not whitespace is
// answered without a step, as most places where whitespace may stand have
// none.
inline const char* SkipSpaceRun(const char* p, const char* pEnd) {
    if (p == pEnd || !Is(*p, kSpace)) {
        return p;
    }
    if (++p == pEnd || !Is(*p, kSpace)) {
        return p;
    }
    for (++p; pEnd - p >= 16; p += 16) {
        const unsigned nBits = ~byte_scan::SpaceBits(byte_scan::Load(p)) & 0xFFFFu;
        if (nBits != 0) {
            return p + __builtin_ctz(nBits);
        }
    }
    return SkipSpace(p, pEnd);
}

// The first CR of [p, pEnd), or with bEntities the first CR or '&'; pEnd
// when there is none. The bytes up to pReadable, at least pEnd, may be
// loaded, so that a value inside a text is checked in whole steps.
inline const char* FindDecodeWork(const char* p, const char* pEnd, const char* pReadable, bool bEntities) {
    const char amp = bEntities ? '&' : '\r';
    while (p < pEnd && pReadable - p >= 16) {
        const __m128i x = byte_scan::Load(p);
        auto nBits = byte_scan::Bits(_mm_or_si128(byte_scan::Equal(x, '\r'), byte_scan::Equal(x, amp)));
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

// The first byte of [p, pEnd) that is stop, a CR or an '&'; pEnd when there
// is none. An attribute value is searched for its closing quote and a text
// for its '<' in the same steps that tell whether it has anything to decode.
inline const char* FindEndOrDecodeWork(const char* p, const char* pEnd, char stop) {
    return byte_scan::FindAny(p, pEnd, stop, '\r', '&');
}

#endif
