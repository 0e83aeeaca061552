// The records of the reads of a document, for the locations of its elements.
// A read marks where the lines of its text end, 64 bytes at a time, as the
// reader goes; the first location asked for lists the line starts from the
// marks, and every location is then found by a binary search, without
// looking at the text again.
#include "xml/ReadPlaces.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "tree/ElementPool.h"

namespace {

// The line ends of the 64-byte blocks [pFirst, pFirst + 64 * nBlocks) of a
// text that ends at pEnd, one bit a byte, appended to lineEnds: EndsLine for
// 64 bytes at once, every LF and every CR that no LF follows. CRs are rare,
// so they are looked for once for a whole block. In two versions, for SSE2, which every x86-64 has, and
// AVX2, which takes half the steps.
void MarkBlocksSse2(const char* pFirst, std::size_t nBlocks, const char* pEnd, std::uint64_t* pEnds) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (const char* pBlock = pFirst; pBlock != pFirst + 64 * nBlocks; pBlock += 64) {
        __m128i bytes[4];
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock + 16 * k));
        }
        const auto Mask = [&bytes](__m128i c, std::size_t k) {
            return std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[k], c)))) << (16 * k);
        };
        std::uint64_t nEnds = Mask(lf, 0) | Mask(lf, 1) | Mask(lf, 2) | Mask(lf, 3);
        const __m128i anyCr = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes[0], cr), _mm_cmpeq_epi8(bytes[1], cr)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes[2], cr), _mm_cmpeq_epi8(bytes[3], cr)));
        if (_mm_movemask_epi8(anyCr) != 0) {
            const std::uint64_t nLfNext = pBlock + 64 < pEnd && pBlock[64] == '\n' ? 1 : 0;
            const std::uint64_t nCr = Mask(cr, 0) | Mask(cr, 1) | Mask(cr, 2) | Mask(cr, 3);
            nEnds |= nCr & ~((nEnds >> 1) | (nLfNext << 63));
        }
        *pEnds++ = nEnds;
    }
}

__attribute__((target("avx2"))) void MarkBlocksAvx2(const char* pFirst, std::size_t nBlocks, const char* pEnd,
                                                    std::uint64_t* pEnds) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    for (const char* pBlock = pFirst; pBlock != pFirst + 64 * nBlocks; pBlock += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pBlock));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pBlock + 32));
        const __m256i lowCr = _mm256_cmpeq_epi8(low, cr);
        const __m256i highCr = _mm256_cmpeq_epi8(high, cr);
        std::uint64_t nEnds =
            std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf)))) |
            std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
        if (_mm256_movemask_epi8(_mm256_or_si256(lowCr, highCr)) != 0) {
            const std::uint64_t nLfNext = pBlock + 64 < pEnd && pBlock[64] == '\n' ? 1 : 0;
            const std::uint64_t nCr = std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(lowCr))) |
                                      std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(highCr))) << 32;
            nEnds |= nCr & ~((nEnds >> 1) | (nLfNext << 63));
        }
        *pEnds++ = nEnds;
    }
}

}  // namespace

void MarkLineEndBlocks(bool bAvx2, const char* pFirst, std::size_t nBlocks, const char* pEnd, std::uint64_t* pEnds) {
    (bAvx2 ? MarkBlocksAvx2 : MarkBlocksSse2)(pFirst, nBlocks, pEnd, pEnds);
}

// One bit a byte, by EndsLine: the whole blocks through MarkLineEndBlocks,
// the text's last part byte by byte. No branch depends on where the lines end,
// so a text of short lines costs no more than one of long ones.
void zrLineMarker::MarkAhead(std::size_t nOffset) {
    const char* const pBegin = m_Text.data();
    const std::size_t n = m_Text.size();
    const std::size_t nTo = nOffset >= n ? n : nOffset / 64 * 64;
    zrReadLines::LineEnds& lineEnds = *m_pLineEnds;
    // Room for every word was made when the read was opened, so the list
    // grows without failing.
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    const std::size_t nBlocks = (nTo - m_nMarked) / 64;
    const std::size_t nWords = lineEnds.size();
    lineEnds.resize(nWords + nBlocks, 0);
    MarkLineEndBlocks(bAvx2, pBegin + m_nMarked, nBlocks, pBegin + n, lineEnds.data() + nWords);
    m_nMarked += 64 * nBlocks;
    if (nTo == n && m_nMarked < n) {
        // The last bytes, fewer than a block, are marked as the end of the
        // block that ends the text, whose last byte has no next one, and
        // kept as its high bits; a text shorter than a block is marked from
        // a copy filled up with zero bytes, which end no line.
        const std::size_t nLeft = n - m_nMarked;
        lineEnds.resize(lineEnds.size() + 1, 0);
        if (n >= 64) {
            MarkLineEndBlocks(bAvx2, pBegin + n - 64, 1, pBegin + n, &lineEnds.back());
            lineEnds.back() >>= 64 - nLeft;
        } else {
            char tail[64] = {};
            std::memcpy(tail, pBegin, n);
            MarkLineEndBlocks(bAvx2, tail, 1, tail + n, &lineEnds.back());
        }
        m_nMarked = n;
    }
}

zrReadPlaces::~zrReadPlaces() {
    for (Record* pRecord : m_Records) {
        if (pRecord != nullptr && InsideIndex(pRecord) == kInsideRecords) {
            delete pRecord;
        }
    }
}

std::size_t zrReadPlaces::InsideIndex(const Record* pRecord) const noexcept {
    for (std::size_t n = 0; n < kInsideRecords; ++n) {
        if (pRecord == &m_Inside[n]) {
            return n;
        }
    }
    return kInsideRecords;
}

std::uint64_t zrReadPlaces::Open(zrTextEncoding encoding, std::string_view path, zrPool& pool) {
    ++m_nOpenedSinceLook;
    const auto Full = [this] { return m_FreeNumbers.empty() && m_Records.size() == m_nMostRecords; };
    // A look goes over every number ever handed out: the next one waits for
    // as many reads as that costs. Once the records kept pass half the most,
    // doubling them is out of reach, and the look comes when the numbers run
    // out instead, as soon as a quarter of the most records have lost their
    // last element, or a quarter of the most reads have come, since the last
    // look: either pays for it.
    const std::uint64_t nPaid = std::max<std::size_t>(1, m_nMostRecords / 4);
    if (m_nRecords >= m_nNextLook ||
        (Full() && (pool.Emptied() - m_nEmptiedAtLook >= nPaid || m_nOpenedSinceLook >= nPaid))) {
        LetGoUnused(pool);
        m_nNextLook = std::max({std::size_t(1), 2 * m_nRecords, m_Records.size() / 2});
        m_nOpenedSinceLook = 0;
        m_nEmptiedAtLook = pool.Emptied();
    }
    if (Full()) {
        return kNoPlace;
    }
    // A free record inside, or a new one; a record inside that is not in use
    // holds nothing.
    const std::size_t nInside = std::find(m_bInsideUsed, m_bInsideUsed + kInsideRecords, false) - m_bInsideUsed;
    std::unique_ptr<Record> pNew;
    if (nInside == kInsideRecords) {
        pNew = std::make_unique<Record>();
    }
    Record* pRecord = pNew != nullptr ? pNew.get() : &m_Inside[nInside];
    // A path left by an Open that failed later goes too.
    if (path.empty()) {
        pRecord->strPath.clear();
    } else {
        pRecord->strPath.assign(path);
    }
    pRecord->lines.nUnitBytes = UnitBytes(encoding);
    const std::size_t nNumber = m_FreeNumbers.empty() ? m_Records.size() + 1 : m_FreeNumbers.back();
    pool.MakeUseCount(nNumber);
    if (!m_FreeNumbers.empty()) {
        m_FreeNumbers.pop_back();
    } else {
        ReserveGrowing(m_Records, 1);
        // Forgetting a number can't fail: there is room for all of them.
        m_FreeNumbers.reserve(m_Records.capacity());
        m_Records.push_back(nullptr);
    }
    if (pNew != nullptr) {
        m_Records[nNumber - 1] = pNew.release();
    } else {
        m_Records[nNumber - 1] = pRecord;
        m_bInsideUsed[nInside] = true;
    }
    ++m_nRecords;
    return std::uint64_t(nNumber) << kOffsetBits;
}

void zrReadPlaces::Drop(std::uint64_t nBase) noexcept {
    if (nBase == kNoPlace) {
        return;
    }
    const auto nNumber = static_cast<std::uint32_t>(NumberOf(nBase));
    Record* pRecord = m_Records[nNumber - 1];
    m_Records[nNumber - 1] = nullptr;
    const std::size_t nInside = InsideIndex(pRecord);
    if (nInside == kInsideRecords) {
        delete pRecord;
    } else {
        // Kept for the next read, without what this read made.
        std::string().swap(pRecord->strPath);
        pRecord->lines.lineEnds.Release();
        std::vector<std::uint64_t>().swap(pRecord->lines.lineStarts);
        m_bInsideUsed[nInside] = false;
    }
    m_FreeNumbers.push_back(nNumber);
    --m_nRecords;
}

void zrReadPlaces::LetGoUnused(const zrPool& pool) noexcept {
    for (std::size_t nNumber = 1; nNumber <= m_Records.size(); ++nNumber) {
        if (m_Records[nNumber - 1] != nullptr && pool.Uses(nNumber) == 0) {
            Drop(std::uint64_t(nNumber) << kOffsetBits);
        }
    }
}

zrReadLines* zrReadPlaces::LinesOf(std::uint64_t nBase) {
    return nBase == kNoPlace ? nullptr : &m_Records[(nBase >> kOffsetBits) - 1]->lines;
}

const zrReadPlaces::Record* zrReadPlaces::RecordOf(std::uint64_t nPlace) const noexcept {
    if (nPlace == kNoPlace) {
        return nullptr;
    }
    return m_Records[(nPlace >> kOffsetBits) - 1];
}

// The marks become the list of line starts when the first location of the
// read is asked for; a host that asks none never pays for it.
void zrReadLines::ListLineStarts() {
    if (!lineStarts.empty()) {
        return;
    }
    std::size_t nLines = 1;
    for (const std::uint64_t nWord : lineEnds) {
        nLines += static_cast<std::size_t>(__builtin_popcountll(nWord));
    }
    lineStarts.reserve(nLines);
    lineStarts.push_back(0);
    for (std::size_t nWord = 0; nWord < lineEnds.size(); ++nWord) {
        for (std::uint64_t nBits = lineEnds[nWord]; nBits != 0; nBits &= nBits - 1) {
            lineStarts.push_back(64 * nWord + static_cast<std::size_t>(__builtin_ctzll(nBits)) + 1);
        }
    }
    lineEnds.Release();
}

void zrReadLines::ListOriginalLineStarts(std::string_view utf8, zrTextEncoding encoding) {
    ListLineStarts();
    // Line starts follow a line end, so each is a character's first byte.
    zrOriginalOffsets original(utf8, encoding);
    for (std::uint64_t& nStart : lineStarts) {
        nStart = original.At(static_cast<std::size_t>(nStart));
    }
}

void zrReadLines::LineOf(std::uint64_t nOffset, std::uint64_t& nLine, std::uint64_t& nLineStart) noexcept {
    try {
        ListLineStarts();
    } catch (const std::bad_alloc&) {
        // The line ends in front of nOffset, and the last of them, from the
        // marks, which stay until the list is made.
        const std::size_t nWord = static_cast<std::size_t>(nOffset / 64);
        const std::uint64_t nBefore = std::uint64_t(1) << (nOffset % 64);
        nLine = 1;
        nLineStart = 0;
        for (std::size_t k = 0; k < nWord && k < lineEnds.size(); ++k) {
            nLine += static_cast<std::uint64_t>(__builtin_popcountll(lineEnds[k]));
        }
        const std::uint64_t nLast = nWord < lineEnds.size() ? lineEnds[nWord] & (nBefore - 1) : 0;
        nLine += static_cast<std::uint64_t>(__builtin_popcountll(nLast));
        for (std::size_t k = std::min(nWord + 1, lineEnds.size()); k-- > 0;) {
            const std::uint64_t nEnds = k == nWord ? nLast : lineEnds[k];
            if (nEnds != 0) {
                nLineStart = 64 * k + static_cast<std::uint64_t>(63 - __builtin_clzll(nEnds)) + 1;
                break;
            }
        }
        return;
    }
    const auto pLine = std::upper_bound(lineStarts.begin(), lineStarts.end(), nOffset) - 1;
    nLine = static_cast<std::uint64_t>(pLine - lineStarts.begin()) + 1;
    nLineStart = *pLine;
}

bool zrReadPlaces::Find(std::uint64_t nPlace, zrElementLocation& location) const noexcept {
    const Record* pRecord = RecordOf(nPlace);
    if (pRecord == nullptr) {
        return false;
    }
    const std::uint64_t nOffset = OffsetOf(nPlace);
    std::uint64_t nLine = 0;
    std::uint64_t nLineStart = 0;
    pRecord->lines.LineOf(nOffset, nLine, nLineStart);
    const std::uint64_t nColumn = (nOffset - nLineStart) / pRecord->lines.nUnitBytes + 1;
    location.nLine = static_cast<int>(std::min<std::uint64_t>(nLine, INT_MAX));
    location.nColumn = static_cast<int>(std::min<std::uint64_t>(nColumn, INT_MAX));
    location.nOffset = nOffset;
    return true;
}

const std::string* zrReadPlaces::PathOf(std::uint64_t nPlace) const noexcept {
    const Record* pRecord = RecordOf(nPlace);
    return pRecord != nullptr ? &pRecord->strPath : nullptr;
}
