// Writing and giving back the texts of the tree.
#include "values/zrText.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a short text follows the low byte of its word");

// The 1 to 7 bytes at p as a number, the first one lowest. They are read in
// registers (two overlapping loads of four, or three single bytes), not
// stored and loaded back, which would stall on the store.
std::uintptr_t zrText::Packed(const char* p, std::size_t n) noexcept {
    if (n >= 4) {
        std::uint32_t nLow;
        std::uint32_t nHigh;
        std::memcpy(&nLow, p, 4);
        std::memcpy(&nHigh, p + n - 4, 4);
        return nLow | std::uintptr_t{nHigh} << (8 * (n - 4));
    }
    const auto byte = [p](std::size_t i) { return std::uintptr_t{static_cast<unsigned char>(p[i])} << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

void zrText::Assign(zrPool& pool, std::string_view text, bool bMayHoldZero) {
    const std::size_t nLength = text.size();
    std::uintptr_t nWord = 0;
    if (nLength > 0 && nLength <= kMostInline) {
        nWord = Packed(text.data(), nLength) << 8 | nLength << 1 | kInline;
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
