// The names and values of the tree, kept in memory of the document's pool.
#ifndef ZR_TEXT_H
#define ZR_TEXT_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tree/ElementPool.h"
#include "values/zrXmlValue.h"

// One text as a word: 0 for the empty text; a text of up to seven bytes is
// kept in the word itself, its length and tags in the low byte and its bytes
// after it; a longer one is the address of a pool block that holds its length, the
// bytes it has room for and then its bytes, with tags in the low bits. The word is copied as it is:
// its holder owns the text, gives it back with Release and never copies a
// handle it still owns.
class zrText {
public:
    std::string_view View() const noexcept {
        if ((m_nWord & kInline) != 0) {
            return std::string_view(reinterpret_cast<const char*>(&m_nWord) + 1, (m_nWord >> 1) & kMostInline);
        }
        const Block* pBlock = Pooled();
        return pBlock != nullptr ? std::string_view(reinterpret_cast<const char*>(pBlock + 1), pBlock->nLength)
                                 : std::string_view();
    }
    // The bytes up to the first zero byte, which is where a name or a value
    // ends for matching and printing.
    std::string_view CView() const noexcept {
        const std::string_view text = View();
        if ((m_nWord & ((m_nWord & kInline) != 0 ? kInlineHoldsZero : kHoldsZero)) == 0) {
            return text;
        }
        return text.substr(0, std::min(text.find('\0'), text.size()));
    }
    std::string String() const { return std::string(View()); }
    bool empty() const noexcept { return m_nWord == 0; }

    // Replaces the text with a copy of text; bMayHoldZero false promises
    // that text holds no zero byte. A block with room for it is written
    // over, as a string keeps its capacity, so that a text set again and
    // again settles in one block; otherwise the old block is given back once
    // the new one is made. text may be a part of this one. If it throws, the
    // text is as it was.
    void Assign(zrPool& pool, std::string_view text, bool bMayHoldZero = true);
    // The same for the reader, which sets each text of a fresh element or
    // attribute once: the text is empty, and text holds no zero byte.
    void AssignRead(zrPool& pool, std::string_view text) {
        assert(m_nWord == 0);
        const std::size_t nLength = text.size();
        if (nLength > kMostInline) {
            m_nWord = NewBlock(pool, text, 0);
        } else if (nLength > 0) {
            m_nWord = Packed(text.data(), nLength) << 8 | nLength << 1 | kInline;
        }
    }
    // Gives the memory back; the text is empty afterwards.
    void Release(zrPool& pool) noexcept;
    // This text becomes other's, which is left empty.
    void Take(zrPool& pool, zrText& other) noexcept {
        Release(pool);
        m_nWord = other.m_nWord;
        other.m_nWord = 0;
    }

private:
    struct Block {
        std::size_t nLength;
        std::size_t nRoom;
    };
    static constexpr std::uintptr_t kInline = 1;
    // The low byte of a short text: the tag, the length in the three bits
    // above it, and whether the text holds a zero byte.
    static constexpr std::uintptr_t kInlineHoldsZero = 16;
    static constexpr std::uintptr_t kHoldsZero = 2;  // a block's text holds a zero byte
    static constexpr std::uintptr_t kHeap = 4;       // the block is too large for the pool's classes
    static constexpr std::uintptr_t kTags = 7;
    static constexpr std::size_t kMostInline = sizeof(std::uintptr_t) - 1;

    static std::size_t BlockBytes(std::size_t nLength) { return sizeof(Block) + nLength; }
    static std::uintptr_t Packed(const char* p, std::size_t n) noexcept;
    // The word of a copy of text, longer than kMostInline, in a new block;
    // inline, as the reader makes most of its longer texts here.
    static std::uintptr_t NewBlock(zrPool& pool, std::string_view text, std::uintptr_t nZero) {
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
    Block* Pooled() const noexcept {
        // The word is the block's address with tags, so the cast gives back
        // the pointer it was made from.
        return (m_nWord & kInline) == 0
                   ? reinterpret_cast<Block*>(m_nWord & ~kTags)  // NOLINT(performance-no-int-to-ptr)
                   : nullptr;
    }

    std::uintptr_t m_nWord = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a short text follows the low byte of its word");

// The 1 to 7 bytes at p as a number, the first one lowest. They are read in
// registers (two overlapping loads of four, or three single bytes), not
// stored and loaded back, which would stall on the store.
inline std::uintptr_t zrText::Packed(const char* p, std::size_t n) noexcept {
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

// A name of the tree against a host's name: NameMatch on its view up to its
// first zero byte.
inline bool NameMatch(const zrText& name, const std::string& strName) { return NameMatch(name.CView(), strName); }

#endif
