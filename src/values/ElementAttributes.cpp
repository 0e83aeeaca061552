// The attribute operations of an element: an ordered list of records whose
// names need not be unique; every lookup takes the first match.
#include <algorithm>
#include <climits>
#include <new>

#include "zrXMLParser.h"

namespace {

// Records a list can hold: a place is kept in 32 bits.
constexpr std::size_t kMostRecords = UINT32_MAX;

}  // namespace

// Walks the records from the front, so the cost grows with the place of the match. The result
// counts from the first live record, and a later RemoveAt can make it stale. An empty list gives
// npos.
std::size_t zrAttributeList::Find(const std::string& strName) const {
    for (std::size_t i = 0; i < size(); ++i) {
        if (NameMatch(Records()[i].Name(), strName)) {
            return i;
        }
    }
    return npos;
}

// When the end of the block is reached, the records move to its front if at
// least as many places are free there as records stand in it, and to a block
// half as large again otherwise; either way appends cost amortised constant
// time.
void zrAttributeList::MakeRoom(zrPool& pool, std::size_t nMore) {
    // The records stand in places nFront to nFront + nSize - 1, so the room at the end is what
    // remains of nCapacity after both. Without a block all three are 0 and any request above 0
    // goes on to allocate.
    const std::size_t nSize = size();
    const std::size_t nCapacity = m_pBlock != nullptr ? m_pBlock->nCapacity : 0;
    const std::size_t nFront = m_pBlock != nullptr ? m_pBlock->nFront : 0;
    if (nMore <= nCapacity - nFront - nSize) {
        return;
    }
    zrAttribute* pFrom = Records();
    // With nFront at least nSize, every target place lies before the first live record, so none is
    // overwritten: three records in places 4 to 6 move to 0 to 2.
    if (nFront >= nSize && nMore <= nCapacity - nSize) {
        for (std::size_t i = 0; i < nSize; ++i) {
            ::new (static_cast<void*>(Slots() + i)) zrAttribute(std::move(pFrom[i]));
            pFrom[i].~zrAttribute();
        }
        m_pBlock->nFront = 0;
        return;
    }
    // Compared by subtraction because nSize + nMore could wrap. The throw comes before any record
    // has moved.
    if (nMore > kMostRecords - nSize) {
        throw std::bad_alloc();
    }
    // A full block of 4 asked for one more gets max(5, 4 + 2 + 1) = 7 places; a first append gets
    // 1.
    const std::size_t nWanted = std::min(kMostRecords, std::max(nSize + nMore, nCapacity + nCapacity / 2 + 1));
    auto* pBlock = static_cast<Block*>(pool.Allocate(sizeof(Block) + nWanted * sizeof(zrAttribute)));
    pBlock->nFront = 0;
    pBlock->nSize = static_cast<std::uint32_t>(nSize);
    pBlock->nCapacity = static_cast<std::uint32_t>(nWanted);
    pBlock->nUnused = 0;
    auto* pTo = reinterpret_cast<zrAttribute*>(pBlock + 1);
    for (std::size_t i = 0; i < nSize; ++i) {
        ::new (static_cast<void*>(pTo + i)) zrAttribute(std::move(pFrom[i]));
        pFrom[i].~zrAttribute();
    }
    if (m_pBlock != nullptr) {
        // The size must be worked out from the old capacity, by the same formula the block was
        // allocated with.
        pool.Release(m_pBlock, sizeof(Block) + nCapacity * sizeof(zrAttribute));
    }
    m_pBlock = pBlock;
}

void zrAttributeList::Reserve(zrPool& pool, std::size_t nMore) {
    if (nMore > 0) {
        MakeRoom(pool, nMore);
    }
}

// Both arguments are held by value, so text copied from a record of this same list stays good
// while MakeRoom moves the records.
void zrAttributeList::Append(zrPool& pool, std::string strName, zrXmlValue Value) {
    MakeRoom(pool, 1);
    ::new (static_cast<void*>(Records() + m_pBlock->nSize)) zrAttribute(std::move(strName), std::move(Value));
    ++m_pBlock->nSize;
}

// Makes no room itself: the caller must first Reserve other.size() places here. Both lists must
// draw on the same pool, since other's block is released to it.
void zrAttributeList::AppendAll(zrPool& pool, zrAttributeList&& other) noexcept {
    if (other.m_pBlock == nullptr) {
        return;
    }
    zrAttribute* pFrom = other.Records();
    for (std::size_t i = 0; i < other.size(); ++i) {
        ::new (static_cast<void*>(Records() + m_pBlock->nSize)) zrAttribute(std::move(pFrom[i]));
        ++m_pBlock->nSize;
    }
    other.Release(pool);
}

// Needs i < size(), which is not checked. The shorter side closes the gap: of five records,
// removing 1 shifts record 0 up and frees a front place, while removing 2 shifts records 3 and 4
// down.
void zrAttributeList::RemoveAt(zrPool& pool, std::size_t i) noexcept {
    zrAttribute* pRecords = Records();
    const std::size_t nSize = size();
    if (i < nSize / 2) {
        std::move_backward(pRecords, pRecords + i, pRecords + i + 1);
        pRecords[0].~zrAttribute();
        ++m_pBlock->nFront;
    } else {
        std::move(pRecords + i + 1, pRecords + nSize, pRecords + i);
        pRecords[nSize - 1].~zrAttribute();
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
    zrAttribute* pRecords = Records();
    for (std::size_t i = 0; i < size(); ++i) {
        pRecords[i].~zrAttribute();
    }
    pool.Release(m_pBlock, sizeof(Block) + m_pBlock->nCapacity * sizeof(zrAttribute));
    // Cleared so that a second Release does nothing and the next append starts a new block.
    m_pBlock = nullptr;
}

// The pointer leads into the list's block, so it holds only until the attributes are next added to
// or removed.
const zrAttribute* zrXmlElement::FindAttribute(const std::string& strAttributeName) const {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    return i == zrAttributeList::npos ? nullptr : &m_vrAttribute[i];
}

// Removes one record per call: of two with the same name, the second stays and is found next.
int zrXmlElement::RemoveAttribute(const std::string& strAttributeName) {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    if (i == zrAttributeList::npos) {
        return 0;
    }
    m_vrAttribute.RemoveAt(*m_pPool, i);
    return 1;
}

// A missing attribute reads as the empty text converted to the form.
#define ZR_DEFINE_ATTRIBUTE_FORM(Type, Word)                                                                \
    int zrXmlElement::AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) {       \
        m_vrAttribute.Append(*m_pPool, strAttributeName, zrXmlValue(AttributeValue));                       \
        return 1;                                                                                           \
    }                                                                                                       \
    Type zrXmlElement::GetAttribute##Word(const std::string& strAttributeName) {                            \
        const zrAttribute* pFound = FindAttribute(strAttributeName);                                        \
        return pFound ? pFound->GetAttributeValue().GetXmlValue##Word() : zrXmlValue().GetXmlValue##Word(); \
    }
// Adding never looks for an existing name: after adding 1 and then 2 under one name, the read
// gives 1.
ZR_VALUE_FORMS(ZR_DEFINE_ATTRIBUTE_FORM)
#undef ZR_DEFINE_ATTRIBUTE_FORM
