// Writing and giving back the texts of the tree.
#include "values/zrText.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a short text follows the low byte of its word");

void zrText::Assign(zrPool& pool, std::string_view text, bool bMayHoldZero) {
    const std::size_t nLength = text.size();
    std::uintptr_t nWord = 0;
    if (nLength > 0 && nLength <= kMostInline) {
        nWord = nLength << 1 | kInline;
        std::memcpy(reinterpret_cast<unsigned char*>(&nWord) + 1, text.data(), nLength);
    } else if (nLength > kMostInline) {
        const std::size_t nBytes = BlockBytes(nLength);
        auto* pBlock = static_cast<Block*>(pool.Allocate(nBytes));
        pBlock->nLength = nLength;
        std::memcpy(pBlock + 1, text.data(), nLength);
        nWord = reinterpret_cast<std::uintptr_t>(pBlock);
        if (bMayHoldZero && std::memchr(text.data(), '\0', nLength) != nullptr) {
            nWord |= kHoldsZero;
        }
        if (!zrPool::Pooled(nBytes)) {
            nWord |= kHeap;
        }
    }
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
        pool.Release(pBlock, BlockBytes(pBlock->nLength));
    }
}
