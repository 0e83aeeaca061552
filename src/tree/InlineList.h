// A list whose first entries live inside its owner: the lists of a document
// that a small read fills only a little (its read records, their line marks,
// the pool's chunks and side records, the attributes of the tag being read)
// take nothing from the heap until they outgrow that room.
#ifndef ZR_INLINE_LIST_H
#define ZR_INLINE_LIST_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The entries are copied as bytes, so T must be trivially copyable. The room
// inside is not initialised: only the entries in use are ever read. As with
// std::vector, an append or insertion within the capacity can't fail, one
// beyond it grows the capacity geometrically (and may throw std::bad_alloc,
// changing nothing), and a reserve makes room for later appends that can't
// fail.
template <class T, std::size_t kInline>
class zrInlineList {
    static_assert(std::is_trivially_copyable<T>::value, "entries are copied as bytes");
    static_assert(kInline > 0, "some room inside");

    // The size of an entry, which may be a pointer.
    static constexpr std::size_t kItemBytes = sizeof(T);  // NOLINT(bugprone-sizeof-expression)

public:
    zrInlineList() noexcept : m_pItems(Inside()) {}
    ~zrInlineList() { Release(); }
    zrInlineList(const zrInlineList&) = delete;
    zrInlineList& operator=(const zrInlineList&) = delete;

    std::size_t size() const noexcept { return m_nSize; }
    std::size_t capacity() const noexcept { return m_nCapacity; }
    bool empty() const noexcept { return m_nSize == 0; }
    T* data() noexcept { return m_pItems; }
    const T* data() const noexcept { return m_pItems; }
    T* begin() noexcept { return m_pItems; }
    T* end() noexcept { return m_pItems + m_nSize; }
    const T* begin() const noexcept { return m_pItems; }
    const T* end() const noexcept { return m_pItems + m_nSize; }
    T& operator[](std::size_t n) noexcept { return m_pItems[n]; }
    const T& operator[](std::size_t n) const noexcept { return m_pItems[n]; }
    T& back() noexcept { return m_pItems[m_nSize - 1]; }

    void reserve(std::size_t nCapacity) {
        if (nCapacity <= m_nCapacity) {
            return;
        }
        if (nCapacity > SIZE_MAX / kItemBytes) {
            throw std::bad_alloc();
        }
        T* pItems = static_cast<T*>(::operator new(nCapacity* kItemBytes));
        if (m_nSize != 0) {
            std::memcpy(static_cast<void*>(pItems), m_pItems, m_nSize * kItemBytes);
        }
        FreeOutside();
        m_pItems = pItems;
        m_nCapacity = nCapacity;
    }
    void push_back(T item) {
        MakeRoom();
        new (m_pItems + m_nSize) T(item);
        ++m_nSize;
    }
    void pop_back() noexcept { --m_nSize; }
    void clear() noexcept { m_nSize = 0; }
    // New entries are copies of item.
    void resize(std::size_t nSize, T item) {
        if (nSize > m_nCapacity) {
            reserve(std::max(nSize, 2 * m_nCapacity));
        }
        for (std::size_t n = m_nSize; n < nSize; ++n) {
            new (m_pItems + n) T(item);
        }
        m_nSize = nSize;
    }
    // item in front of the entry at pWhere, a pointer into the list.
    void insert(const T* pWhere, T item) {
        const auto nAt = static_cast<std::size_t>(pWhere - m_pItems);
        MakeRoom();
        std::memmove(static_cast<void*>(m_pItems + nAt + 1), m_pItems + nAt, (m_nSize - nAt) * kItemBytes);
        new (m_pItems + nAt) T(item);
        ++m_nSize;
    }
    // Empties the list and gives back the room it took outside.
    void Release() noexcept {
        FreeOutside();
        m_pItems = Inside();
        m_nSize = 0;
        m_nCapacity = kInline;
    }

private:
    T* Inside() noexcept { return reinterpret_cast<T*>(m_Inside); }
    void FreeOutside() noexcept {
        if (m_pItems != Inside()) {
            ::operator delete(m_pItems);
        }
    }
    void MakeRoom() {
        if (m_nSize == m_nCapacity) {
            reserve(2 * m_nCapacity);
        }
    }

    T* m_pItems;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = kInline;
    alignas(T) unsigned char m_Inside[kInline * kItemBytes];
};

#endif
