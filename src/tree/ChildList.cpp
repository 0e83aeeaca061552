// The child list of an element: attaching, removing, its descents, the search
// that skips what can't be above a cursor, and the teardown.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "zrXMLParser.h"

namespace {

// Children a list can hold: a place is kept in 32 bits.
constexpr std::size_t kMostPlaces = UINT32_MAX;

}  // namespace

std::size_t zrChildList::Descents() const {
    return m_pBlock != nullptr && m_pBlock->pDescents != nullptr ? m_pBlock->pDescents->size() : 0;
}

int zrChildList::Position(std::size_t nPlace) const { return Entries()[nPlace]->m_nLengthIndex; }

bool zrChildList::IsDescent(std::size_t nPlace) const {
    return nPlace > 0 && nPlace < Places() && Position(nPlace) < Position(nPlace - 1);
}

// The entries of the block are destroyed already.
void zrChildList::FreeBlock(zrPool& pool, Block* pBlock) noexcept {
    delete pBlock->pDescents;
    pool.Release(pBlock, sizeof(Block) + pBlock->nCapacity * sizeof(Entry));
}

// A full block is replaced by one half as large again, so that a list filled
// by appends costs amortised constant time per child.
void zrChildList::MakeRoom(zrPool& pool, std::size_t nMore) {
    const std::size_t nPlaces = Places();
    const std::size_t nCapacity = m_pBlock != nullptr ? m_pBlock->nCapacity : 0;
    if (nMore <= nCapacity - nPlaces) {
        return;
    }
    if (nMore > kMostPlaces - nPlaces) {
        throw std::bad_alloc();
    }
    const std::size_t nWanted = std::min(kMostPlaces, std::max(nPlaces + nMore, nCapacity + nCapacity / 2 + 1));
    auto* pBlock = static_cast<Block*>(pool.Allocate(sizeof(Block) + nWanted * sizeof(Entry)));
    pBlock->nPlaces = static_cast<std::uint32_t>(nPlaces);
    pBlock->nCapacity = static_cast<std::uint32_t>(nWanted);
    pBlock->nUnused = 0;
    pBlock->pDescents = nullptr;
    if (m_pBlock != nullptr) {
        auto* pEntries = reinterpret_cast<Entry*>(pBlock + 1);
        Entry* pOld = Entries();
        for (std::size_t i = 0; i < nPlaces; ++i) {
            ::new (static_cast<void*>(pEntries + i)) Entry(std::move(pOld[i]));
            pOld[i].~Entry();
        }
        pBlock->pDescents = m_pBlock->pDescents;
        m_pBlock->pDescents = nullptr;
        FreeBlock(pool, m_pBlock);
    }
    m_pBlock = pBlock;
}

// Releasing the children through shared ownership would recurse once per
// level, so a deep tree would overflow the stack. Instead the subtree is
// taken apart in document order, each element before its children: an
// element's block is taken out before it dies, so every element dies with an
// empty child list, and the rest of the block it stood in waits on a work
// list (only when there is a rest, so a chain needs none). Document order is
// the order in which reading and appending allocate, so the memory is reached
// and given back in the order it lies.
void zrChildList::Release(zrPool& pool) noexcept {
    struct Rest {
        Block* pBlock;
        std::size_t nNext;
    };
    std::vector<Rest> pending;
    Block* pCurrent = m_pBlock;
    m_pBlock = nullptr;
    std::size_t nNext = 0;
    while (pCurrent != nullptr) {
        while (nNext < pCurrent->nPlaces) {
            Entry& entry = reinterpret_cast<Entry*>(pCurrent + 1)[nNext++];
            Entry child = std::move(entry);
            entry.~Entry();
            Block* pChildren = child->m_vrChildElement.m_pBlock;
            if (pChildren == nullptr) {
                continue;
            }
            if (nNext < pCurrent->nPlaces) {
                // Room is made first, so that the rest of the block is never
                // lost in a failed push.
                if (pending.size() == pending.capacity()) {
                    try {
                        pending.reserve(std::max<std::size_t>(8, 2 * pending.size()));
                    } catch (const std::bad_alloc&) {
                        // No memory to grow the work list: this child then
                        // releases its own children, at the cost of one
                        // stack frame for it, rather than ending the process
                        // from inside a destructor.
                        continue;
                    }
                }
                pending.push_back({pCurrent, nNext});
            } else {
                FreeBlock(pool, pCurrent);
            }
            child->m_vrChildElement.m_pBlock = nullptr;
            pCurrent = pChildren;
            nNext = 0;
        }
        if (nNext == pCurrent->nPlaces) {
            FreeBlock(pool, pCurrent);
        }
        pCurrent = nullptr;
        if (!pending.empty()) {
            pCurrent = pending.back().pBlock;
            nNext = pending.back().nNext;
            pending.pop_back();
        }
    }
}

std::size_t zrChildList::PlaceOf(const iXmlElement* pElement) const {
    if (pElement == nullptr) {
        return npos;
    }
    for (std::size_t nPlace = 0; nPlace < Places(); ++nPlace) {
        if (Entries()[nPlace].get() == pElement) {
            return nPlace;
        }
    }
    return npos;
}

// Of the children appended, only the first can have a lower position index
// than the child in front of it, so the descents need one more place at most.
void zrChildList::Reserve(zrPool& pool, std::size_t nMore) {
    MakeRoom(pool, nMore);
    if (nMore == 0 || Places() == 0 || Position(Places() - 1) <= static_cast<long long>(Places()) + 1) {
        return;
    }
    if (m_pBlock->pDescents == nullptr) {
        m_pBlock->pDescents = new std::vector<std::uint32_t>;
    }
    ReserveGrowing(*m_pBlock->pDescents, 1);
}

// The new child splits the pair of neighbours it goes between and forms a
// pair with each of them. Memory is found first, so that a failure leaves the
// descents as they were.
zrChildList::Insertion zrChildList::PrepareInsertion(std::size_t nPlace, int nPosition) {
    const Insertion insertion{nPlace > 0 && nPosition < Position(nPlace - 1),
                              nPlace < Places() && Position(nPlace) < nPosition};
    const std::size_t nMore = (insertion.bBefore ? 1 : 0) + (insertion.bAfter ? 1 : 0);
    if (nMore > 0) {
        if (m_pBlock->pDescents == nullptr) {
            m_pBlock->pDescents = new std::vector<std::uint32_t>;
        }
        ReserveGrowing(*m_pBlock->pDescents, nMore);
    }
    return insertion;
}

// The places from nPlace on have moved back by one.
void zrChildList::NoteInsertion(std::size_t nPlace, Insertion insertion) noexcept {
    if (m_pBlock->pDescents == nullptr) {
        return;
    }
    std::vector<std::uint32_t>& descents = *m_pBlock->pDescents;
    auto it = std::lower_bound(descents.begin(), descents.end(), nPlace);
    if (it != descents.end() && *it == nPlace) {
        it = descents.erase(it);
    }
    for (auto later = it; later != descents.end(); ++later) {
        ++*later;
    }
    if (insertion.bAfter) {
        it = descents.insert(it, static_cast<std::uint32_t>(nPlace + 1));
    }
    if (insertion.bBefore) {
        descents.insert(it, static_cast<std::uint32_t>(nPlace));
    }
}

zrXmlElement& zrChildList::Attach(zrPool& pool, std::size_t nPlace, Entry child, int nDepth) {
    MakeRoom(pool, 1);
    const auto nPosition = static_cast<int>(Places() + 1);
    const Insertion insertion = PrepareInsertion(nPlace, nPosition);
    zrXmlElement& attached = *child;
    attached.m_nDepthIndex = nDepth;
    attached.m_nLengthIndex = nPosition;
    Entry* pEntries = Entries();
    const std::size_t nPlaces = Places();
    if (nPlace == nPlaces) {
        ::new (static_cast<void*>(pEntries + nPlaces)) Entry(std::move(child));
    } else {
        ::new (static_cast<void*>(pEntries + nPlaces)) Entry(std::move(pEntries[nPlaces - 1]));
        std::move_backward(pEntries + nPlace, pEntries + nPlaces - 1, pEntries + nPlaces);
        pEntries[nPlace] = std::move(child);
    }
    ++m_pBlock->nPlaces;
    NoteInsertion(nPlace, insertion);
    return attached;
}

void zrChildList::AppendAll(zrPool& pool, zrChildList&& staged, int nDepth) noexcept {
    if (staged.m_pBlock == nullptr) {
        return;
    }
    Entry* pStaged = staged.Entries();
    for (std::size_t i = 0; i < staged.Places(); ++i) {
        Attach(pool, Places(), std::move(pStaged[i]), nDepth);
        pStaged[i].~Entry();
    }
    staged.m_pBlock->nPlaces = 0;
    FreeBlock(pool, staged.m_pBlock);
    staged.m_pBlock = nullptr;
}

void zrChildList::RemoveAt(std::size_t nPlace) noexcept {
    Entry* pEntries = Entries();
    const std::size_t nPlaces = Places();
    // The child dies once the list is whole again.
    const Entry removed = std::move(pEntries[nPlace]);
    std::move(pEntries + nPlace + 1, pEntries + nPlaces, pEntries + nPlace);
    pEntries[nPlaces - 1].~Entry();
    --m_pBlock->nPlaces;
    NoteRemoval(nPlace);
}

bool zrChildList::RemoveNamed(const std::string& strName) noexcept {
    Entry* pEntries = Entries();
    Entry* pEnd = pEntries + Places();
    Entry* pKept =
        std::remove_if(pEntries, pEnd, [&](const Entry& child) { return NameMatch(child->m_strElementName, strName); });
    if (pKept == pEnd) {
        return false;
    }
    for (Entry* pRest = pKept; pRest != pEnd; ++pRest) {
        pRest->~Entry();
    }
    m_pBlock->nPlaces = static_cast<std::uint32_t>(pKept - pEntries);
    RecountDescents();
    return true;
}

// The removed child leaves its two pairs; its neighbours now form one. That
// never adds a descent, so nothing is allocated, and a list without descents
// keeps none.
void zrChildList::NoteRemoval(std::size_t nPlace) noexcept {
    if (m_pBlock->pDescents == nullptr) {
        return;
    }
    std::vector<std::uint32_t>& descents = *m_pBlock->pDescents;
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
        descents.insert(it, static_cast<std::uint32_t>(nPlace));
    }
}

// Taking children out never makes more descents than there were, so they are
// found again in the room they already have.
void zrChildList::RecountDescents() noexcept {
    if (m_pBlock->pDescents == nullptr) {
        return;
    }
    std::vector<std::uint32_t>& descents = *m_pBlock->pDescents;
    descents.clear();
    for (std::size_t nPlace = 1; nPlace < Places(); ++nPlace) {
        if (IsDescent(nPlace)) {
            descents.push_back(static_cast<std::uint32_t>(nPlace));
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
    const std::size_t nPlaces = Places();
    const auto above = [&](std::size_t nPlace) { return Position(nPlace) > nBound; };
    const std::size_t nDescents = Descents();
    std::size_t nStart = 0;
    for (std::size_t nDescent = 0; nStart < nPlaces; ++nDescent) {
        const std::size_t nEnd = nDescent < nDescents ? (*m_pBlock->pDescents)[nDescent] : nPlaces;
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
                if (CText(Entries()[nPlace]->m_strElementName) == wanted) {
                    return Entries()[nPlace].get();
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
    const std::size_t nDescents = Descents();
    std::size_t nNext = 0;
    for (std::size_t nPlace = 1; nPlace < Places(); ++nPlace) {
        if (IsDescent(nPlace)) {
            if (nNext == nDescents || (*m_pBlock->pDescents)[nNext] != nPlace) {
                return false;
            }
            ++nNext;
        }
    }
    return nNext == nDescents;
}
