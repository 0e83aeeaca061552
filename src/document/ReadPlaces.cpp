// The records of the reads of a document, for the positions of its elements.
// A read pays for one pass over its text that finds the line starts, sixteen
// bytes at a time; a position is then found by a binary search, without
// looking at the text again.
#include "ReadPlaces.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <new>

#include "zrXMLParser.h"

namespace {

// A line ends at LF, at CR LF and at a lone CR, as the reader normalises
// them; the next line starts behind it.
void AddLineStarts(std::string_view text, std::vector<std::uint64_t>& lineStarts) {
    const char* const pBegin = text.data();
    const std::size_t n = text.size();
    const auto Note = [&](std::size_t i) {
        if (pBegin[i] == '\n' || i + 1 == n || pBegin[i + 1] != '\n') {
            lineStarts.push_back(i + 1);
        }
    };
    std::size_t i = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBegin + i));
        auto nMask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
        for (; nMask != 0; nMask &= nMask - 1) {
            Note(i + static_cast<std::size_t>(__builtin_ctz(nMask)));
        }
    }
    for (; i < n; ++i) {
        if (pBegin[i] == '\n' || pBegin[i] == '\r') {
            Note(i);
        }
    }
}

// The same for a UTF-16 or UTF-32 text, unit by unit.
void AddWideLineStarts(std::string_view text, zrTextForm form, std::vector<std::uint64_t>& lineStarts) {
    const std::size_t nUnit = UnitBytes(form);
    const std::size_t nWhole = text.size() - text.size() % nUnit;
    for (std::size_t p = 0; p < nWhole; p += nUnit) {
        const std::uint32_t c = UnitAt(text, form, p);
        if (c == '\n' || (c == '\r' && (p + nUnit >= nWhole || UnitAt(text, form, p + nUnit) != '\n'))) {
            lineStarts.push_back(p + nUnit);
        }
    }
}

}  // namespace

zrReadPlaces::~zrReadPlaces() = default;

std::uint64_t zrReadPlaces::Open(std::string_view text, zrTextForm form, std::string_view path, const zrPool& pool) {
    if (m_nRecords >= m_nNextSweep) {
        Sweep(pool);
        m_nNextSweep = std::max(kFirstSweep, 2 * m_nRecords);
    }
    if (m_FreeNumbers.empty() && m_Records.size() == kMostRecords) {
        return kNoPlace;
    }
    auto pRecord = std::make_unique<Record>();
    pRecord->strPath.assign(path);
    pRecord->nUnitBytes = UnitBytes(form);
    pRecord->lineStarts.push_back(0);
    if (form == zrTextForm::Utf8) {
        AddLineStarts(text, pRecord->lineStarts);
    } else {
        AddWideLineStarts(text, form, pRecord->lineStarts);
    }
    pRecord->lineStarts.shrink_to_fit();
    std::size_t nNumber;
    if (!m_FreeNumbers.empty()) {
        nNumber = m_FreeNumbers.back();
        m_FreeNumbers.pop_back();
    } else {
        ReserveGrowing(m_Records, 1);
        // Forgetting a number can't fail: there is room for all of them.
        m_FreeNumbers.reserve(m_Records.capacity());
        m_Records.emplace_back();
        nNumber = m_Records.size();
    }
    m_Records[nNumber - 1] = std::move(pRecord);
    ++m_nRecords;
    return std::uint64_t(nNumber) << kOffsetBits;
}

void zrReadPlaces::Drop(std::uint64_t nBase) noexcept {
    if (nBase == kNoPlace) {
        return;
    }
    const auto nNumber = static_cast<std::uint32_t>(nBase >> kOffsetBits);
    m_Records[nNumber - 1].reset();
    m_FreeNumbers.push_back(nNumber);
    --m_nRecords;
}

void zrReadPlaces::Sweep(const zrPool& pool) noexcept {
    std::vector<bool> used;
    try {
        used.assign(m_Records.size(), false);
    } catch (const std::bad_alloc&) {
        // The records are let go at the next chance.
        return;
    }
    pool.VisitElements([&used](const zrXmlElement& element) {
        if (element.ReadPlace() != kNoPlace) {
            used[(element.ReadPlace() >> kOffsetBits) - 1] = true;
        }
    });
    for (std::size_t i = 0; i < m_Records.size(); ++i) {
        if (m_Records[i] != nullptr && !used[i]) {
            m_Records[i].reset();
            m_FreeNumbers.push_back(static_cast<std::uint32_t>(i + 1));
            --m_nRecords;
        }
    }
}

const zrReadPlaces::Record* zrReadPlaces::RecordOf(std::uint64_t nPlace) const {
    if (nPlace == kNoPlace) {
        return nullptr;
    }
    return m_Records[(nPlace >> kOffsetBits) - 1].get();
}

bool zrReadPlaces::Find(std::uint64_t nPlace, zrElementPosition& position) const {
    const Record* pRecord = RecordOf(nPlace);
    if (pRecord == nullptr) {
        return false;
    }
    const std::uint64_t nOffset = nPlace & kMostOffset;
    const auto pLine = std::upper_bound(pRecord->lineStarts.begin(), pRecord->lineStarts.end(), nOffset) - 1;
    const auto nLine = static_cast<std::uint64_t>(pLine - pRecord->lineStarts.begin()) + 1;
    const std::uint64_t nColumn = (nOffset - *pLine) / pRecord->nUnitBytes + 1;
    position.nLine = static_cast<int>(std::min<std::uint64_t>(nLine, INT_MAX));
    position.nColumn = static_cast<int>(std::min<std::uint64_t>(nColumn, INT_MAX));
    position.nOffset = nOffset;
    return true;
}

const std::string* zrReadPlaces::PathOf(std::uint64_t nPlace) const {
    const Record* pRecord = RecordOf(nPlace);
    return pRecord != nullptr ? &pRecord->strPath : nullptr;
}
