// The stateful searches. A cursor holds the index of the last hit, not a place
// in the list: a child qualifies only when its index is above the cursor.
#include <utility>

#include "zrXMLParser.h"

void zrXmlElement::ResetChildElementPos() { m_nLastFindLengthIndex = 0; }

void zrXmlElement::ResetOffspringElementPos() { m_nLastFindGlobalIndex = 0; }

void zrXmlElement::ResetCursors() {
    ResetChildElementPos();
    ResetOffspringElementPos();
}

iXmlElement* zrXmlElement::FindChildElement(const std::string& strElementName) {
    // The copy of the name may throw, so the cursor is reset only after it.
    const bool bNewName = !NameMatch(strElementName, m_nLastFindElementName);
    m_nLastFindElementName = strElementName;
    if (bNewName) {
        m_nLastFindLengthIndex = 0;
    }
    for (const auto& child : m_vrChildElement) {
        if (child->m_nLengthIndex > m_nLastFindLengthIndex && NameMatch(child->m_strElementName, strElementName)) {
            m_nLastFindLengthIndex = child->m_nLengthIndex;
            child->ResetCursors();
            return child.get();
        }
    }
    return nullptr;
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

// The first direct child whose global index is above the cursor and whose
// name matches, or null.
zrXmlElement* zrXmlElement::ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const {
    for (const auto& child : m_vrChildElement) {
        if (child->GetGlobalIndex() > GlobalIndex && NameMatch(child->m_strElementName, strElementName)) {
            return child.get();
        }
    }
    return nullptr;
}

// Search order from an element: its children, then the first child's
// descendants in this same order, then the second child's, and so on. The walk
// keeps its own stack of (element, next child to descend into) so that the
// depth of the tree never reaches the call stack.
iXmlElement* zrXmlElement::FindOffspringElement(int& GlobalIndex, const std::string& strElementName) {
    zrXmlElement* pHit = ChildAfterCursor(GlobalIndex, strElementName);
    std::vector<std::pair<const zrXmlElement*, std::size_t>> path;
    if (pHit == nullptr) {
        path.emplace_back(this, 0);
    }
    while (pHit == nullptr && !path.empty()) {
        auto& top = path.back();
        if (top.second == top.first->m_vrChildElement.size()) {
            path.pop_back();
            continue;
        }
        const zrXmlElement* pChild = top.first->m_vrChildElement[top.second++].get();
        pHit = pChild->ChildAfterCursor(GlobalIndex, strElementName);
        path.emplace_back(pChild, 0);
    }
    if (pHit != nullptr) {
        GlobalIndex = pHit->GetGlobalIndex();
        pHit->ResetCursors();
    }
    return pHit;
}
