// Chunks, free lists and the records that tell an element's address. A block
// on a free list, and the part of a chunk not handed out yet, are poisoned for
// AddressSanitizer and described to valgrind as freed memory of a memory pool,
// so that both report any use of them as they would for the heap; in the
// chunks inside the pool, valgrind is told only which bytes may be used
// (Inside).
#include "tree/ElementPool.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

// The part of a chunk that no block covers, and a released block.
void Fence(void* p, std::size_t nBytes) noexcept {
#if defined(ZR_ASAN)
    ASAN_POISON_MEMORY_REGION(p, nBytes);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_MAKE_MEM_NOACCESS(p, nBytes);
#endif
    static_cast<void>(p);
    static_cast<void>(nBytes);
}

// Memory given back to its owner as it was: the chunks inside the pool, at
// its end.
void Unfence(void* p, std::size_t nBytes) noexcept {
#if defined(ZR_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(p, nBytes);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_MAKE_MEM_UNDEFINED(p, nBytes);
#endif
    static_cast<void>(p);
    static_cast<void>(nBytes);
}

bool Below(const void* p, const void* q) noexcept {
    return reinterpret_cast<std::uintptr_t>(p) < reinterpret_cast<std::uintptr_t>(q);
}

std::size_t Distance(const void* pFrom, const void* pTo) noexcept {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pTo) - reinterpret_cast<std::uintptr_t>(pFrom));
}

// Chunks from the heap follow the pool's own, twice their size, and grow to
// just below 64 KiB: the C library's heap takes back a smaller block into its
// free lists, while freeing a block from 64 KiB on makes it merge all its free
// lists and give memory back to the system, which costs more than the rest
// of a teardown.
constexpr std::size_t kLargestChunkBytes = std::size_t{60} * 1024;

}  // namespace

zrPool::zrPool() noexcept
    : m_pCarve(m_InsideChunk),
      m_pCarveEnd(m_InsideChunk + kInsideChunkBytes),
      m_nNextChunkBytes(2 * kInsideChunkBytes) {
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_CREATE_MEMPOOL(this, 0, 0);
#endif
    Fence(m_InsideChunk, kInsideChunkBytes);
}

zrPool::~zrPool() {
    // The chunks inside go with the pool whatever they hold.
    Unfence(m_InsideChunk, kInsideChunkBytes);
    Unfence(m_InsideElements, kInsideElementBytes);
    if (!m_bDissolved && (m_nLiveBlocks != 0 || m_nLiveElements != 0)) {
        return;
    }
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_DESTROY_MEMPOOL(this);
#endif
    for (void* pChunk : m_Chunks) {
        ::operator delete(pChunk);
    }
    while (m_pHeapBlocks != nullptr) {
        HeapLinks* pNext = m_pHeapBlocks->pNext;
        ::operator delete(m_pHeapBlocks);
        m_pHeapBlocks = pNext;
    }
    for (const ElementChunk& chunk : m_ElementChunks) {
        if (chunk.pLive != m_InsideLive) {
            ::operator delete(chunk.pLive);
        }
    }
}

void zrPool::AnnounceToCheckers(void* pBlock, std::size_t nBytes, std::size_t nClassBytes) const noexcept {
#if defined(ZR_ASAN)
    ASAN_POISON_MEMORY_REGION(pBlock, nClassBytes);
    ASAN_UNPOISON_MEMORY_REGION(pBlock, nBytes);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    if (Inside(pBlock)) {
        VALGRIND_MAKE_MEM_UNDEFINED(pBlock, nBytes);
    } else {
        VALGRIND_MEMPOOL_ALLOC(this, pBlock, nBytes);
    }
#endif
    static_cast<void>(pBlock);
    static_cast<void>(nBytes);
    static_cast<void>(nClassBytes);
}

void zrPool::Refit(void* pBlock, std::size_t nBytes, std::size_t nNewBytes, std::size_t nClassBytes) const noexcept {
#if defined(ZR_ASAN)
    ASAN_POISON_MEMORY_REGION(pBlock, nClassBytes);
    ASAN_UNPOISON_MEMORY_REGION(pBlock, nNewBytes);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    // Memcheck's record of the block changes, not what its bytes may be.
    if (!Inside(pBlock)) {
        VALGRIND_MEMPOOL_CHANGE(this, pBlock, pBlock, nNewBytes);
    }
    auto* pBytes = static_cast<unsigned char*>(pBlock);
    if (nNewBytes > nBytes) {
        VALGRIND_MAKE_MEM_UNDEFINED(pBytes + nBytes, nNewBytes - nBytes);
    } else {
        VALGRIND_MAKE_MEM_NOACCESS(pBytes + nNewBytes, nBytes - nNewBytes);
    }
#endif
    static_cast<void>(pBlock);
    static_cast<void>(nBytes);
    static_cast<void>(nNewBytes);
    static_cast<void>(nClassBytes);
}

void zrPool::Withdraw(void* pBlock, std::size_t nClassBytes) const noexcept {
#if defined(KQ_XMLPARSER_VALGRIND)
    if (Inside(pBlock)) {
        VALGRIND_MAKE_MEM_NOACCESS(pBlock, nClassBytes);
    } else {
        VALGRIND_MEMPOOL_FREE(this, pBlock);
    }
#endif
    static_cast<void>(pBlock);
    static_cast<void>(nClassBytes);
}

bool zrPool::Inside(const void* p) const noexcept {
    return (!Below(p, m_InsideChunk) && Distance(m_InsideChunk, p) < kInsideChunkBytes) ||
           (!Below(p, m_InsideElements) && Distance(m_InsideElements, p) < kInsideElementBytes);
}

// A free list links its blocks through their first word, which is written
// while the block is still handed out and read once it is handed out again.
void* zrPool::Pop(void*& pHead, std::size_t nBytes) noexcept {
    void* pBlock = pHead;
#if defined(ZR_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(pBlock, nBytes);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_MAKE_MEM_DEFINED(pBlock, sizeof(void*));
#endif
    static_cast<void>(nBytes);
    std::memcpy(&pHead, pBlock, sizeof(void*));
    return pBlock;
}

void zrPool::Push(void*& pHead, void* pBlock, std::size_t nBytes) noexcept {
    std::memcpy(pBlock, &pHead, sizeof(void*));
    pHead = pBlock;
#if defined(ZR_ASAN)
    ASAN_POISON_MEMORY_REGION(pBlock, nBytes);
#endif
    static_cast<void>(nBytes);
}

void* zrPool::PopFree(std::size_t nClass) noexcept {
    void* pBlock = Pop(m_FreeBlocks[nClass], (nClass + 1) * kGranule);
    if (m_FreeBlocks[nClass] == nullptr) {
        m_nFreeClasses &= ~(std::uint64_t{1} << nClass);
    }
    return pBlock;
}

void zrPool::PushFree(std::size_t nClass, void* pBlock) noexcept {
    if (!HasFree(nClass)) {
        m_FreeBlocks[nClass] = nullptr;
        m_nFreeClasses |= std::uint64_t{1} << nClass;
    }
    Push(m_FreeBlocks[nClass], pBlock, (nClass + 1) * kGranule);
}

void* zrPool::Carve(std::size_t nBytes) {
    if (static_cast<std::size_t>(m_pCarveEnd - m_pCarve) < nBytes) {
        const std::size_t nChunkBytes = m_bChunkPerBlock ? nBytes : m_nNextChunkBytes;
        m_Chunks.reserve(m_Chunks.size() + 1);
        auto* pChunk = static_cast<unsigned char*>(::operator new(nChunkBytes));
        m_Chunks.push_back(pChunk);
        // What is left of the chunk before serves the largest class it can.
        const auto nLeft = static_cast<std::size_t>(m_pCarveEnd - m_pCarve);
        if (nLeft >= kGranule) {
            const std::size_t nClass = std::min(nLeft / kGranule, kClasses) - 1;
            Announce(m_pCarve, (nClass + 1) * kGranule, (nClass + 1) * kGranule);
            PushFree(nClass, m_pCarve);
            Withdraw(m_pCarve, (nClass + 1) * kGranule);
        }
        m_pCarve = pChunk;
        m_pCarveEnd = pChunk + nChunkBytes;
        Fence(pChunk, nChunkBytes);
        m_nNextChunkBytes = std::min(2 * m_nNextChunkBytes, kLargestChunkBytes);
        // Until the chunks have grown to their largest, and when each block
        // has a chunk of its own, the lists share the other blocks' chunks: a
        // small document takes no chunk for its lists alone.
        m_bListsApart = m_nNextChunkBytes == kLargestChunkBytes && !m_bChunkPerBlock;
    }
    void* pBlock = m_pCarve;
    m_pCarve += nBytes;
    return pBlock;
}

void* zrPool::AllocateOther(std::size_t nBytes) {
    if (nBytes > kLargestPooled) {
        if (nBytes > SIZE_MAX - sizeof(HeapLinks)) {
            throw std::bad_alloc();
        }
        auto* pLinks = static_cast<HeapLinks*>(::operator new(sizeof(HeapLinks) + nBytes));
        pLinks->pPrevious = nullptr;
        pLinks->pNext = m_pHeapBlocks;
        if (m_pHeapBlocks != nullptr) {
            m_pHeapBlocks->pPrevious = pLinks;
        }
        m_pHeapBlocks = pLinks;
        ++m_nLiveBlocks;
        return pLinks + 1;
    }
    assert(nBytes > 0);
    const std::size_t nClass = ClassOf(nBytes);
    const std::size_t nClassBytes = (nClass + 1) * kGranule;
    void* pBlock = nullptr;
    if (HasFree(nClass)) {
        pBlock = PopFree(nClass);
    } else {
        pBlock = Carve(nClassBytes);
    }
    Announce(pBlock, nBytes, nClassBytes);
    ++m_nLiveBlocks;
    return pBlock;
}

// Allocate carves from the list chunk while the two pairs of carving
// pointers are swapped for the call, so that the lists' chunks come, are
// fenced and hand their rest to the free lists just as the others do.
void* zrPool::AllocateApart(std::size_t nBytes) {
    struct Swapped {
        zrPool& pool;
        explicit Swapped(zrPool& owner) : pool(owner) { Swap(); }
        ~Swapped() { Swap(); }
        Swapped(const Swapped&) = delete;
        Swapped& operator=(const Swapped&) = delete;
        void Swap() const noexcept {
            std::swap(pool.m_pCarve, pool.m_pListCarve);
            std::swap(pool.m_pCarveEnd, pool.m_pListCarveEnd);
        }
    };
    const Swapped swapped(*this);
    return Allocate(nBytes);
}

void zrPool::Release(void* pBlock, std::size_t nBytes) noexcept {
    --m_nLiveBlocks;
    if (nBytes > kLargestPooled) {
        HeapLinks* pLinks = static_cast<HeapLinks*>(pBlock) - 1;
        (pLinks->pPrevious != nullptr ? pLinks->pPrevious->pNext : m_pHeapBlocks) = pLinks->pNext;
        if (pLinks->pNext != nullptr) {
            pLinks->pNext->pPrevious = pLinks->pPrevious;
        }
        ::operator delete(pLinks);
        return;
    }
    if (m_bDissolved) {
        return;
    }
    assert(nBytes > 0);
    const std::size_t nClass = ClassOf(nBytes);
    PushFree(nClass, pBlock);
    Withdraw(pBlock, (nClass + 1) * kGranule);
}

// The first element chunk is the pool's own, unless each block has a chunk
// of its own by then; each from the heap starts with one bit per block.
void zrPool::AddElementChunk() {
    const bool bInside = m_ElementChunks.empty() && !m_bChunkPerBlock;
    const std::size_t nBlocks = bInside
                                    ? std::min(kInsideElementBytes / m_nElementBytes, kInsideLiveWords * kBitsPerWord)
                                : m_bChunkPerBlock ? 1
                                                   : m_nNextElementBlocks;
    const std::size_t nWords = (nBlocks + kBitsPerWord - 1) / kBitsPerWord;
    m_ElementChunks.reserve(m_ElementChunks.size() + 1);
    unsigned char* pFirst = m_InsideElements;
    std::uint64_t* pLive = m_InsideLive;
    if (!bInside) {
        auto* pRaw =
            static_cast<unsigned char*>(::operator new(nWords * sizeof(std::uint64_t) + nBlocks * m_nElementBytes));
        pLive = reinterpret_cast<std::uint64_t*>(pRaw);
        pFirst = pRaw + nWords * sizeof(std::uint64_t);
    }
    std::fill(pLive, pLive + nWords, 0);
    const ElementChunk chunk{pFirst, nBlocks, pLive};
    m_ElementChunks.insert(std::upper_bound(m_ElementChunks.begin(), m_ElementChunks.end(), chunk,
                                            [](const ElementChunk& left, const ElementChunk& right) {
                                                return Below(left.pFirst, right.pFirst);
                                            }),
                           chunk);
    m_nLastChunk = kNoChunk;
    Fence(chunk.pFirst, nBlocks * m_nElementBytes);
    m_pElementCarve = chunk.pFirst;
    m_pElementCarveEnd = chunk.pFirst + nBlocks * m_nElementBytes;
    m_pCarveLive = pLive;
    m_nCarveBlock = 0;
    m_nNextElementBlocks = std::max(nBlocks, std::min(2 * nBlocks, kLargestChunkBytes / m_nElementBytes));
}

void zrPool::GiveEachBlockAChunk() noexcept {
    m_bChunkPerBlock = true;
    m_bListsApart = false;
    m_pCarve = m_pCarveEnd;
    m_pElementCarve = m_pElementCarveEnd;
}

void* zrPool::AllocateElementBlock(std::size_t nBytes) {
    if (m_nElementBytes == 0) {
        m_nElementBytes = nBytes;
        m_nElementShift = static_cast<unsigned>(__builtin_ctzll(nBytes));
        const std::size_t nOdd = nBytes >> m_nElementShift;
        // Newton's steps double the bits that are right, from the three of
        // an odd number as its own inverse modulo 8.
        std::size_t nInverse = nOdd;
        for (int i = 0; i < 5; ++i) {
            nInverse *= 2 - nOdd * nInverse;
        }
        m_nElementInverse = nInverse;
    }
    void* pBlock = nullptr;
    if (m_pFreeElements != nullptr) {
        pBlock = Pop(m_pFreeElements, m_nElementBytes);
    } else {
        if (m_pElementCarve == m_pElementCarveEnd) {
            AddElementChunk();
        }
        pBlock = m_pElementCarve;
        m_pElementCarve += m_nElementBytes;
        ++m_nCarveBlock;
    }
    Announce(pBlock, m_nElementBytes, m_nElementBytes);
    ++m_nLiveBlocks;
    return pBlock;
}

void* zrPool::AllocateLiveElementBlockOther(std::size_t nBytes) {
    void* pBlock = AllocateElementBlock(nBytes);
    NoteElement(static_cast<const zrXmlElement*>(pBlock), true);
    return pBlock;
}

void zrPool::ReleaseElementBlock(void* pBlock) noexcept {
    --m_nLiveBlocks;
    Push(m_pFreeElements, pBlock, m_nElementBytes);
    Withdraw(pBlock, m_nElementBytes);
}

// Elements are made and destroyed mostly in the order they lie, so the chunk
// of the last lookup is tried first.
const zrPool::ElementChunk* zrPool::ChunkOf(const void* p) const noexcept {
    const auto holds = [&](const ElementChunk& chunk) {
        return !Below(p, chunk.pFirst) && Distance(chunk.pFirst, p) < chunk.nBlocks * m_nElementBytes;
    };
    if (m_nLastChunk != kNoChunk && holds(m_ElementChunks[m_nLastChunk])) {
        return &m_ElementChunks[m_nLastChunk];
    }
    auto it = std::upper_bound(m_ElementChunks.begin(), m_ElementChunks.end(), p,
                               [](const void* q, const ElementChunk& chunk) { return Below(q, chunk.pFirst); });
    if (it == m_ElementChunks.begin() || !holds(*(it - 1))) {
        return nullptr;
    }
    m_nLastChunk = static_cast<std::size_t>(it - 1 - m_ElementChunks.begin());
    return &*(it - 1);
}

void zrPool::NoteElement(const zrXmlElement* pElement, bool bLive) noexcept {
    const ElementChunk& chunk = *ChunkOf(pElement);
    const std::size_t nBlock = BlockNumber(Distance(chunk.pFirst, pElement));
    const std::uint64_t nBit = std::uint64_t{1} << (nBlock % kBitsPerWord);
    if (bLive) {
        chunk.pLive[nBlock / kBitsPerWord] |= nBit;
        ++m_nLiveElements;
    } else {
        chunk.pLive[nBlock / kBitsPerWord] &= ~nBit;
        --m_nLiveElements;
    }
}

bool zrPool::HoldsElement(const void* p) const noexcept {
    if (m_nLiveElements == 0) {
        return false;
    }
    const ElementChunk* pChunk = ChunkOf(p);
    if (pChunk == nullptr) {
        return false;
    }
    const std::size_t nDistance = Distance(pChunk->pFirst, p);
    const std::size_t nBlock = nDistance / m_nElementBytes;
    return nDistance % m_nElementBytes == 0 &&
           (pChunk->pLive[nBlock / kBitsPerWord] >> (nBlock % kBitsPerWord) & 1) != 0;
}

std::uint32_t zrPool::AdoptSide(void* pRecord, SideDestroy destroy) {
    if (!m_FreeSides.empty()) {
        const std::uint32_t nHandle = m_FreeSides.back();
        m_FreeSides.pop_back();
        m_Sides[nHandle] = {pRecord, destroy};
        return nHandle;
    }
    const std::size_t nHandle = std::max<std::size_t>(m_Sides.size(), 1);
    if (nHandle > UINT32_MAX) {
        throw std::bad_alloc();
    }
    ReserveGrowing(m_Sides, nHandle + 1 - m_Sides.size());
    m_FreeSides.reserve(m_Sides.capacity());
    m_Sides.resize(nHandle, SideRecord{nullptr, nullptr});
    m_Sides.push_back({pRecord, destroy});
    return static_cast<std::uint32_t>(nHandle);
}

void zrPool::ForgetSide(std::uint32_t nHandle) noexcept {
    m_Sides[nHandle].pRecord = nullptr;
    m_FreeSides.push_back(nHandle);
}

void zrPool::Dissolve() noexcept {
    m_bDissolved = true;
    for (SideRecord& side : m_Sides) {
        if (side.pRecord != nullptr) {
            side.destroy(*this, side.pRecord);
            side.pRecord = nullptr;
        }
    }
}

void zrPool::MakeUseCount(std::size_t nNumber) {
    if (nNumber > m_Uses.size()) {
        ReserveGrowing(m_Uses, nNumber - m_Uses.size());
        m_Uses.resize(nNumber, 0);
    }
}
