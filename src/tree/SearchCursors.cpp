// The stateful searches. A cursor holds the index of the last hit, not a place
// in the list: a child qualifies only when its index is above the cursor.
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "zrXMLParser.h"

void zrXmlElement::ResetChildElementPos() { m_nLastFindLengthIndex = 0; }

void zrXmlElement::ResetOffspringElementPos() { m_nLastFindGlobalIndex = 0; }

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
    // The copy of the name may throw, so the cursor is reset only after it.
    const bool bNewName = !NameMatch(strElementName, m_nLastFindElementName);
    m_nLastFindElementName = strElementName;
    if (bNewName) {
        m_nLastFindLengthIndex = 0;
    }
    zrXmlElement* pHit = ReturnHitWithCursorsReset(m_vrChildElement.FirstAbove(m_nLastFindLengthIndex, strElementName));
    if (pHit != nullptr) {
        m_nLastFindLengthIndex = pHit->m_nLengthIndex;
    }
    return pHit;
}

iXmlElement* zrXmlElement::FindOffspringElement(const std::string& strElementName) {
    // Copying a new name and the walk may both throw, so the walk runs on a
    // copy of the cursor and the search state changes only once nothing more
    // can. A walk that goes on with the same name copies nothing.
    const bool bSameText = strElementName == m_nLastFindOffspringElement;
    std::string strName = bSameText ? std::string() : strElementName;
    int nCursor = NameMatch(strElementName, m_nLastFindOffspringElement) ? m_nLastFindGlobalIndex : 0;
    iXmlElement* pHit = FindOffspringElement(nCursor, strElementName);
    if (!bSameText) {
        m_nLastFindOffspringElement.swap(strName);
    }
    m_nLastFindGlobalIndex = nCursor;
    return pHit;
}

// All children of one element share a depth, one more than this element's,
// so a child's global index is above the cursor exactly when its position
// index is above the cursor less that depth × 1000000 (saturation included:
// no index is above INT_MAX).
zrXmlElement* zrXmlElement::ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const {
    const std::int64_t nBound =
        GlobalIndex == INT_MAX ? std::int64_t{INT_MAX} : GlobalIndex - (std::int64_t{m_nDepthIndex} + 1) * 1000000;
    return m_vrChildElement.FirstAbove(nBound, strElementName);
}

// Search order from an element: its children, then the first child's
// descendants in this same order, then the second child's, and so on. The walk
// keeps its own stack of (next child to descend into, end of its list) so that
// the depth of the tree never reaches the call stack.
iXmlElement* zrXmlElement::FindOffspringElement(int& GlobalIndex, const std::string& strElementName) {
    zrXmlElement* pHit = ReturnHitWithCursorsReset(ChildAfterCursor(GlobalIndex, strElementName));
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
        pHit = ReturnHitWithCursorsReset(child.ChildAfterCursor(GlobalIndex, strElementName));
        path.emplace_back(child.m_vrChildElement.begin(), child.m_vrChildElement.end());
    }
    if (pHit != nullptr) {
        GlobalIndex = pHit->GetGlobalIndex();
    }
    return pHit;
}
