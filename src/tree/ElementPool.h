// The memory of one document's tree: its elements, the blocks of their child
// and attribute lists and their search records.
// Blocks come from chunks that the pool owns and gives back whole when it is
// destroyed; the first chunk of blocks and the first of elements lie inside
// the pool itself, so that a small document takes no chunk from the heap. A
// released block goes on a free list of its size and is handed out again. A
// block too large for the chunks comes from the heap and is kept on a list of
// its own, so that the pool can give it back too. Once a document outgrows the
// chunk inside, the blocks of child lists are carved from chunks of their
// own: the lists of elements made one after another then lie one after
// another, and a walk from element to element reads them as one stream
// instead of a line here and there between texts and attributes. Nothing is
// shared between pools.
#ifndef ZR_ELEMENT_POOL_H
#define ZR_ELEMENT_POOL_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "tree/InlineList.h"
#include "tree/MemoryCheckers.h"

// Makes room for nMore more entries of a std::vector or a zrInlineList,
// growing geometrically so that a list filled by repeated appends costs
// amortised constant time per entry.
template <class List>
void ReserveGrowing(List& list, std::size_t nMore) {
    const std::size_t nNeeded = list.size() + nMore;
    if (nNeeded > list.capacity()) {
        list.reserve(std::max(nNeeded, 2 * list.capacity()));
    }
}

class zrXmlElement;

class zrPool {
public:
    zrPool() noexcept;
    // Gives every chunk back. A chunk that still holds a block is kept
    // instead, unreachable, so that a memory checker reports it as lost.
    ~zrPool();
    zrPool(const zrPool&) = delete;
    zrPool& operator=(const zrPool&) = delete;

    // A block of nBytes (more than 0), aligned for any type of the tree;
    // one larger than 512 bytes comes from the heap. The memory checkers
    // see exactly nBytes handed out.
    // A block carved from the current chunk, the most common case, is
    // handed out inline, without a call.
    void* Allocate(std::size_t nBytes) {
        if (nBytes <= kLargestPooled) {
            const std::size_t nClassBytes = ClassBytes(nBytes);
            if (!HasFree(ClassOf(nBytes)) && static_cast<std::size_t>(m_pCarveEnd - m_pCarve) >= nClassBytes) {
                void* pBlock = m_pCarve;
                m_pCarve += nClassBytes;
                Announce(pBlock, nBytes, nClassBytes);
                ++m_nLiveBlocks;
                return pBlock;
            }
        }
        return AllocateOther(nBytes);
    }
    // The same, for the block of a child list.
    void* AllocateListBlock(std::size_t nBytes) { return m_bListsApart ? AllocateApart(nBytes) : Allocate(nBytes); }
    void Release(void* pBlock, std::size_t nBytes) noexcept;
    // Whether a block of nBytes comes from the pool's chunks, and the bytes
    // such a block then has: its size class.
    static bool Pooled(std::size_t nBytes) noexcept { return nBytes <= kLargestPooled; }
    static std::size_t ClassBytes(std::size_t nBytes) noexcept { return (ClassOf(nBytes) + 1) * kGranule; }
    // Of a pooled block of nClassBytes whose first nBytes are in use, the
    // first nNewBytes are from now on: the memory checkers see that many
    // handed out, the bytes added as written by no one.
    void Refit(void* pBlock, std::size_t nBytes, std::size_t nNewBytes, std::size_t nClassBytes) const noexcept;

    // The blocks of the elements, all of one size. They lie in chunks of
    // their own, so that an address can be told to be an element of this
    // pool without reading it.
    void* AllocateElementBlock(std::size_t nBytes);
    void ReleaseElementBlock(void* pBlock) noexcept;
    // An element was constructed in, or is about to leave, one of them.
    void NoteElement(const zrXmlElement* pElement, bool bLive) noexcept;
    // A block for an element that is constructed in it at once and can't
    // fail: it is noted as live already. A block carved from the current
    // chunk needs no lookup of its chunk.
    void* AllocateLiveElementBlock(std::size_t nBytes) {
        if (m_pFreeElements != nullptr || m_pElementCarve == m_pElementCarveEnd) {
            return AllocateLiveElementBlockOther(nBytes);
        }
        assert(nBytes == m_nElementBytes);
        void* pBlock = m_pElementCarve;
        m_pElementCarve += m_nElementBytes;
        m_pCarveLive[m_nCarveBlock / kBitsPerWord] |= std::uint64_t{1} << (m_nCarveBlock % kBitsPerWord);
        ++m_nCarveBlock;
        Announce(pBlock, m_nElementBytes, m_nElementBytes);
        ++m_nLiveBlocks;
        ++m_nLiveElements;
        static_cast<void>(nBytes);
        return pBlock;
    }
    // Whether p is the address of a live element of this pool. Only the
    // pool's own records are read, never p itself.
    bool HoldsElement(const void* p) const noexcept;

    // Side records: state that few elements have, found through a 32-bit
    // handle so that an element spends only that on it; 0 is no record. The
    // record belongs to the caller, who destroys it with destroy, and so does
    // Dissolve for every record still held.
    using SideDestroy = void (*)(zrPool& pool, void* pRecord) noexcept;
    std::uint32_t AdoptSide(void* pRecord, SideDestroy destroy);
    void* Side(std::uint32_t nHandle) const noexcept { return m_Sides[nHandle].pRecord; }
    void ForgetSide(std::uint32_t nHandle) noexcept;

    // For the end of a document: destroys every side record, and stops
    // keeping the pool's records. From then on a block released only goes
    // back with the pool, and the elements need not be destroyed one by one:
    // all their memory goes with the pool.
    void Dissolve() noexcept;
    bool Dissolved() const noexcept { return m_bDissolved; }
    // How many elements refer to each record of the reads that made them,
    // by the record's number (from 1). Room for a number is made before any
    // element refers to it, so that counting can't fail.
    void MakeUseCount(std::size_t nNumber);
    void Use(std::size_t nNumber) noexcept { ++m_Uses[nNumber - 1]; }
    void Leave(std::size_t nNumber) noexcept {
        if (--m_Uses[nNumber - 1] == 0) {
            ++m_nEmptied;
        }
    }
    std::uint64_t Uses(std::size_t nNumber) const noexcept { return m_Uses[nNumber - 1]; }
    // How many times so far a record's last element has gone: the records
    // that may have been left unused since an earlier count.
    std::uint64_t Emptied() const noexcept { return m_nEmptied; }

    // From now on every block that is not handed out again comes from a
    // chunk of its own, and what the current chunks have left is set aside
    // until the pool goes: a test can then make any block's allocation fail.
    void GiveEachBlockAChunk() noexcept;

    // What is handed out and not yet released.
    std::size_t LiveElements() const noexcept { return m_nLiveElements; }
    std::size_t LiveBlocks() const noexcept { return m_nLiveBlocks; }

private:
    struct ElementChunk {
        unsigned char* pFirst;  // the first block
        std::size_t nBlocks;
        std::uint64_t* pLive;  // one bit per block: it holds a live element
    };

    // Every type the tree keeps in blocks (pointers, counts, strings) needs
    // no more than pointer alignment.
    static constexpr std::size_t kGranule = alignof(void*);
    static constexpr std::size_t kLargestPooled = 512;
    static constexpr std::size_t kClasses = kLargestPooled / kGranule;
    static constexpr std::size_t kBitsPerWord = 64;

    static std::size_t ClassOf(std::size_t nBytes) { return (nBytes + kGranule - 1) / kGranule - 1; }
    void* Carve(std::size_t nBytes);
    void* AllocateApart(std::size_t nBytes);
    void AddElementChunk();
    const ElementChunk* ChunkOf(const void* p) const noexcept;
    static void* Pop(void*& pHead, std::size_t nBytes) noexcept;
    static void Push(void*& pHead, void* pBlock, std::size_t nBytes) noexcept;
    // The free list of a size class, through m_nFreeClasses.
    bool HasFree(std::size_t nClass) const noexcept { return (m_nFreeClasses >> nClass & 1) != 0; }
    void* PopFree(std::size_t nClass) noexcept;
    void PushFree(std::size_t nClass, void* pBlock) noexcept;
    // Allocate and AllocateLiveElementBlock where a block is not carved
    // from the current chunk, and every block too large for the chunks.
    void* AllocateOther(std::size_t nBytes);
    void* AllocateLiveElementBlockOther(std::size_t nBytes);
    // The first nBytes of a block handed out become the memory checkers'
    // allocated block; the rest of its class stays out of bounds.
    void Announce(void* pBlock, std::size_t nBytes, std::size_t nClassBytes) const noexcept {
#if defined(ZR_POOL_CHECKED)
        AnnounceToCheckers(pBlock, nBytes, nClassBytes);
#endif
        static_cast<void>(pBlock);
        static_cast<void>(nBytes);
        static_cast<void>(nClassBytes);
    }
    void AnnounceToCheckers(void* pBlock, std::size_t nBytes, std::size_t nClassBytes) const noexcept;
    // The links of a block from the heap, in front of it.
    struct HeapLinks {
        HeapLinks* pPrevious;
        HeapLinks* pNext;
    };
    static_assert(sizeof(HeapLinks) % alignof(std::max_align_t) == 0, "a block from the heap stays aligned");
    void Withdraw(void* pBlock, std::size_t nClassBytes) const noexcept;
    // Whether p lies in a chunk inside the pool. Memcheck is told of the
    // blocks there only what may be addressed: a block of a memory pool
    // inside a heap block hides the rest of that heap block from its leak
    // search, and with it every pointer the document holds outside its
    // chunks.
    bool Inside(const void* p) const noexcept;

    // The chunks inside the pool: their sizes cover the tree of a document
    // of about a kilobyte.
    static constexpr std::size_t kInsideChunkBytes = 2048;
    static constexpr std::size_t kInsideElementBytes = 2560;
    // Room for the live bits of the most elements the chunk inside can hold.
    static constexpr std::size_t kInsideLiveWords = 1;

    // Bit c is set while the free list of class c holds a block; the heads
    // of the others are never read, so the table is not initialised, which
    // spares a new document writing it.
    static_assert(kClasses <= 64, "a bit for every class");
    void* m_FreeBlocks[kClasses];
    std::uint64_t m_nFreeClasses = 0;
    unsigned char* m_pCarve = nullptr;
    unsigned char* m_pCarveEnd = nullptr;
    // What is left of the chunk the child lists' blocks are carved from, and
    // whether they are carved from it yet.
    unsigned char* m_pListCarve = nullptr;
    unsigned char* m_pListCarveEnd = nullptr;
    bool m_bListsApart = false;
    std::vector<void*> m_Chunks;  // every chunk from the heap, for the release
    std::size_t m_nNextChunkBytes;

    // Element chunks, in increasing address order.
    zrInlineList<ElementChunk, 2> m_ElementChunks;
    void* m_pFreeElements = nullptr;
    unsigned char* m_pElementCarve = nullptr;
    unsigned char* m_pElementCarveEnd = nullptr;
    std::uint64_t* m_pCarveLive = nullptr;  // the live bits of the chunk carved from
    std::size_t m_nCarveBlock = 0;          // the number of the next block carved in it
    std::size_t m_nElementBytes = 0;        // the size of an element block, set by the first
    // The number of an element block from its distance to its chunk's first,
    // which is a multiple of the size: the size's factors of two are shifted
    // out, and what is left is multiplied by the inverse of the odd rest of
    // the size modulo 2^64, which is exact where a division is slow.
    unsigned m_nElementShift = 0;
    std::size_t m_nElementInverse = 0;
    std::size_t BlockNumber(std::size_t nDistance) const noexcept {
        return (nDistance >> m_nElementShift) * m_nElementInverse;
    }
    std::size_t m_nNextElementBlocks = 0;  // 0 until the chunk inside is in use
    static constexpr std::size_t kNoChunk = static_cast<std::size_t>(-1);
    mutable std::size_t m_nLastChunk = kNoChunk;  // where the last lookup ended

    HeapLinks* m_pHeapBlocks = nullptr;

    struct SideRecord {
        void* pRecord;
        SideDestroy destroy;
    };
    zrInlineList<SideRecord, 4> m_Sides;  // by handle; the first is never handed out
    // The handles forgotten, with room for every handle, so that forgetting
    // can't fail.
    zrInlineList<std::uint32_t, 4> m_FreeSides;
    // By read record, see Use; a document read again and again uses two.
    zrInlineList<std::uint64_t, 2> m_Uses;
    std::uint64_t m_nEmptied = 0;

    std::size_t m_nLiveElements = 0;
    std::size_t m_nLiveBlocks = 0;
    bool m_bDissolved = false;
    bool m_bChunkPerBlock = false;

    // Last, so that the pool's own records lie together in front of them.
    // Never initialised: a block is written before it is read.
    std::uint64_t m_InsideLive[kInsideLiveWords];
    alignas(std::max_align_t) unsigned char m_InsideChunk[kInsideChunkBytes];
    alignas(std::max_align_t) unsigned char m_InsideElements[kInsideElementBytes];
};

#endif
