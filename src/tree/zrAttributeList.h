// The attributes of an element, kept in the document's pool.
#ifndef ZR_ATTRIBUTE_LIST_H
#define ZR_ATTRIBUTE_LIST_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tree/ElementPool.h"
#include "tree/zrText.h"

// An attribute as an element keeps it: its name and value in the document's
// pool.
struct zrAttributeRecord {
    const zrText& Name() const { return name; }
    const zrText& Value() const { return value; }

    zrText name;
    zrText value;
};

// The attributes of one element in order of arrival, in a block of the
// document's pool. A record is taken out by moving the records on its shorter
// side, so that removing the first or the last costs nothing more than that.
class zrAttributeList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    zrAttributeList() = default;
    zrAttributeList(const zrAttributeList&) = delete;
    zrAttributeList& operator=(const zrAttributeList&) = delete;

    std::size_t size() const { return m_pBlock != nullptr ? m_pBlock->nSize : 0; }
    bool empty() const { return size() == 0; }
    const zrAttributeRecord& operator[](std::size_t i) const { return Records()[i]; }
    const zrAttributeRecord* begin() const { return Records(); }
    const zrAttributeRecord* end() const { return Records() + size(); }

    // The index of the first record of that name; npos when there is none.
    std::size_t Find(const std::string& strName) const;

    // Makes room so that appending nMore records can't fail. An empty list,
    // as each element the reader makes has, takes a block of the first
    // steps, whose capacity is its step plus one, inline.
    void Reserve(zrPool& pool, std::size_t nMore) {
        if (m_pBlock == nullptr && nMore > 0 && nMore <= kFirstSteps) {
            auto* pBlock = static_cast<Block*>(pool.Allocate(sizeof(Block) + nMore * sizeof(zrAttributeRecord)));
            pBlock->nSize = 0;
            pBlock->nFrontAndStep = static_cast<std::uint32_t>(nMore - 1);
            m_pBlock = pBlock;
        } else if (nMore > 0) {
            MakeRoom(pool, nMore);
        }
    }
    // If it throws, the list is as it was. bRead: the texts hold no zero
    // byte.
    void Append(zrPool& pool, std::string_view name, std::string_view value, bool bRead = false);
    // The same where Reserve has made room for it. The reader's records are
    // made here, inline, where bRead is known.
    void AppendReserved(zrPool& pool, std::string_view name, std::string_view value, bool bRead) {
        assert(m_pBlock != nullptr && Front() + size() < Capacity(Step()));
        // Made in its slot: a record made aside and copied in would be
        // stored in two words and loaded back as one, which stalls.
        zrAttributeRecord& record = *::new (Records() + m_pBlock->nSize) zrAttributeRecord;
        const auto assign = [&pool, bRead](zrText& text, std::string_view with) {
            if (bRead) {
                text.AssignRead(pool, with);
            } else {
                text.Assign(pool, with);
            }
        };
        assign(record.name, name);
        try {
            assign(record.value, value);
        } catch (...) {
            record.name.Release(pool);
            throw;
        }
        ++m_pBlock->nSize;
    }
    void RemoveAt(zrPool& pool, std::size_t i) noexcept;
    // Moves every record of other to the end; room for them was made with
    // Reserve. other is left empty.
    void AppendAll(zrPool& pool, zrAttributeList&& other) noexcept;
    // Gives every record's texts and the block back.
    void Release(zrPool& pool) noexcept;

private:
    // Capacities come from a ladder that climbs by a half or a third (1, 2,
    // 3, 4, 6, 8, 12, 16, 24 ...), so that a block names its capacity by its
    // step and the header takes 8 bytes.
    struct Block {
        std::uint32_t nSize;
        std::uint32_t nFrontAndStep;  // where the first record stands, times 256, plus the step
    };
    static constexpr std::uint32_t kMostFront = (1u << 24) - 1;
    static constexpr std::size_t kFirstSteps = 4;  // the steps of capacities 1 to 4
    static std::size_t Capacity(std::uint32_t nStep);
    static std::uint32_t StepFor(std::size_t nCapacity);
    static std::size_t BlockBytes(std::uint32_t nStep) {
        return sizeof(Block) + Capacity(nStep) * sizeof(zrAttributeRecord);
    }

    std::size_t Front() const { return m_pBlock->nFrontAndStep >> 8; }
    std::uint32_t Step() const { return m_pBlock->nFrontAndStep & 0xFF; }
    void SetFront(std::size_t nFront) { m_pBlock->nFrontAndStep = static_cast<std::uint32_t>(nFront << 8) | Step(); }
    zrAttributeRecord* Slots() const { return reinterpret_cast<zrAttributeRecord*>(m_pBlock + 1); }
    zrAttributeRecord* Records() const { return m_pBlock != nullptr ? Slots() + Front() : nullptr; }
    void MoveToFront() noexcept;
    void MakeRoom(zrPool& pool, std::size_t nMore);

    Block* m_pBlock = nullptr;
};

// The attributes of a list as printing writes them: one per name, at the
// place of the first record of the name, with the value of the last. Names
// match as they do for printing, up to their first zero byte. A short list
// is looked at pairwise on each call; for a longer one an element keeps this
// index, made on the first look and kept by appends, so that each look costs
// constant time however many records share a name.
class zrPrintedAttributes {
public:
    // Lists of up to this many records need no index.
    static constexpr std::size_t kPairwise = 8;

    // How many names list prints, and of the i-th the records that give its
    // name (the first) and its value (the last); false past the end. Without
    // an index, list must be short.
    static std::size_t Count(const zrAttributeList& list, const zrPrintedAttributes* pIndex);
    static bool At(const zrAttributeList& list, const zrPrintedAttributes* pIndex, std::size_t i, std::size_t& nFirst,
                   std::size_t& nLast);

    // The index of every record of list.
    explicit zrPrintedAttributes(const zrAttributeList& list);
    // Takes in the records of list from nFrom on, appended since. If it
    // throws, the index is no longer of use.
    void Append(const zrAttributeList& list, std::size_t nFrom);

private:
    struct Name {
        std::uint32_t nFirst;
        std::uint32_t nLast;
    };
    std::vector<Name> m_Names;  // in order of their first records
    // A name's place in m_Names. Ordered rather than hashed, so that no
    // choice of names makes finding one cost more than a logarithm.
    std::map<std::string, std::uint32_t> m_Places;
};

#endif
