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
