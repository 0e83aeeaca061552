// The children of an element, kept in the document's pool.
#ifndef ZR_CHILD_LIST_H
#define ZR_CHILD_LIST_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "tree/ElementPool.h"

using KQ::iXmlElement;

class zrXmlElement;

// The owner of an element that is not in a child list yet; it destroys the
// element and gives its block back to the pool.
struct zrElementDeleter {
    zrPool* pPool;
    void operator()(zrXmlElement* pElement) const noexcept;
};
using zrOwnedElement = std::unique_ptr<zrXmlElement, zrElementDeleter>;

// The children of one element in document order, in a block of the
// document's pool. Every edit of a child list goes through this class, which
// also keeps the list's descents: a descent is a list slot whose child has a
// lower position index than the child before it. Between two descents the
// position indices never decrease, so a search can skip the children that
// can't be above its cursor. For example, children whose position indices read
//     1 2 5 3 4
// (four appended, then one inserted in front of the third) have one descent,
// at the slot of the 3. A list that was only appended to, or read, has none.
//
// A child removed by pointer leaves a hole: its slot keeps the child's
// position index for the descents and the searches, and every reader of the
// list passes over it. Removing is then constant time, wherever the child
// stands; the holes are squeezed out once they outnumber the children, and the
// last slot always holds a child. Holes side by side form a run, and the
// first and the last hole of a run both hold its length, so that a walk steps
// over a run at once from either side. For example, with children A to F and
// C, D and E removed,
//     A B [3] (.) [3] F
// the holes at the run's ends say 3 (the one inside holds a length no one
// reads), and the sibling after B is F. A removal joins the runs on either
// side of its slot through their ends; an insertion goes in front of a
// child, behind one or at the front, never between two holes, so a run
// moved back by it stays whole.
class zrChildList {
    // Each entry owns its element, or is a hole.
    using Entry = zrXmlElement*;
    static constexpr std::size_t kEntryBytes = sizeof(std::uintptr_t);  // an entry is a pointer

public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Goes through the children in list order, passing over the holes. The
    // list owns its entries, not the elements' state, so a const list still
    // hands out elements that can be changed, as a const list of pointers
    // would.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = zrXmlElement;
        using difference_type = std::ptrdiff_t;
        using pointer = zrXmlElement*;
        using reference = zrXmlElement&;

        iterator() = default;
        iterator(const Entry* pEntry, const Entry* pEnd) : m_pEntry(pEntry), m_pEnd(pEnd) { PassHoles(); }
        zrXmlElement& operator*() const { return **m_pEntry; }
        zrXmlElement* operator->() const { return *m_pEntry; }
        iterator& operator++() {
            ++m_pEntry;
            PassHoles();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_pEntry == other.m_pEntry; }
        bool operator!=(const iterator& other) const { return m_pEntry != other.m_pEntry; }

    private:
        // A hole met coming from a child starts its run.
        void PassHoles() {
            if (m_pEntry != m_pEnd && IsHole(*m_pEntry)) {
                m_pEntry += RunOf(*m_pEntry);
            }
        }

        const Entry* m_pEntry = nullptr;
        const Entry* m_pEnd = nullptr;
    };

    zrChildList() = default;
    zrChildList(const zrChildList&) = delete;
    zrChildList& operator=(const zrChildList&) = delete;

    std::size_t size() const { return m_pBlock != nullptr ? m_pBlock->nSlots - m_pBlock->nHoles : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() const { return iterator(Entries(), Entries() + Slots()); }
    iterator end() const { return iterator(Entries() + Slots(), Entries() + Slots()); }

    // The list slot of the child pElement, compared by identity: the pool
    // tells whether pElement is one of its live elements before the element
    // is read for its slot. npos when it is not a child of this list.
    std::size_t SlotOf(const zrPool& pool, const iXmlElement* pElement) const;
    // The slot behind the last child, where an append attaches.
    std::size_t EndSlot() const { return Slots(); }

    // The walk in list order, each step over a run of holes at once: the
    // first and the last child, and the child after or before the one at
    // nSlot; null when there is none.
    zrXmlElement* First() const;
    zrXmlElement* Last() const { return Slots() != 0 ? Entries()[Slots() - 1] : nullptr; }
    zrXmlElement* After(std::size_t nSlot) const;
    zrXmlElement* Before(std::size_t nSlot) const;

    // Makes room so that attaching nMore children at the end can't fail.
    void Reserve(zrPool& pool, std::size_t nMore);
    // Puts the child in front of nSlot (EndSlot() appends), gives it its
    // parent, the depth index one below the parent's and, as its position
    // index, the number of children now. If it throws, the list is as it was.
    zrXmlElement& Attach(zrPool& pool, std::size_t nSlot, zrOwnedElement child, zrXmlElement& parent);
    // For the reader, which only appends to the lists it makes, so that they
    // have no holes and no descents: a fresh child at the end, made in the
    // parent's pool with its place (zrPlaceWord) and indices as Attach gives
    // them. If it throws, the list is as it was. Inline, with the element
    // (zrXmlElement.h).
    zrXmlElement& AttachRead(zrPool& pool, zrXmlElement& parent, std::uint64_t nPlace);
    // Destroys the child at nSlot with its subtree.
    void RemoveAt(zrPool& pool, std::size_t nSlot) noexcept;
    // Destroys every child of that name; false when there was none.
    bool RemoveNamed(zrPool& pool, const std::string& strName) noexcept;
    // Makes room so that AppendAll of staged can't fail.
    void ReserveFor(zrPool& pool, const zrChildList& staged, const zrXmlElement& parent);
    // Appends every child of staged, in order, as Attach appends them to
    // parent; room for them was made with ReserveFor. staged is left empty.
    void AppendAll(zrPool& pool, zrChildList&& staged, zrXmlElement& parent) noexcept;
    // Destroys every child with its subtree, without recursing per level, and
    // gives the block back.
    void Release(zrPool& pool) noexcept;
    // Gives the block back without destroying the children, which the caller
    // destroys otherwise.
    void Abandon(zrPool& pool) noexcept;

    // The first child in list order whose position index is above nBound and
    // whose name matches; null when there is none.
    zrXmlElement* FirstAbove(const zrPool& pool, std::int64_t nBound, const std::string& strName) const;
    zrXmlElement* FirstNamed(const std::string& strName) const;

    // Whether the list keeps its rules: the descents are exactly the slots
    // where the position indices descend, holes included; the holes are
    // counted and never outnumber the children; the ends of each run of holes
    // hold its length; the last slot holds a child; every child knows its
    // slot and has the list's owner as its parent. For the tests to check
    // after every step.
    bool Consistent(const zrPool& pool) const;

private:
    using DescentList = std::vector<std::uint32_t>;
    struct Block {
        std::uint32_t nSlots;
        std::uint32_t nCapacity;
        std::uint32_t nHoles;
        // The pool's handle of the descents in increasing order, a list made
        // for the first one; 0 before.
        std::uint32_t nDescents;
    };
    // What an insertion at a slot changes in the descents.
    struct Insertion {
        bool bBefore;  // the new child is a descent
        bool bAfter;   // the child behind it is
    };

    // A hole holds no element: its pointer, odd so that it can't be one,
    // carries the position index of the child that stood there (31 bits: a
    // position index is a positive int) and, above it, the length of its
    // run, as the run's ends keep it.
    static bool IsHole(Entry entry) { return (reinterpret_cast<std::uintptr_t>(entry) & 1) != 0; }
    static Entry Hole(int nPosition, std::size_t nRun);
    static std::size_t RunOf(Entry hole) {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(hole) >> 32);
    }
    static int HolePosition(Entry hole) {
        return static_cast<int>((reinterpret_cast<std::uintptr_t>(hole) >> 1) & INT32_MAX);
    }
    // The hole at nSlot, the end of a run, is given the run's length.
    void SetRun(std::size_t nSlot, std::size_t nRun) const {
        Entries()[nSlot] = Hole(HolePosition(Entries()[nSlot]), nRun);
    }

    // Most elements have one child or none.
    static constexpr std::size_t kFirstSlots = 1;
    // A block of nCapacity slots, the first nSlots of them to be filled by
    // the caller, with no holes and no descents.
    static Block* NewBlock(zrPool& pool, std::size_t nSlots, std::size_t nCapacity) {
        auto* pBlock = static_cast<Block*>(pool.AllocateListBlock(sizeof(Block) + nCapacity * kEntryBytes));
        pBlock->nSlots = static_cast<std::uint32_t>(nSlots);
        pBlock->nCapacity = static_cast<std::uint32_t>(nCapacity);
        pBlock->nHoles = 0;
        pBlock->nDescents = 0;
        return pBlock;
    }
    std::size_t Slots() const { return m_pBlock != nullptr ? m_pBlock->nSlots : 0; }
    Entry* Entries() const { return m_pBlock != nullptr ? reinterpret_cast<Entry*>(m_pBlock + 1) : nullptr; }
    bool TakesOver(const zrChildList& staged, const zrXmlElement& parent) const;
    DescentList* Descents(const zrPool& pool) const;
    DescentList& MakeDescents(zrPool& pool);
    int Position(std::size_t nSlot) const;
    bool IsDescent(std::size_t nSlot) const;
    void MakeRoom(zrPool& pool, std::size_t nMore);
    // With the debug checks, the rules after AttachRead.
    void CheckReadRules(const zrPool& pool) const noexcept;
    Insertion PrepareInsertion(zrPool& pool, std::size_t nSlot, int nPosition);
    void NoteInsertion(const zrPool& pool, std::size_t nSlot, Insertion insertion) noexcept;
    void DropTrailingHoles(const zrPool& pool) noexcept;
    void SqueezeOutHoles(const zrPool& pool) noexcept;
    void RecountDescents(const zrPool& pool) noexcept;
    static void FreeBlock(zrPool& pool, Block* pBlock) noexcept;

    Block* m_pBlock = nullptr;
};

#endif
