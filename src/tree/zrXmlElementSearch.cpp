// The stateful searches. A cursor holds the index of the last hit, not a slot
// in the list: a child qualifies only when its index is above the cursor.
//
// The cursors and names live in a side record that an element gets with its
// first search that moves a cursor. Every call finds its hit first and changes
// state only once nothing can fail any more: a name that can't be copied or a
// record that can't be made leaves everything as it was.
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "tree/SearchCursors.h"
#include "tree/zrXmlElement.h"

zrSearchCursors* zrXmlElement::Search() const {
    return m_nSearch != 0 ? static_cast<zrSearchCursors*>(m_pPool->Side(m_nSearch)) : nullptr;
}

void zrXmlElement::DestroySearch(zrPool& pool, void* pRecord) noexcept {
    static_cast<zrSearchCursors*>(pRecord)->~zrSearchCursors();
    pool.Release(pRecord, sizeof(zrSearchCursors));
}

zrSearchCursors& zrXmlElement::MakeSearch() {
    void* pBlock = m_pPool->Allocate(sizeof(zrSearchCursors));
    try {
        m_nSearch = m_pPool->AdoptSide(pBlock, DestroySearch);
    } catch (...) {
        m_pPool->Release(pBlock, sizeof(zrSearchCursors));
        throw;
    }
    return *::new (pBlock) zrSearchCursors();
}

void zrXmlElement::ResetChildElementPos() {
    if (zrSearchCursors* pSearch = Search()) {
        pSearch->m_nLastFindLengthIndex = 0;
    }
}

void zrXmlElement::ResetOffspringElementPos() {
    if (zrSearchCursors* pSearch = Search()) {
        pSearch->m_nLastFindGlobalIndex = 0;
    }
}

void zrXmlElement::ResetCursors() {
    ResetChildElementPos();
    ResetOffspringElementPos();
}

zrXmlElement* zrXmlElement::ReturnHitWithCursorsReset(zrXmlElement* pHit) {
    if (pHit != nullptr) {
        pHit->ResetCursors();
    }
    return pHit;
}

iXmlElement* zrXmlElement::FindChildElement(const std::string& strElementName) {
    // Without the record the cursor is 0, whatever the name.
    zrSearchCursors* pSearch = Search();
    const int nCursor = pSearch != nullptr && NameMatch(strElementName, pSearch->m_nLastFindElementName)
                            ? pSearch->m_nLastFindLengthIndex
                            : 0;
    zrXmlElement* pHit = m_vrChildElement.FirstAbove(*m_pPool, nCursor, strElementName);
    if (pSearch == nullptr && pHit == nullptr) {
        return nullptr;  // the cursor stays 0, so no name needs storing
    }
    if (pSearch == nullptr) {
        pSearch = &MakeSearch();
    }
    // A walk that goes on with the same name copies nothing.
    if (pSearch->m_nLastFindElementName != strElementName) {
        pSearch->m_nLastFindElementName = strElementName;
    }
    pSearch->m_nLastFindLengthIndex = pHit != nullptr ? pHit->m_nLengthIndex : nCursor;
    return ReturnHitWithCursorsReset(pHit);
}

iXmlElement* zrXmlElement::FindOffspringElement(const std::string& strElementName) {
    zrSearchCursors* pSearch = Search();
    int nCursor = pSearch != nullptr && NameMatch(strElementName, pSearch->m_nLastFindOffspringElement)
                      ? pSearch->m_nLastFindGlobalIndex
                      : 0;
    zrXmlElement* pHit = FindOffspringElement(nCursor, strElementName);
    if (pSearch == nullptr && pHit == nullptr) {
        return nullptr;
    }
    if (pSearch == nullptr) {
        pSearch = &MakeSearch();
    }
    // A walk that goes on with the same name copies nothing.
    if (pSearch->m_nLastFindOffspringElement != strElementName) {
        pSearch->m_nLastFindOffspringElement = strElementName;
    }
    pSearch->m_nLastFindGlobalIndex = nCursor;
    return ReturnHitWithCursorsReset(pHit);
}

// All children of one element share a depth, one more than this element's,
// so a child's global index is above the cursor exactly when its position
// index is above the cursor less that depth × 1000000 (saturation included:
// no index is above INT_MAX).
zrXmlElement* zrXmlElement::ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const {
    const std::int64_t nBound =
        GlobalIndex == INT_MAX ? std::int64_t{INT_MAX} : GlobalIndex - (std::int64_t{m_nDepthIndex} + 1) * 1000000;
    return m_vrChildElement.FirstAbove(*m_pPool, nBound, strElementName);
}

// Search order from an element: its children, then the first child's
// descendants in this same order, then the second child's, and so on. The walk
// keeps its own stack of (next child to descend into, end of its list) so that
// the depth of the tree never reaches the call stack.
zrXmlElement* zrXmlElement::FindOffspringElement(int& GlobalIndex, const std::string& strElementName) {
    zrXmlElement* pHit = ChildAfterCursor(GlobalIndex, strElementName);
    std::vector<std::pair<zrChildList::iterator, zrChildList::iterator>> path;
    if (pHit == nullptr) {
        path.emplace_back(m_vrChildElement.begin(), m_vrChildElement.end());
    }
    while (pHit == nullptr && !path.empty()) {
        auto& top = path.back();
        if (top.first == top.second) {
            path.pop_back();
            continue;
        }
        zrXmlElement& child = *top.first;
        ++top.first;
        pHit = child.ChildAfterCursor(GlobalIndex, strElementName);
        path.emplace_back(child.m_vrChildElement.begin(), child.m_vrChildElement.end());
    }
    if (pHit != nullptr) {
        GlobalIndex = pHit->GetGlobalIndex();
    }
    return pHit;
}
