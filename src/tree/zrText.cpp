// Writing and giving back the texts of the tree.
#include "tree/zrText.h"

#include <cstring>

void zrText::Assign(zrPool& pool, std::string_view text, bool bMayHoldZero) {
    const std::size_t nLength = text.size();
    if (nLength <= kMostInline) {
        std::uintptr_t nWord = 0;
        if (nLength > 0) {
            nWord = Packed(text.data(), nLength) << 8 | nLength << 1 | kInline;
            if (bMayHoldZero && std::memchr(text.data(), '\0', nLength) != nullptr) {
                nWord |= kInlineHoldsZero;
            }
        }
        Release(pool);
        m_nWord = nWord;
        return;
    }
    const std::uintptr_t nZero = bMayHoldZero && std::memchr(text.data(), '\0', nLength) != nullptr ? kHoldsZero : 0;
    Block* pBlock = Pooled();
    if (pBlock != nullptr && nLength <= pBlock->nRoom) {
        const bool bPooled = (m_nWord & kHeap) == 0;
        const std::size_t nClassBytes = BlockBytes(pBlock->nRoom);
        const std::size_t nOldBytes = BlockBytes(pBlock->nLength);
        const std::size_t nMostBytes = BlockBytes(std::max(nLength, pBlock->nLength));
        if (bPooled) {
            pool.Refit(pBlock, nOldBytes, nMostBytes, nClassBytes);
        }
        std::memmove(pBlock + 1, text.data(), nLength);
        pBlock->nLength = nLength;
        if (bPooled) {
            pool.Refit(pBlock, nMostBytes, BlockBytes(nLength), nClassBytes);
        }
        m_nWord = (m_nWord & ~kHoldsZero) | nZero;
        return;
    }
    const std::uintptr_t nWord = NewBlock(pool, text, nZero);
    Release(pool);
    m_nWord = nWord;
}

std::uintptr_t zrText::NewBlock(zrPool& pool, std::string_view text, std::uintptr_t nZero) {
    const std::size_t nLength = text.size();
    const std::size_t nBytes = BlockBytes(nLength);
    const bool bHeap = !zrPool::Pooled(nBytes);
    auto* pNew = static_cast<Block*>(pool.Allocate(nBytes));
    pNew->nLength = nLength;
    pNew->nRoom = bHeap ? nLength : zrPool::ClassBytes(nBytes) - sizeof(Block);
    auto* pBytes = reinterpret_cast<char*>(pNew + 1);
    static_assert(kMostInline == 7, "a text in a block has eight bytes or more");
    if (nLength <= 16) {
        // Most such texts are short: two overlapping fixed-size copies of
        // eight bytes instead of a call.
        std::memcpy(pBytes, text.data(), 8);
        std::memcpy(pBytes + nLength - 8, text.data() + nLength - 8, 8);
    } else {
        std::memcpy(pBytes, text.data(), nLength);
    }
    return reinterpret_cast<std::uintptr_t>(pNew) | nZero | (bHeap ? kHeap : 0);
}

// Once the document is going, the pool's chunks take its blocks with them:
// only a block from the heap is given back, and no other block is read.
void zrText::Release(zrPool& pool) noexcept {
    Block* pBlock = Pooled();
    const bool bHeap = (m_nWord & kHeap) != 0;
    m_nWord = 0;
    if (pBlock != nullptr && (bHeap || !pool.Dissolved())) {
        pool.Release(pBlock, BlockBytes(pBlock->nRoom));
    }
}
