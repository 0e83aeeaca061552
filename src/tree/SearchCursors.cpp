// The stateful searches. A cursor holds the index of the last hit, not a place
// in the list: a child qualifies only when its index is above the cursor.
#include <algorithm>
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

// The result is the one a scan from the front gives. The child list falls
// into stretches whose position indices never decrease (m_pDescents), and a
// key that grows with the position index keeps that order. A stretch whose
// last key is not above the bound holds no candidate; in any other, the
// children from the first one above the bound on all are, so only their
// names are compared. That first one is where the keys would put it if they
// went up by one per place, as they do in a list that was only appended to,
// when its neighbours confirm it, and is found by bisection otherwise.
template <class Key>
std::size_t zrXmlElement::FirstChildAbove(Key key, int nBound, const std::string& strElementName) const {
    const std::string_view wanted = CText(strElementName);
    const std::size_t nSize = m_vrChildElement.size();
    const auto above = [&](std::size_t nPlace) { return key(*m_vrChildElement[nPlace]) > nBound; };
    const std::size_t nDescents = m_pDescents ? m_pDescents->size() : 0;
    std::size_t nStart = 0;
    for (std::size_t nRun = 0; nStart < nSize; ++nRun) {
        const std::size_t nEnd = nRun < nDescents ? (*m_pDescents)[nRun] : nSize;
        if (above(nEnd - 1)) {
            const std::int64_t nSteps = std::int64_t{nBound} - key(*m_vrChildElement[nStart]) + 1;
            std::size_t nFrom = nStart;
            if (nSteps > 0) {
                nFrom = nSteps < static_cast<std::int64_t>(nEnd - nStart) ? nStart + static_cast<std::size_t>(nSteps)
                                                                          : nEnd - 1;
                if (!above(nFrom) || above(nFrom - 1)) {
                    const auto first = m_vrChildElement.begin();
                    nFrom = static_cast<std::size_t>(
                        std::partition_point(first + static_cast<std::ptrdiff_t>(nStart),
                                             first + static_cast<std::ptrdiff_t>(nEnd),
                                             [&](const auto& child) { return key(*child) <= nBound; }) -
                        first);
                }
            }
            for (std::size_t nPlace = nFrom; nPlace < nEnd; ++nPlace) {
                if (CText(m_vrChildElement[nPlace]->m_strElementName) == wanted) {
                    return nPlace;
                }
            }
        }
        nStart = nEnd;
    }
    return nSize;
}

// A hit's own searches start over.
zrXmlElement* zrXmlElement::Hit(std::size_t nPlace) {
    if (nPlace == m_vrChildElement.size()) {
        return nullptr;
    }
    zrXmlElement* pHit = m_vrChildElement[nPlace].get();
    pHit->ResetCursors();
    return pHit;
}

iXmlElement* zrXmlElement::FindChildElement(const std::string& strElementName) {
    // The copy of the name may throw, so the cursor is reset only after it.
    const bool bNewName = !NameMatch(strElementName, m_nLastFindElementName);
    m_nLastFindElementName = strElementName;
    if (bNewName) {
        m_nLastFindLengthIndex = 0;
    }
    zrXmlElement* pHit = Hit(FirstChildAbove([](const zrXmlElement& child) { return child.m_nLengthIndex; },
                                             m_nLastFindLengthIndex, strElementName));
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

// All children of one element share a depth, and the global index grows with
// the position index (saturation included), so the stretches hold for it too.
std::size_t zrXmlElement::ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const {
    return FirstChildAbove([](const zrXmlElement& child) { return child.GetGlobalIndex(); }, GlobalIndex,
                           strElementName);
}

// Search order from an element: its children, then the first child's
// descendants in this same order, then the second child's, and so on. The walk
// keeps its own stack of (element, next child to descend into) so that the
// depth of the tree never reaches the call stack.
iXmlElement* zrXmlElement::FindOffspringElement(int& GlobalIndex, const std::string& strElementName) {
    zrXmlElement* pHit = Hit(ChildAfterCursor(GlobalIndex, strElementName));
    std::vector<std::pair<zrXmlElement*, std::size_t>> path;
    if (pHit == nullptr) {
        path.emplace_back(this, 0);
    }
    while (pHit == nullptr && !path.empty()) {
        auto& top = path.back();
        if (top.second == top.first->m_vrChildElement.size()) {
            path.pop_back();
            continue;
        }
        zrXmlElement* pChild = top.first->m_vrChildElement[top.second++].get();
        pHit = pChild->Hit(pChild->ChildAfterCursor(GlobalIndex, strElementName));
        path.emplace_back(pChild, 0);
    }
    if (pHit != nullptr) {
        GlobalIndex = pHit->GetGlobalIndex();
    }
    return pHit;
}
