// An element's attribute list: an ordered list of records whose names need
// not be unique; every lookup takes the first match.
#include "tree/zrAttributeList.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

// Records a list can hold: an index is kept in 32 bits.
constexpr std::size_t kMostRecords = UINT32_MAX;

}  // namespace

std::size_t zrAttributeList::Find(const std::string& strName) const {
    for (std::size_t i = 0; i < size(); ++i) {
        if (NameMatch(Records()[i].Name(), strName)) {
            return i;
        }
    }
    return npos;
}

std::size_t zrAttributeList::Capacity(std::uint32_t nStep) {
    if (nStep < 4) {
        return nStep + 1;
    }
    return (nStep % 2 == 0 ? std::size_t{4} : std::size_t{6}) << ((nStep - 4) / 2);
}

std::uint32_t zrAttributeList::StepFor(std::size_t nCapacity) {
    std::uint32_t nStep = 0;
    while (Capacity(nStep) < nCapacity) {
        ++nStep;
    }
    return nStep;
}

// The records move to the front of their block.
void zrAttributeList::MoveToFront() noexcept {
    std::copy(Records(), Records() + size(), Slots());
    SetFront(0);
}

// When the end of the block is reached, the records move to its front if at
// least as many slots are free there as records stand in it, and to a block
// a step larger otherwise; either way appends cost amortised constant time.
void zrAttributeList::MakeRoom(zrPool& pool, std::size_t nMore) {
    const std::size_t nSize = size();
    const std::size_t nCapacity = m_pBlock != nullptr ? Capacity(Step()) : 0;
    const std::size_t nFront = m_pBlock != nullptr ? Front() : 0;
    if (nMore <= nCapacity - nFront - nSize) {
        return;
    }
    if (nFront >= nSize && nMore <= nCapacity - nSize) {
        MoveToFront();
        return;
    }
    if (nMore > kMostRecords - nSize) {
        throw std::bad_alloc();
    }
    const std::uint32_t nStep = StepFor(std::max(nSize + nMore, nCapacity + 1));
    auto* pBlock = static_cast<Block*>(pool.Allocate(BlockBytes(nStep)));
    pBlock->nSize = static_cast<std::uint32_t>(nSize);
    pBlock->nFrontAndStep = nStep;
    if (nSize > 0) {
        std::copy(Records(), Records() + nSize, reinterpret_cast<zrAttributeRecord*>(pBlock + 1));
    }
    if (m_pBlock != nullptr) {
        pool.Release(m_pBlock, BlockBytes(Step()));
    }
    m_pBlock = pBlock;
}

void zrAttributeList::Append(zrPool& pool, std::string_view name, std::string_view value, bool bRead) {
    MakeRoom(pool, 1);
    AppendReserved(pool, name, value, bRead);
}

void zrAttributeList::AppendAll(zrPool& pool, zrAttributeList&& other) noexcept {
    if (other.m_pBlock == nullptr) {
        return;
    }
    std::copy(other.Records(), other.Records() + other.size(), Records() + m_pBlock->nSize);
    m_pBlock->nSize += other.m_pBlock->nSize;
    other.m_pBlock->nSize = 0;
    other.Release(pool);
}

// The front can move only so far in its 24 bits; there the records move back
// to the start of the block, once in 16 million removals from the front.
void zrAttributeList::RemoveAt(zrPool& pool, std::size_t i) noexcept {
    const std::size_t nSize = size();
    assert(i < nSize);
    if (i < nSize / 2 && Front() == kMostFront) {
        MoveToFront();
    }
    zrAttributeRecord* pRecords = Records();
    pRecords[i].name.Release(pool);
    pRecords[i].value.Release(pool);
    if (i < nSize / 2) {
        std::copy_backward(pRecords, pRecords + i, pRecords + i + 1);
        SetFront(Front() + 1);
    } else {
        std::copy(pRecords + i + 1, pRecords + nSize, pRecords + i);
    }
    --m_pBlock->nSize;
    if (m_pBlock->nSize == 0) {
        Release(pool);
    }
}

void zrAttributeList::Release(zrPool& pool) noexcept {
    if (m_pBlock == nullptr) {
        return;
    }
    zrAttributeRecord* pRecords = Records();
    for (std::size_t i = 0; i < size(); ++i) {
        pRecords[i].name.Release(pool);
        pRecords[i].value.Release(pool);
    }
    pool.Release(m_pBlock, BlockBytes(Step()));
    m_pBlock = nullptr;
}

std::size_t zrPrintedAttributes::Count(const zrAttributeList& list, const zrPrintedAttributes* pIndex) {
    if (pIndex != nullptr) {
        return pIndex->m_Names.size();
    }
    assert(list.size() <= kPairwise);
    std::size_t nNames = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t j = 0;
        while (j < i && list[j].Name().CView() != list[i].Name().CView()) {
            ++j;
        }
        nNames += j == i ? 1 : 0;
    }
    return nNames;
}

bool zrPrintedAttributes::At(const zrAttributeList& list, const zrPrintedAttributes* pIndex, std::size_t i,
                             std::size_t& nFirst, std::size_t& nLast) {
    if (pIndex != nullptr) {
        if (i >= pIndex->m_Names.size()) {
            return false;
        }
        nFirst = pIndex->m_Names[i].nFirst;
        nLast = pIndex->m_Names[i].nLast;
        return true;
    }
    assert(list.size() <= kPairwise);
    std::size_t nSeen = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
        const std::string_view name = list[r].Name().CView();
        std::size_t j = 0;
        while (j < r && list[j].Name().CView() != name) {
            ++j;
        }
        if (j < r) {
            continue;  // an earlier record prints this name
        }
        if (nSeen++ == i) {
            nFirst = r;
            nLast = r;
            for (std::size_t k = r + 1; k < list.size(); ++k) {
                if (list[k].Name().CView() == name) {
                    nLast = k;
                }
            }
            return true;
        }
    }
    return false;
}

zrPrintedAttributes::zrPrintedAttributes(const zrAttributeList& list) { Append(list, 0); }

void zrPrintedAttributes::Append(const zrAttributeList& list, std::size_t nFrom) {
    for (std::size_t r = nFrom; r < list.size(); ++r) {
        const auto nRecord = static_cast<std::uint32_t>(r);
        const auto found =
            m_Places.try_emplace(std::string(list[r].Name().CView()), static_cast<std::uint32_t>(m_Names.size()));
        if (found.second) {
            m_Names.push_back({nRecord, nRecord});
        } else {
            m_Names[found.first->second].nLast = nRecord;
        }
    }
}
