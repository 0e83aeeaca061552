// Internal declarations: the document, the element node, the text value and
// the attribute record. Nothing here is exported from the shared library.
// docs/internals.md maps the sources, says where each family of the form
// table below is expanded, and how a typed operation is added.
#ifndef ZRXMLPARSER_H
#define ZRXMLPARSER_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "KQ_XMLParser.h"
#include "document/ReadPlaces.h"
#include "tree/ElementPool.h"
#include "values/zrText.h"

using KQ::iXmlElement;

// The five numeric forms, in interface order: the C++ type and the word that
// ends the names of its typed operations. Their values are rendered and read
// as numbers; the value templates and the conversions are instantiated for
// these types only.
#define ZR_NUMBER_FORMS(X) \
    X(int, Int)            \
    X(unsigned int, DWORD) \
    X(float, Float)        \
    X(double, Double)      \
    X(unsigned long long, ULONGLONG)

// The seven typed forms, in interface order: text, the numeric forms, and the
// date/time record. Every typed family is generated from this one table so
// the forms can't drift apart.
#define ZR_VALUE_FORMS(X) X(std::string, String) ZR_NUMBER_FORMS(X) X(SYSTEMTIME, TIME)

// The value templates take the numeric forms and no other type, so a bool, a
// long or a char fails to compile instead of failing to link.
#define ZR_IS_FORM_TYPE(Type, Word) std::is_same<T, Type>::value ||
template <class T>
constexpr bool kIsNumberForm = ZR_NUMBER_FORMS(ZR_IS_FORM_TYPE) false;
#undef ZR_IS_FORM_TYPE

// The library's version text; internal, like everything but the facade.
const char* GetVersion();

// Two names match when they are equal as zero-terminated byte strings: the
// bytes after an embedded zero byte are neither compared nor printed. No copy
// is made, and the comparison stops at the first byte that differs; names are
// short, so it is written out here rather than called.
inline bool NameMatch(const std::string& strLeft, const std::string& strRight) {
    const char* pLeft = strLeft.c_str();
    const char* pRight = strRight.c_str();
    while (*pLeft == *pRight && *pLeft != '\0') {
        ++pLeft;
        ++pRight;
    }
    return *pLeft == *pRight;
}

// The same for a name of the tree, whose view up to its first zero byte is
// compared with the host's zero-terminated name.
inline bool NameMatch(const zrText& name, const std::string& strName) {
    const char* pName = strName.c_str();
    for (const char c : name.CView()) {
        if (*pName != c) {
            return false;
        }
        ++pName;
    }
    return *pName == '\0';
}

// Makes room for nMore more entries, growing geometrically so that a list
// filled by repeated appends costs amortised constant time per entry.
template <class T>
void ReserveGrowing(std::vector<T>& list, std::size_t nMore) {
    const std::size_t nNeeded = list.size() + nMore;
    if (nNeeded > list.capacity()) {
        list.reserve(std::max(nNeeded, 2 * list.capacity()));
    }
}

// One value, held as text; the typed forms are converted on every call.
class zrXmlValue {
public:
    zrXmlValue() = default;
    explicit zrXmlValue(const std::string& Value) : m_strTextValue(Value) {}
    explicit zrXmlValue(std::string&& Value) : m_strTextValue(std::move(Value)) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrXmlValue(const T& Value) {
        SetXmlValue(Value);
    }
    explicit zrXmlValue(const SYSTEMTIME&) {}

    int SetXmlValue(const std::string& Value);
    // Renders the number as text; 0 (text unchanged) if rendering failed.
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    int SetXmlValue(const T& Value);
    int SetXmlValue(const SYSTEMTIME& Value);

    // The text read in each form (GetXmlValueString, GetXmlValueInt,
    // GetXmlValueDWORD, GetXmlValueFloat, GetXmlValueDouble,
    // GetXmlValueULONGLONG, GetXmlValueTIME): a copy for text, 0 when a number
    // does not convert, all zeros for SYSTEMTIME.
#define ZR_DECLARE_VALUE_READ(Type, Word) Type GetXmlValue##Word() const;
    ZR_VALUE_FORMS(ZR_DECLARE_VALUE_READ)
#undef ZR_DECLARE_VALUE_READ

    const std::string& Text() const { return m_strTextValue; }

private:
    std::string m_strTextValue;
};

class zrAttribute {
public:
    zrAttribute() = default;
    zrAttribute(std::string strName, zrXmlValue attrvalue)
        : m_XmlValue(std::move(attrvalue)), m_strAttributeName(std::move(strName)) {}

    int SetAttributeName(std::string strName);
    int SetAttributeValue(zrXmlValue attrvalue);
    std::string GetAttributeName() const { return m_strAttributeName; }
    const std::string& Name() const { return m_strAttributeName; }
    zrXmlValue& GetAttributeValue() { return m_XmlValue; }
    const zrXmlValue& GetAttributeValue() const { return m_XmlValue; }

private:
    zrXmlValue m_XmlValue;
    std::string m_strAttributeName;
};

// How a value the host passes is stored: the text itself, the number
// rendered (empty when rendering fails, as zrXmlValue's constructor leaves
// it), or nothing for the date/time form. For the length of one call.
class zrHostText {
public:
    explicit zrHostText(const std::string& Value) : m_View(Value) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrHostText(const T& Value) : m_Rendered(Value), m_View(m_Rendered.Text()) {}
    explicit zrHostText(const SYSTEMTIME&) {}
    zrHostText(const zrHostText&) = delete;
    zrHostText& operator=(const zrHostText&) = delete;

    std::string_view View() const { return m_View; }

private:
    zrXmlValue m_Rendered;
    std::string_view m_View;
};

// The typed reads of a text of the tree, as zrXmlValue reads its own:
// TextAsString, TextAsInt, TextAsDWORD, TextAsFloat, TextAsDouble,
// TextAsULONGLONG, TextAsTIME.
#define ZR_DECLARE_TEXT_READ(Type, Word) Type TextAs##Word(std::string_view text);
ZR_VALUE_FORMS(ZR_DECLARE_TEXT_READ)
#undef ZR_DECLARE_TEXT_READ

// An attribute as an element keeps it: its name and value in the document's
// pool.
struct zrAttributeRecord {
    const zrText& Name() const { return name; }
    const zrText& Value() const { return value; }

    zrText name;
    zrText value;
};

class zrXmlElement;

// The owner of an element that is not in a child list yet; it destroys the
// element and gives its block back to the pool.
struct zrElementDeleter {
    zrPool* pPool;
    void operator()(zrXmlElement* pElement) const noexcept;
};
using zrOwnedElement = std::unique_ptr<zrXmlElement, zrElementDeleter>;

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

    // The place of the first record of that name; npos when there is none.
    std::size_t Find(const std::string& strName) const;

    // Makes room so that appending nMore records can't fail.
    void Reserve(zrPool& pool, std::size_t nMore);
    // If it throws, the list is as it was. bRead: the texts hold no zero
    // byte.
    void Append(zrPool& pool, std::string_view name, std::string_view value, bool bRead = false);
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

// The children of one element in document order, in a block of the
// document's pool. Every edit of a child list goes through this class, which
// also keeps the list's descents: a descent is a list place whose child has a
// lower position index than the child before it. Between two descents the
// position indices never decrease, so a search can skip the children that
// can't be above its cursor. For example, children whose position indices read
//     1 2 5 3 4
// (four appended, then one inserted in front of the third) have one descent,
// at the place of the 3. A list that was only appended to, or read, has none.
//
// A child removed by pointer leaves a hole: its place keeps the child's
// position index for the descents and the searches, and every reader of the
// list passes over it. Removing is then constant time, wherever the child
// stands; the holes are squeezed out once they outnumber the children, and the
// last place always holds a child.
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
        void PassHoles() {
            while (m_pEntry != m_pEnd && IsHole(*m_pEntry)) {
                ++m_pEntry;
            }
        }

        const Entry* m_pEntry = nullptr;
        const Entry* m_pEnd = nullptr;
    };

    zrChildList() = default;
    zrChildList(const zrChildList&) = delete;
    zrChildList& operator=(const zrChildList&) = delete;

    std::size_t size() const { return m_pBlock != nullptr ? m_pBlock->nPlaces - m_pBlock->nHoles : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() const { return iterator(Entries(), Entries() + Places()); }
    iterator end() const { return iterator(Entries() + Places(), Entries() + Places()); }

    // The list place of the child pElement, compared by identity: the pool
    // tells whether pElement is one of its live elements before the element
    // is read for its place. npos when it is not a child of this list.
    std::size_t PlaceOf(const zrPool& pool, const iXmlElement* pElement) const;
    // The place behind the last child, where an append attaches.
    std::size_t EndPlace() const { return Places(); }

    // Makes room so that attaching nMore children at the end can't fail.
    void Reserve(zrPool& pool, std::size_t nMore);
    // Puts the child in front of nPlace (EndPlace() appends), gives it the
    // depth index and, as its position index, the number of children now.
    // If it throws, the list is as it was.
    zrXmlElement& Attach(zrPool& pool, std::size_t nPlace, zrOwnedElement child, int nDepth);
    // Destroys the child at nPlace with its subtree.
    void RemoveAt(zrPool& pool, std::size_t nPlace) noexcept;
    // Destroys every child of that name; false when there was none.
    bool RemoveNamed(zrPool& pool, const std::string& strName) noexcept;
    // Makes room so that AppendAll of staged can't fail.
    void ReserveFor(zrPool& pool, const zrChildList& staged, int nDepth);
    // Appends every child of staged, in order, as Attach appends them at
    // depth nDepth; room for them was made with ReserveFor. staged is left
    // empty.
    void AppendAll(zrPool& pool, zrChildList&& staged, int nDepth) noexcept;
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

    // Whether the list keeps its rules: the descents are exactly the places
    // where the position indices descend, holes included; the holes are
    // counted and never outnumber the children; the last place holds a
    // child; every child knows its place. For the tests to check after every
    // step.
    bool Consistent(const zrPool& pool) const;

private:
    using DescentList = std::vector<std::uint32_t>;
    struct Block {
        std::uint32_t nPlaces;
        std::uint32_t nCapacity;
        std::uint32_t nHoles;
        // The pool's handle of the descents in increasing order, a list made
        // for the first one; 0 before.
        std::uint32_t nDescents;
    };
    // What an insertion at a place changes in the descents.
    struct Insertion {
        bool bBefore;  // the new child is a descent
        bool bAfter;   // the child behind it is
    };

    // A hole holds no element: its pointer, odd so that it can't be one,
    // carries the position index of the child that stood there.
    static bool IsHole(Entry entry) { return (reinterpret_cast<std::uintptr_t>(entry) & 1) != 0; }
    static Entry Hole(int nPosition);

    std::size_t Places() const { return m_pBlock != nullptr ? m_pBlock->nPlaces : 0; }
    Entry* Entries() const { return m_pBlock != nullptr ? reinterpret_cast<Entry*>(m_pBlock + 1) : nullptr; }
    bool TakesOver(const zrChildList& staged, int nDepth) const;
    DescentList* Descents(const zrPool& pool) const;
    DescentList& MakeDescents(zrPool& pool);
    int Position(std::size_t nPlace) const;
    bool IsDescent(std::size_t nPlace) const;
    void MakeRoom(zrPool& pool, std::size_t nMore);
    Insertion PrepareInsertion(zrPool& pool, std::size_t nPlace, int nPosition);
    void NoteInsertion(const zrPool& pool, std::size_t nPlace, Insertion insertion) noexcept;
    void DropTrailingHoles(const zrPool& pool) noexcept;
    void SqueezeOutHoles(const zrPool& pool) noexcept;
    void RecountDescents(const zrPool& pool) noexcept;
    static void FreeBlock(zrPool& pool, Block* pBlock) noexcept;

    Block* m_pBlock = nullptr;
};

// The state of an element's two searches: the cursors and the names last
// searched for. An element gets it with its first search that moves a
// cursor; without it both cursors are 0, and while a cursor is 0 the name
// stored with it decides nothing.
// The members keep the data model's names, though two of them are names
// rather than numbers.
struct zrSearchCursors {
    // FindChildElement's cursor: the position index of its last hit.
    int m_nLastFindLengthIndex = 0;
    // FindOffspringElement's cursor: the global index of its last hit.
    int m_nLastFindGlobalIndex = 0;
    // The name FindChildElement last searched for.
    std::string m_nLastFindElementName;
    // The name FindOffspringElement last searched for.
    std::string m_nLastFindOffspringElement;
};

class zrXmlElement : public KQ::iXmlElement {
public:
    // A staged element, for the reader: it belongs to no document until
    // StageFor hands it the target's pool.
    zrXmlElement() = default;
    // The root of a document, whose tree lives in pool.
    explicit zrXmlElement(zrPool& pool) : m_pPool(&pool) {}
    // If it throws, nothing of it is left.
    zrXmlElement(zrPool& pool, std::string_view name, std::string_view value);
    ~zrXmlElement() override;

    zrXmlElement(const zrXmlElement&) = delete;
    zrXmlElement& operator=(const zrXmlElement&) = delete;

    iXmlElement* AddChildElement(const std::string& strElementName) override;
    iXmlElement* InsertChildElementBefore(const std::string& strElementName, iXmlElement* pElement) override;
    iXmlElement* InsertChildElementAfter(const std::string& strElementName, iXmlElement* pElement) override;

    // Declares the overrides of the typed families: AddChildElement,
    // InsertChildElementBefore, InsertChildElementAfter, AddAttribute and
    // SetElementValue with a value in each of the seven forms, and
    // GetAttributeString, GetAttributeInt, GetAttributeDWORD,
    // GetAttributeFloat, GetAttributeDouble, GetAttributeULONGLONG,
    // GetAttributeTIME, GetChildElementString, GetChildElementInt,
    // GetChildElementDWORD, GetChildElementFloat, GetChildElementDouble,
    // GetChildElementULONGLONG, GetChildElementTIME, GetElementString,
    // GetElementInt, GetElementDWORD, GetElementFloat, GetElementDouble,
    // GetElementULONGLONG, GetElementTIME.
#define ZR_DECLARE_FORM(Type, Word)                                                                     \
    iXmlElement* AddChildElement(const std::string& strElementName, const Type& ElementValue) override; \
    iXmlElement* InsertChildElementBefore(const std::string& strElementName, const Type& ElementValue,  \
                                          iXmlElement* pElement) override;                              \
    iXmlElement* InsertChildElementAfter(const std::string& strElementName, const Type& ElementValue,   \
                                         iXmlElement* pElement) override;                               \
    int AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) override;         \
    Type GetAttribute##Word(const std::string& strAttributeName) override;                              \
    Type GetChildElement##Word(const std::string& strChildElementName) override;                        \
    int SetElementValue(const Type& ElementValue) override;                                             \
    Type GetElement##Word() override;
    ZR_VALUE_FORMS(ZR_DECLARE_FORM)
#undef ZR_DECLARE_FORM

    void ResetChildElementPos() override;
    void ResetOffspringElementPos() override;
    iXmlElement* FindChildElement(const std::string& strElementName) override;
    iXmlElement* FindOffspringElement(const std::string& strElementName) override;
    int RemoveChildElement(const std::string& strElementName) override;
    int RemoveChildElement(iXmlElement* pXmlElement) override;
    int RemoveAttribute(const std::string& strAttributeName) override;
    int GetElementDoc(std::string& strXml) override;
    int SetElementName(std::string strName) override;
    std::string GetElementName() override;

    // Building from text. The reader fills a staged element, made with
    // StageFor, and merges it into the target only once the whole text has
    // been read; MergeRead can fail only before it changes anything. The
    // staged element's children and attributes live in the target's pool.
    void StageFor(const zrXmlElement& target) {
        m_pPool = target.m_pPool;
        m_nDepthIndex = target.m_nDepthIndex;
    }
    // A fresh child, attached as AddElement attaches one.
    zrXmlElement& AppendReadChild();
    // The texts read hold no zero byte.
    void SetReadName(std::string_view name) { m_strElementName.Assign(*m_pPool, name, false); }
    void SetReadValue(std::string_view value) { m_ElementValue.Assign(*m_pPool, value, false); }
    void ReserveReadAttributes(std::size_t nMore) { m_vrAttribute.Reserve(*m_pPool, nMore); }
    void AppendReadAttribute(std::string_view name, std::string_view value) {
        m_vrAttribute.Append(*m_pPool, name, value, true);
    }
    // Name, and value when bValue, replaced; attributes and children appended.
    void MergeRead(zrXmlElement&& staged, bool bValue);

    // Where the reader found the element: its read's record and offset
    // (zrReadPlaces), or zrReadPlaces::kNoPlace.
    // The element is counted as a use of its read's record until it is
    // destroyed; it is given a place once, while it is read.
    void SetReadPlace(std::uint64_t nPlace) noexcept {
        m_nReadPlace = nPlace;
        if (nPlace != zrReadPlaces::kNoPlace) {
            m_pPool->Use(zrReadPlaces::NumberOf(nPlace));
        }
    }
    std::uint64_t ReadPlace() const { return m_nReadPlace; }

    // For the root, as its document is destroyed: the pool gives its memory
    // back whole, without one element after another being destroyed.
    void ReleaseTree() noexcept;

    // Read-only views for the printer, which walks the tree without copying.
    const zrText& Name() const { return m_strElementName; }
    const zrText& Text() const { return m_ElementValue; }
    const zrAttributeList& Attributes() const { return m_vrAttribute; }
    const zrChildList& Children() const { return m_vrChildElement; }

private:
    friend class zrChildList;
    friend struct zrElementDeleter;

    // The first record of that name, read in place; null when there is none.
    const zrAttributeRecord* FindAttribute(const std::string& strAttributeName) const;
    // The working form of FindOffspringElement: moves the cursor to the hit,
    // whose cursors the caller resets once nothing can fail any more.
    zrXmlElement* FindOffspringElement(int& GlobalIndex, const std::string& strElementName);
    zrXmlElement& AddElement(zrOwnedElement setChildElement);
    zrXmlElement& InsertElement(std::size_t nPlace, zrOwnedElement setChildElement);
    int GetGlobalIndex() const;

    // A fresh element of this element's document, not attached yet.
    zrOwnedElement NewElement(std::string_view name, std::string_view value) const;
    // The first child after the offspring cursor whose name matches.
    zrXmlElement* ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const;
    // The hit of a search, returned with its own cursors reset (or null).
    static zrXmlElement* ReturnHitWithCursorsReset(zrXmlElement* pHit);
    // The search cursors, null while the element has none; MakeSearch gives
    // it a fresh set.
    zrSearchCursors* Search() const;
    zrSearchCursors& MakeSearch();
    static void DestroySearch(zrPool& pool, void* pRecord) noexcept;
    iXmlElement* AddChild(const std::string& strElementName, std::string_view value);
    iXmlElement* InsertChild(const std::string& strElementName, std::string_view value, iXmlElement* pElement,
                             bool bAfter);
    // The own value set from a number: kept when rendering or its memory
    // fails.
    template <class T>
    void SetNumberValue(const T& ElementValue) noexcept;
    void ResetCursors();

    // The members keep the data model's names; the comments say what each
    // holds now.
    // The position index: the parent's number of children once this element
    // was attached; 1 for the root.
    int m_nLengthIndex = 1;
    // The depth: 1 for the root, one more for each level below it.
    int m_nDepthIndex = 1;
    // The name: a zrText in the document's pool, no longer a std::string.
    zrText m_strElementName;
    // The children, in a block of the pool: no longer a vector of shared
    // pointers.
    zrChildList m_vrChildElement;
    // The attributes, in a block of the pool: no longer a vector.
    zrAttributeList m_vrAttribute;
    // The own value's text: a zrText in the pool, no longer a zrXmlValue.
    zrText m_ElementValue;
    zrPool* m_pPool = nullptr;
    std::uint32_t m_nSlot = 0;    // the place in the parent's child list
    std::uint32_t m_nSearch = 0;  // the handle of the search cursors, 0 for none
    std::uint64_t m_nReadPlace = 0;
};

// Why the document's last read or save failed. The position fields are for
// malformed text only; nStartLine is the line of the open element's start tag
// for a mismatched end tag or an unclosed element, and of the tag's '<' for a
// fault inside a tag. The texts are what the message quotes: the file that
// LoadFromFile or SaveToFile was given, and the start of the names of a
// mismatched end tag or an unclosed element. A text that could not be
// allocated stays empty, and the message then leaves it out.
struct zrXmlFault {
    KQ::XmlError code = KQ::XmlError::None;
    int nSystemCode = 0;
    std::size_t nOffset = 0;
    int nLine = 0;
    int nColumn = 0;
    int nStartLine = 0;
    std::string strPath;
    std::string strFound;
    std::string strExpected;
};

// Where a reader stopped in a refused text: the kind of fault, its byte
// offset, and nStartOffset: for a mismatched end tag or an unclosed element
// the offset of the open element's start tag (and the names, found, for a
// mismatched end tag, and expected), for a fault inside a tag the offset of
// the tag's '<'. Lines are counted from these only when the text is refused.
struct zrReadFault {
    KQ::XmlError code = KQ::XmlError::None;
    std::size_t nOffset = 0;
    std::size_t nStartOffset = 0;
    std::string_view found;
    std::string_view expected;
};

// One line for a person, composed from the record: empty for None.
std::string FaultMessage(const zrXmlFault& fault);

class zrXMLParser {
public:
    zrXMLParser() = default;
    // The whole tree goes at once (zrXmlElement::ReleaseTree).
    ~zrXMLParser();
    zrXMLParser(const zrXMLParser&) = delete;
    zrXMLParser& operator=(const zrXMLParser&) = delete;

    int Parser(const std::string& strXml);
    int GetXml(std::string& strXml);
    std::string GetXml();
    int LoadFromFile(const std::string& strFileName);
    int SaveToFile(const std::string& strFileName);
    KQ::iXmlElement* GetRootElement();
    KQ::iXmlElement* GetCreateRootElement(const std::string& strElementName);

    const zrXmlFault& LastFault() const { return m_Fault; }
    // Where pElement, an element of this document read from a text, came
    // from; false for any other pointer, which is never read.
    bool ElementPosition(const KQ::iXmlElement* pElement, zrElementPosition& position) const;
    std::string ElementFileName(const KQ::iXmlElement* pElement) const;
    // The memory of the tree, and the records of the reads, for the tests and
    // the benchmark.
    const zrPool& Pool() const { return m_Pool; }
    zrPool& Pool() { return m_Pool; }
    const zrReadPlaces& Places() const { return m_Places; }

private:
    // The one owner of m_Fault: every read and save ends in exactly one of
    // these. They never throw; a subject that can't be copied is left out.
    int Succeed();
    // path is the file that was read, empty for Parser.
    int FailRead(const zrReadFault& fault, std::string_view text, std::string_view path = std::string_view());
    int Fail(KQ::XmlError code, int nSystemCode, std::string_view path);

    // Reads a text given to Parser or read by LoadFromFile from path.
    int Read(std::string_view text, std::string_view path);
    // The read place of pElement if it is an element of this document's
    // pool; kNoPlace otherwise.
    std::uint64_t PlaceOf(const KQ::iXmlElement* pElement) const;

    // Declared before the root, so that it outlives every element.
    zrPool m_Pool;
    zrXmlElement m_RootElement{m_Pool};
    zrXmlFault m_Fault;
    zrReadPlaces m_Places;
};

#endif
