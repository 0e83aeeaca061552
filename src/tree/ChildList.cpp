// The child list of an element: attaching, removing, its descents, the search
// that skips what can't be above a cursor, and the teardown.
#include "tree/ChildList.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "tree/zrXmlElement.h"

namespace {

// Children a list can hold: a slot is kept in 32 bits.
constexpr std::size_t kMostSlots = UINT32_MAX;

// Builds with debug checks hold a list to all its rules after a change where
// that costs no more than the change: after a pass over the whole list, and
// after one child's attachment or removal while the list is short.
void CheckRules(const zrChildList& list, const zrPool& pool, bool bWholePass) noexcept {
#if defined(KQ_XMLPARSER_DEBUG_CHECKS)
    constexpr std::size_t kShortList = 32;
    assert((!bWholePass && list.size() > kShortList) || list.Consistent(pool));
#endif
    static_cast<void>(list);
    static_cast<void>(pool);
    static_cast<void>(bWholePass);
}

}  // namespace

zrChildList::DescentList* zrChildList::Descents(const zrPool& pool) const {
    return m_pBlock != nullptr && m_pBlock->nDescents != 0 ? static_cast<DescentList*>(pool.Side(m_pBlock->nDescents))
                                                           : nullptr;
}

zrChildList::DescentList& zrChildList::MakeDescents(zrPool& pool) {
    if (DescentList* pDescents = Descents(pool)) {
        return *pDescents;
    }
    auto pDescents = std::make_unique<DescentList>();
    m_pBlock->nDescents = pool.AdoptSide(
        pDescents.get(), [](zrPool&, void* pRecord) noexcept { delete static_cast<DescentList*>(pRecord); });
    return *pDescents.release();
}

zrChildList::Entry zrChildList::Hole(int nPosition, std::size_t nRun) {
    const std::uintptr_t nTag =
        std::uintptr_t{nRun} << 32 | std::uintptr_t{static_cast<std::uint32_t>(nPosition)} << 1 | 1;
    // The pointer is a tag that is never followed, so no optimisation can
    // lose anything by it.
    return reinterpret_cast<Entry>(nTag);  // NOLINT(performance-no-int-to-ptr)
}

int zrChildList::Position(std::size_t nSlot) const {
    const Entry entry = Entries()[nSlot];
    return IsHole(entry) ? HolePosition(entry) : entry->m_nLengthIndex;
}

bool zrChildList::IsDescent(std::size_t nSlot) const {
    return nSlot > 0 && nSlot < Slots() && Position(nSlot) < Position(nSlot - 1);
}

// The children of the block are destroyed or moved already.
void zrChildList::FreeBlock(zrPool& pool, Block* pBlock) noexcept {
    if (pBlock->nDescents != 0) {
        delete static_cast<DescentList*>(pool.Side(pBlock->nDescents));
        pool.ForgetSide(pBlock->nDescents);
    }
    pool.Release(pBlock, sizeof(Block) + pBlock->nCapacity * kEntryBytes);
}

// A full block is replaced by one half as large again, and at least four
// slots, so that a list filled by appends costs amortised constant time per
// child; the first block has kFirstSlots. A block too large for the pool's
// chunks comes from the heap, in pages not yet touched once it is large, so
// from there a block doubles: a list of n children then copies about n
// entries and touches about 2n of fresh memory on its way, instead of 2n and
// 3n, at the cost of up to half its last block unused instead of a third.
void zrChildList::MakeRoom(zrPool& pool, std::size_t nMore) {
    const std::size_t nSlots = Slots();
    const std::size_t nCapacity = m_pBlock != nullptr ? m_pBlock->nCapacity : 0;
    if (nMore <= nCapacity - nSlots) {
        return;
    }
    if (nMore > kMostSlots - nSlots) {
        throw std::bad_alloc();
    }
    const bool bFromHeap = !zrPool::Pooled(sizeof(Block) + nCapacity * kEntryBytes);
    const std::size_t nGrown = nCapacity == 0 ? kFirstSlots
                               : bFromHeap    ? 2 * nCapacity
                                              : std::max<std::size_t>(4, nCapacity + nCapacity / 2);
    const std::size_t nWanted = std::min(kMostSlots, std::max(nSlots + nMore, nGrown));
    Block* pBlock = NewBlock(pool, nSlots, nWanted);
    if (m_pBlock != nullptr) {
        pBlock->nHoles = m_pBlock->nHoles;
        std::copy(Entries(), Entries() + nSlots, reinterpret_cast<Entry*>(pBlock + 1));
        pBlock->nDescents = m_pBlock->nDescents;
        m_pBlock->nDescents = 0;
        FreeBlock(pool, m_pBlock);
    }
    m_pBlock = pBlock;
}

// Releasing each child with its own subtree would recurse once per level, so
// a deep tree would overflow the stack. Instead the subtree is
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
        while (nNext < pCurrent->nSlots) {
            const Entry child = reinterpret_cast<Entry*>(pCurrent + 1)[nNext++];
            if (IsHole(child)) {
                continue;
            }
            Block* pChildren = child->m_vrChildElement.m_pBlock;
            const bool bRest = nNext < pCurrent->nSlots;
            // Room is made first, so that the rest of the block is never lost
            // in a failed push.
            if (pChildren != nullptr && bRest && pending.size() == pending.capacity()) {
                try {
                    pending.reserve(std::max<std::size_t>(8, 2 * pending.size()));
                } catch (const std::bad_alloc&) {
                    // No memory to grow the work list: this child then
                    // releases its own children, at the cost of one stack
                    // frame for it, rather than ending the process from
                    // inside a destructor.
                    pChildren = nullptr;
                }
            }
            if (pChildren == nullptr) {
                zrElementDeleter{&pool}(child);
                continue;
            }
            child->m_vrChildElement.m_pBlock = nullptr;
            zrElementDeleter{&pool}(child);
            if (bRest) {
                pending.push_back({pCurrent, nNext});
            } else {
                FreeBlock(pool, pCurrent);
            }
            pCurrent = pChildren;
            nNext = 0;
        }
        if (nNext == pCurrent->nSlots) {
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

void zrChildList::Abandon(zrPool& pool) noexcept {
    if (m_pBlock != nullptr) {
        FreeBlock(pool, m_pBlock);
        m_pBlock = nullptr;
    }
}

zrXmlElement* zrChildList::First() const {
    if (Slots() == 0) {
        return nullptr;
    }
    const Entry first = Entries()[0];
    return IsHole(first) ? Entries()[RunOf(first)] : first;
}

// The last slot holds a child, so a run of holes behind nSlot ends in
// front of one.
zrXmlElement* zrChildList::After(std::size_t nSlot) const {
    std::size_t nNext = nSlot + 1;
    if (nNext >= Slots()) {
        return nullptr;
    }
    if (IsHole(Entries()[nNext])) {
        nNext += RunOf(Entries()[nNext]);
    }
    return Entries()[nNext];
}

zrXmlElement* zrChildList::Before(std::size_t nSlot) const {
    if (nSlot == 0) {
        return nullptr;
    }
    std::size_t nPrevious = nSlot - 1;
    if (IsHole(Entries()[nPrevious])) {
        const std::size_t nRun = RunOf(Entries()[nPrevious]);
        if (nRun > nPrevious) {
            return nullptr;
        }
        nPrevious -= nRun;
    }
    return Entries()[nPrevious];
}

std::size_t zrChildList::SlotOf(const zrPool& pool, const iXmlElement* pElement) const {
    if (pElement == nullptr || !pool.HoldsElement(pElement)) {
        return npos;
    }
    const auto* pChild = static_cast<const zrXmlElement*>(pElement);
    const std::size_t nSlot = pChild->m_nSlot;
    return nSlot < Slots() && Entries()[nSlot] == pChild ? nSlot : npos;
}

// Of the children appended, only the first can have a lower position index
// than the child in front of it, so the descents need one more slot at most.
void zrChildList::Reserve(zrPool& pool, std::size_t nMore) {
    MakeRoom(pool, nMore);
    if (nMore == 0 || Slots() == 0 || Position(Slots() - 1) <= static_cast<long long>(size()) + 1) {
        return;
    }
    ReserveGrowing(MakeDescents(pool), 1);
}

// The new child splits the pair of neighbours it goes between and forms a
// pair with each of them. Memory is found first, so that a failure leaves the
// descents as they were.
zrChildList::Insertion zrChildList::PrepareInsertion(zrPool& pool, std::size_t nSlot, int nPosition) {
    const Insertion insertion{nSlot > 0 && nPosition < Position(nSlot - 1),
                              nSlot < Slots() && Position(nSlot) < nPosition};
    const std::size_t nMore = (insertion.bBefore ? 1 : 0) + (insertion.bAfter ? 1 : 0);
    if (nMore > 0) {
        ReserveGrowing(MakeDescents(pool), nMore);
    }
    return insertion;
}

// The slots from nSlot on have moved back by one.
void zrChildList::NoteInsertion(const zrPool& pool, std::size_t nSlot, Insertion insertion) noexcept {
    DescentList* pDescents = Descents(pool);
    if (pDescents == nullptr) {
        return;
    }
    DescentList& descents = *pDescents;
    auto it = std::lower_bound(descents.begin(), descents.end(), nSlot);
    if (it != descents.end() && *it == nSlot) {
        it = descents.erase(it);
    }
    for (auto later = it; later != descents.end(); ++later) {
        ++*later;
    }
    if (insertion.bAfter) {
        it = descents.insert(it, static_cast<std::uint32_t>(nSlot + 1));
    }
    if (insertion.bBefore) {
        descents.insert(it, static_cast<std::uint32_t>(nSlot));
    }
}

zrXmlElement& zrChildList::Attach(zrPool& pool, std::size_t nSlot, zrOwnedElement child, zrXmlElement& parent) {
    assert(nSlot <= Slots());
    assert(nSlot == 0 || nSlot == Slots() || !IsHole(Entries()[nSlot - 1]) || !IsHole(Entries()[nSlot]));
    MakeRoom(pool, 1);
    const auto nPosition = static_cast<int>(size() + 1);
    const Insertion insertion = PrepareInsertion(pool, nSlot, nPosition);
    zrXmlElement& attached = *child.release();
    attached.m_pParent = &parent;
    attached.m_nDepthIndex = parent.m_nDepthIndex + 1;
    attached.m_nLengthIndex = nPosition;
    attached.m_nSlot = static_cast<std::uint32_t>(nSlot);
    Entry* pEntries = Entries();
    const std::size_t nSlots = Slots();
    if (nSlot == nSlots) {
        pEntries[nSlots] = &attached;
    } else {
        std::copy_backward(pEntries + nSlot, pEntries + nSlots, pEntries + nSlots + 1);
        pEntries[nSlot] = &attached;
        for (std::size_t nMoved = nSlot + 1; nMoved <= nSlots; ++nMoved) {
            if (!IsHole(pEntries[nMoved])) {
                pEntries[nMoved]->m_nSlot = static_cast<std::uint32_t>(nMoved);
            }
        }
    }
    ++m_pBlock->nSlots;
    NoteInsertion(pool, nSlot, insertion);
    CheckRules(*this, pool, false);
    return attached;
}

void zrChildList::CheckReadRules(const zrPool& pool) const noexcept { CheckRules(*this, pool, false); }

// An empty list takes over a staged block that was only appended to, at the
// same depth: its children already have the indices and slots that
// appending them one by one would give, and only their parent changes.
bool zrChildList::TakesOver(const zrChildList& staged, const zrXmlElement& parent) const {
    return Slots() == 0 && staged.m_pBlock != nullptr && staged.m_pBlock->nHoles == 0 &&
           staged.m_pBlock->nDescents == 0 && staged.Slots() > 0 &&
           staged.Entries()[0]->m_nDepthIndex == parent.m_nDepthIndex + 1;
}

void zrChildList::ReserveFor(zrPool& pool, const zrChildList& staged, const zrXmlElement& parent) {
    if (!TakesOver(staged, parent)) {
        Reserve(pool, staged.size());
    }
}

void zrChildList::AppendAll(zrPool& pool, zrChildList&& staged, zrXmlElement& parent) noexcept {
    if (staged.m_pBlock == nullptr) {
        return;
    }
    if (TakesOver(staged, parent)) {
        Abandon(pool);
        m_pBlock = staged.m_pBlock;
        staged.m_pBlock = nullptr;
        for (std::size_t i = 0; i < Slots(); ++i) {
            Entries()[i]->m_pParent = &parent;
        }
        return;
    }
    Entry* pStaged = staged.Entries();
    for (std::size_t i = 0; i < staged.Slots(); ++i) {
        if (!IsHole(pStaged[i])) {
            Attach(pool, Slots(), zrOwnedElement(pStaged[i], zrElementDeleter{&pool}), parent);
        }
    }
    staged.m_pBlock->nSlots = 0;
    FreeBlock(pool, staged.m_pBlock);
    staged.m_pBlock = nullptr;
}

// A hole keeps the position index of the child, so the descents stay as they
// are; only the last slot can't be a hole, and taking slots off the end
// takes their descents with them. The new hole joins the runs that end in
// front of it and start behind it: the slots next to a child are ends of
// their runs.
void zrChildList::RemoveAt(zrPool& pool, std::size_t nSlot) noexcept {
    assert(nSlot < Slots() && !IsHole(Entries()[nSlot]));
    Entry* pEntries = Entries();
    // The child dies once the list is whole again.
    const zrOwnedElement removed(pEntries[nSlot], zrElementDeleter{&pool});
    if (nSlot + 1 == Slots()) {
        --m_pBlock->nSlots;
        DropTrailingHoles(pool);
    } else {
        const std::size_t nFront = nSlot > 0 && IsHole(pEntries[nSlot - 1]) ? RunOf(pEntries[nSlot - 1]) : 0;
        const std::size_t nBack = IsHole(pEntries[nSlot + 1]) ? RunOf(pEntries[nSlot + 1]) : 0;
        const std::size_t nRun = nFront + 1 + nBack;
        pEntries[nSlot] = Hole(removed->m_nLengthIndex, nRun);
        SetRun(nSlot - nFront, nRun);
        SetRun(nSlot + nBack, nRun);
        ++m_pBlock->nHoles;
    }
    if (m_pBlock->nHoles > size()) {
        SqueezeOutHoles(pool);
    }
    CheckRules(*this, pool, false);
}

// The holes now last are one run, which its last hole knows the length of.
void zrChildList::DropTrailingHoles(const zrPool& pool) noexcept {
    const Entry last = m_pBlock->nSlots > 0 ? Entries()[m_pBlock->nSlots - 1] : nullptr;
    if (last != nullptr && IsHole(last)) {
        const auto nRun = static_cast<std::uint32_t>(RunOf(last));
        m_pBlock->nSlots -= nRun;
        m_pBlock->nHoles -= nRun;
    }
    if (DescentList* pDescents = Descents(pool)) {
        while (!pDescents->empty() && pDescents->back() >= m_pBlock->nSlots) {
            pDescents->pop_back();
        }
    }
}

// The children move up over the holes, in order.
void zrChildList::SqueezeOutHoles(const zrPool& pool) noexcept {
    Entry* pEntries = Entries();
    std::size_t nTo = 0;
    for (std::size_t nFrom = 0; nFrom < Slots(); ++nFrom) {
        if (IsHole(pEntries[nFrom])) {
            continue;
        }
        pEntries[nTo] = pEntries[nFrom];
        pEntries[nTo]->m_nSlot = static_cast<std::uint32_t>(nTo);
        ++nTo;
    }
    m_pBlock->nSlots = static_cast<std::uint32_t>(nTo);
    m_pBlock->nHoles = 0;
    RecountDescents(pool);
    CheckRules(*this, pool, true);
}

// One pass keeps the children of other names, in order, and squeezes out the
// holes with the removed children.
bool zrChildList::RemoveNamed(zrPool& pool, const std::string& strName) noexcept {
    if (m_pBlock == nullptr) {
        return false;
    }
    Entry* pEntries = Entries();
    bool bRemoved = false;
    for (std::size_t nSlot = 0; nSlot < Slots(); ++nSlot) {
        Entry& entry = pEntries[nSlot];
        if (!IsHole(entry) && NameMatch(entry->m_strElementName, strName)) {
            const zrOwnedElement removed(entry, zrElementDeleter{&pool});
            // Squeezed out below: its run is never read.
            entry = Hole(removed->m_nLengthIndex, 1);
            ++m_pBlock->nHoles;
            bRemoved = true;
        }
    }
    SqueezeOutHoles(pool);
    return bRemoved;
}

// Taking children out never makes more descents than there were, so they are
// found again in the room they already have.
void zrChildList::RecountDescents(const zrPool& pool) noexcept {
    DescentList* pDescents = Descents(pool);
    if (pDescents == nullptr) {
        return;
    }
    DescentList& descents = *pDescents;
    descents.clear();
    for (std::size_t nSlot = 1; nSlot < Slots(); ++nSlot) {
        if (IsDescent(nSlot)) {
            descents.push_back(static_cast<std::uint32_t>(nSlot));
        }
    }
}

// The result is the one a scan from the front gives. Between two descents the
// position indices never decrease, so a part of the list whose last index is
// not above the bound holds no candidate; in any other, the children from the
// first one above the bound on all are, so only their names are compared.
// That first one is where the indices would put it if they went up by one per
// slot, as they do in a list that was only appended to, when its neighbours
// confirm it, and is found by bisection otherwise.
zrXmlElement* zrChildList::FirstAbove(const zrPool& pool, std::int64_t nBound, const std::string& strName) const {
    if (nBound >= INT_MAX) {
        return nullptr;
    }
    const std::size_t nSlots = Slots();
    const auto above = [&](std::size_t nSlot) { return Position(nSlot) > nBound; };
    const DescentList* pDescents = Descents(pool);
    const std::size_t nDescents = pDescents != nullptr ? pDescents->size() : 0;
    std::size_t nStart = 0;
    for (std::size_t nDescent = 0; nStart < nSlots; ++nDescent) {
        const std::size_t nEnd = nDescent < nDescents ? (*pDescents)[nDescent] : nSlots;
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
            for (std::size_t nSlot = nFrom; nSlot < nEnd; ++nSlot) {
                const Entry entry = Entries()[nSlot];
                if (!IsHole(entry) && NameMatch(entry->m_strElementName, strName)) {
                    // A walk asks for the child behind next: its memory is
                    // on the way while the host works on this one.
                    if (nSlot + 1 < nSlots && !IsHole(Entries()[nSlot + 1])) {
                        __builtin_prefetch(Entries()[nSlot + 1]);
                    }
                    return entry;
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

bool zrChildList::Consistent(const zrPool& pool) const {
    const std::size_t nSlots = Slots();
    std::size_t nHoles = 0;
    std::size_t nRunStart = 0;
    for (std::size_t nSlot = 0; nSlot < nSlots; ++nSlot) {
        const Entry entry = Entries()[nSlot];
        if (IsHole(entry)) {
            if (nSlot == 0 || !IsHole(Entries()[nSlot - 1])) {
                nRunStart = nSlot;
            }
            if (nSlot + 1 < nSlots && !IsHole(Entries()[nSlot + 1])) {
                const std::size_t nRun = nSlot + 1 - nRunStart;
                if (RunOf(Entries()[nRunStart]) != nRun || RunOf(entry) != nRun) {
                    return false;
                }
            }
            ++nHoles;
        } else if (entry->m_nSlot != nSlot || entry->m_pParent == nullptr ||
                   &entry->m_pParent->m_vrChildElement != this) {
            return false;
        }
    }
    if (nSlots > 0 && (nHoles != m_pBlock->nHoles || IsHole(Entries()[nSlots - 1]) || nHoles > size())) {
        return false;
    }
    const DescentList* pDescents = Descents(pool);
    const std::size_t nDescents = pDescents != nullptr ? pDescents->size() : 0;
    std::size_t nNext = 0;
    for (std::size_t nSlot = 1; nSlot < nSlots; ++nSlot) {
        if (IsDescent(nSlot)) {
            if (nNext == nDescents || (*pDescents)[nNext] != nSlot) {
                return false;
            }
            ++nNext;
        }
    }
    return nNext == nDescents;
}
