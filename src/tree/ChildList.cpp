// The child list of an element: attaching, removing, its descents, the search
// that skips what can't be above a cursor, and the teardown.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "zrXMLParser.h"

// Releasing the children through shared ownership would recurse once per
// level, so a deep tree would overflow the stack. Instead the subtree is
// taken apart in document order, each element before its children: an
// element's entries are moved out before it dies, so every element dies with
// an empty child list, and the rest of the list it stood in waits on a work
// list (only when there is a rest, so a chain needs none). Document order is
// the order in which reading and appending allocate, so the memory is reached
// and given back in the order it lies.
zrChildList::~zrChildList() {
    using Entries = std::vector<std::shared_ptr<zrXmlElement>>;
    struct Rest {
        Entries list;
        std::size_t nNext;
    };
    std::vector<Rest> pending;
    Entries current = std::move(m_Entries);
    std::size_t nNext = 0;
    for (;;) {
        while (nNext < current.size()) {
            std::shared_ptr<zrXmlElement>& child = current[nNext++];
            if (child->m_vrChildElement.empty()) {
                child.reset();
                continue;
            }
            if (nNext < current.size()) {
                // Room is made first, so that the rest of the list never
                // dies in a failed push.
                if (pending.size() == pending.capacity()) {
                    try {
                        pending.reserve(std::max<std::size_t>(8, 2 * pending.size()));
                    } catch (const std::bad_alloc&) {
                        // No memory to grow the work list: this child then
                        // releases its own children, at the cost of one
                        // stack frame for it, rather than ending the process
                        // from inside a destructor.
                        child.reset();
                        continue;
                    }
                }
                pending.push_back({std::move(current), nNext});
            }
            Entries children = std::move(child->m_vrChildElement.m_Entries);
            child.reset();
            current = std::move(children);
            nNext = 0;
        }
        if (pending.empty()) {
            break;
        }
        current = std::move(pending.back().list);
        nNext = pending.back().nNext;
        pending.pop_back();
    }
}

int zrChildList::Position(std::size_t nPlace) const { return m_Entries[nPlace]->m_nLengthIndex; }

std::size_t zrChildList::PlaceOf(const iXmlElement* pElement) const {
    if (pElement == nullptr) {
        return npos;
    }
    for (std::size_t nPlace = 0; nPlace < m_Entries.size(); ++nPlace) {
        if (m_Entries[nPlace].get() == pElement) {
            return nPlace;
        }
    }
    return npos;
}

bool zrChildList::IsDescent(std::size_t nPlace) const {
    return nPlace > 0 && nPlace < m_Entries.size() && Position(nPlace) < Position(nPlace - 1);
}

// Of the children appended, only the first can have a lower position index
// than the child in front of it, so the descents need one more place at most.
void zrChildList::Reserve(std::size_t nMore) {
    ReserveGrowing(m_Entries, nMore);
    const auto nNextIndex = static_cast<long long>(m_Entries.size()) + 1;
    if (nMore == 0 || m_Entries.empty() || Position(m_Entries.size() - 1) <= nNextIndex) {
        return;
    }
    if (m_pDescents == nullptr) {
        m_pDescents = std::make_unique<std::vector<std::size_t>>();
    }
    ReserveGrowing(*m_pDescents, 1);
}

zrXmlElement& zrChildList::Attach(std::size_t nPlace, std::shared_ptr<zrXmlElement> child, int nDepth) {
    zrXmlElement& attached = *child;
    m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(nPlace), std::move(child));
    attached.m_nDepthIndex = nDepth;
    attached.m_nLengthIndex = static_cast<int>(m_Entries.size());
    try {
        NoteInsertion(nPlace);
    } catch (...) {
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(nPlace));
        throw;
    }
    return attached;
}

void zrChildList::AppendAll(zrChildList&& staged, int nDepth) noexcept {
    for (std::shared_ptr<zrXmlElement>& child : staged.m_Entries) {
        Attach(m_Entries.size(), std::move(child), nDepth);
    }
    staged.m_Entries.clear();
    staged.m_pDescents.reset();
}

// The new child splits the pair of neighbours it went between and forms a
// pair with each of them; the places behind it move back by one. Memory is
// found first, so that a failure leaves the descents as they were.
void zrChildList::NoteInsertion(std::size_t nPlace) {
    const bool bBefore = IsDescent(nPlace);
    const bool bAfter = IsDescent(nPlace + 1);
    if (m_pDescents == nullptr) {
        if (!bBefore && !bAfter) {
            return;
        }
        m_pDescents = std::make_unique<std::vector<std::size_t>>();
    }
    std::vector<std::size_t>& descents = *m_pDescents;
    ReserveGrowing(descents, (bBefore ? 1 : 0) + (bAfter ? 1 : 0));
    auto it = std::lower_bound(descents.begin(), descents.end(), nPlace);
    if (it != descents.end() && *it == nPlace) {
        it = descents.erase(it);
    }
    for (auto later = it; later != descents.end(); ++later) {
        ++*later;
    }
    if (bAfter) {
        it = descents.insert(it, nPlace + 1);
    }
    if (bBefore) {
        descents.insert(it, nPlace);
    }
}

void zrChildList::RemoveAt(std::size_t nPlace) noexcept {
    // The child dies once the list is whole again.
    const std::shared_ptr<zrXmlElement> removed = std::move(m_Entries[nPlace]);
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(nPlace));
    NoteRemoval(nPlace);
}

bool zrChildList::RemoveNamed(const std::string& strName) noexcept {
    auto kept = std::remove_if(m_Entries.begin(), m_Entries.end(), [&](const std::shared_ptr<zrXmlElement>& child) {
        return NameMatch(child->m_strElementName, strName);
    });
    if (kept == m_Entries.end()) {
        return false;
    }
    m_Entries.erase(kept, m_Entries.end());
    RecountDescents();
    return true;
}

// The removed child leaves its two pairs; its neighbours now form one. That
// never adds a descent, so nothing is allocated, and a list without descents
// keeps none.
void zrChildList::NoteRemoval(std::size_t nPlace) noexcept {
    if (m_pDescents == nullptr) {
        return;
    }
    std::vector<std::size_t>& descents = *m_pDescents;
    auto it = std::lower_bound(descents.begin(), descents.end(), nPlace);
    auto end = it;
    while (end != descents.end() && *end <= nPlace + 1) {
        ++end;
    }
    it = descents.erase(it, end);
    for (auto later = it; later != descents.end(); ++later) {
        --*later;
    }
    if (IsDescent(nPlace)) {
        descents.insert(it, nPlace);
    }
}

// Taking children out never makes more descents than there were, so the list
// is rebuilt in the room it already has.
void zrChildList::RecountDescents() noexcept {
    if (m_pDescents == nullptr) {
        return;
    }
    m_pDescents->clear();
    for (std::size_t nPlace = 1; nPlace < m_Entries.size(); ++nPlace) {
        if (IsDescent(nPlace)) {
            m_pDescents->push_back(nPlace);
        }
    }
}

// The result is the one a scan from the front gives. Between two descents the
// position indices never decrease, so a part of the list whose last index is
// not above the bound holds no candidate; in any other, the children from the
// first one above the bound on all are, so only their names are compared.
// That first one is where the indices would put it if they went up by one per
// place, as they do in a list that was only appended to, when its neighbours
// confirm it, and is found by bisection otherwise.
zrXmlElement* zrChildList::FirstAbove(std::int64_t nBound, const std::string& strName) const {
    if (nBound >= INT_MAX) {
        return nullptr;
    }
    const std::string_view wanted = CText(strName);
    const std::size_t nSize = m_Entries.size();
    const auto above = [&](std::size_t nPlace) { return Position(nPlace) > nBound; };
    const std::size_t nDescents = m_pDescents ? m_pDescents->size() : 0;
    std::size_t nStart = 0;
    for (std::size_t nDescent = 0; nStart < nSize; ++nDescent) {
        const std::size_t nEnd = nDescent < nDescents ? (*m_pDescents)[nDescent] : nSize;
        if (above(nEnd - 1)) {
            const std::int64_t nSteps = nBound - Position(nStart) + 1;
            std::size_t nFrom = nStart;
            if (nSteps > 0) {
                nFrom = nSteps < static_cast<std::int64_t>(nEnd - nStart) ? nStart + static_cast<std::size_t>(nSteps)
                                                                          : nEnd - 1;
                if (!above(nFrom) || above(nFrom - 1)) {
                    std::size_t nLow = nStart;
                    std::size_t nHigh = nEnd - 1;
                    while (nLow < nHigh) {
                        const std::size_t nMiddle = nLow + (nHigh - nLow) / 2;
                        if (above(nMiddle)) {
                            nHigh = nMiddle;
                        } else {
                            nLow = nMiddle + 1;
                        }
                    }
                    nFrom = nLow;
                }
            }
            for (std::size_t nPlace = nFrom; nPlace < nEnd; ++nPlace) {
                if (CText(m_Entries[nPlace]->m_strElementName) == wanted) {
                    return m_Entries[nPlace].get();
                }
            }
        }
        nStart = nEnd;
    }
    return nullptr;
}

zrXmlElement* zrChildList::FirstNamed(const std::string& strName) const {
    for (zrXmlElement& child : *this) {
        if (NameMatch(child.m_strElementName, strName)) {
            return &child;
        }
    }
    return nullptr;
}

bool zrChildList::Consistent() const {
    const std::size_t nDescents = m_pDescents ? m_pDescents->size() : 0;
    std::size_t nNext = 0;
    for (std::size_t nPlace = 1; nPlace < m_Entries.size(); ++nPlace) {
        if (IsDescent(nPlace)) {
            if (nNext == nDescents || (*m_pDescents)[nNext] != nPlace) {
                return false;
            }
            ++nNext;
        }
    }
    return nNext == nDescents;
}
