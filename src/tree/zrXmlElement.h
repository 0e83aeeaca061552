// The element node: its name, value, attributes and children, all in its
// document's pool.
#ifndef ZR_XML_ELEMENT_H
#define ZR_XML_ELEMENT_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "KQ_XMLParser.h"
#include "tree/ChildList.h"
#include "tree/ElementPool.h"
#include "tree/ReadPlace.h"
#include "tree/zrAttributeList.h"
#include "tree/zrText.h"
#include "values/zrXmlValue.h"

struct zrSearchCursors;

// The members are defined in the files named after the element, by area:
// zrXmlElement.cpp (construction, teardown, the own name and value, the
// reader's building calls, attachment, the global index),
// zrXmlElementCreation.cpp, zrXmlElementSearch.cpp,
// zrXmlElementReadsRemoval.cpp and zrXmlElementAttributes.cpp. One member
// lives above the tree: GetElementDoc, the printing of a subtree, is an
// operation of the interface, so it is the element's, while printing is the
// XML text's concern; it is defined with the printer, in xml/XmlWriter.cpp.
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
    // The text GetElementDoc gives, in a new string, of a subtree that holds
    // about nElements elements (a hint, for how to size the string).
    std::string PrintedText(std::size_t nElements);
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
    // A fresh child read at nPlace (see SetReadPlace), attached as AddElement
    // attaches one.
    zrXmlElement& AppendReadChild(std::uint64_t nPlace) { return m_vrChildElement.AttachRead(*m_pPool, *this, nPlace); }
    // The texts read hold no zero byte.
    // Each is set once, on a fresh element.
    void SetReadName(std::string_view name) { m_strElementName.AssignRead(*m_pPool, name); }
    void SetReadValue(std::string_view value) { m_ElementValue.AssignRead(*m_pPool, value); }
    void ReserveReadAttributes(std::size_t nMore) { m_vrAttribute.Reserve(*m_pPool, nMore); }
    // Room for each was made by ReserveReadAttributes.
    void AppendReadAttribute(std::string_view name, std::string_view value) {
        m_vrAttribute.AppendReserved(*m_pPool, name, value, true);
    }
    // Name, and value when bValue, replaced; attributes and children appended.
    void MergeRead(zrXmlElement&& staged, bool bValue);

    // Where the reader found the element: its read's record and offset
    // (zrPlaceWord), or zrPlaceWord::kNoPlace.
    // The element is counted as a use of its read's record until it is
    // destroyed; it is given a place once, while it is read.
    void SetReadPlace(std::uint64_t nSlot) noexcept {
        m_nReadPlace = nSlot;
        if (nSlot != zrPlaceWord::kNoPlace) {
            m_pPool->Use(zrPlaceWord::NumberOf(nSlot));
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

    // The walks: the parent (null for the root and an element not attached
    // yet) and the slot in its child list.
    zrXmlElement* Parent() const { return m_pParent; }
    std::size_t Slot() const { return m_nSlot; }
    // The attributes as printing writes them (zrPrintedAttributes): how many,
    // and of the i-th the record of its name and the record of its value;
    // false past the end. The first look at a long list makes its index,
    // which may throw std::bad_alloc; nothing else changes.
    std::size_t PrintedAttributeCount();
    bool PrintedAttribute(std::size_t i, const zrAttributeRecord*& pFirst, const zrAttributeRecord*& pLast);

private:
    friend class zrChildList;
    friend struct zrElementDeleter;

    // A child read at nPlace, for slot nSlot of parent's list, whose
    // indices zrChildList::AttachRead gives.
    zrXmlElement(zrPool& pool, zrXmlElement& parent, std::uint32_t nSlot, std::uint64_t nPlace) noexcept
        : m_nLengthIndex(static_cast<int>(nSlot + 1)),
          m_nDepthIndex(parent.m_nDepthIndex + 1),
          m_nSlot(nSlot),
          m_pParent(&parent),
          m_pPool(&pool) {
        SetReadPlace(nPlace);
    }

    // The index of the printed attributes, null for a short list; made on
    // the first look.
    const zrPrintedAttributes* PrintedIndex();
    // Records were appended from nFrom on: the index, if any, takes them in.
    void NoteAttributesAppended(std::size_t nFrom) noexcept;

    // The first record of that name, read in place; null when there is none.
    const zrAttributeRecord* FindAttribute(const std::string& strAttributeName) const;
    // The working form of FindOffspringElement: moves the cursor to the hit,
    // whose cursors the caller resets once nothing can fail any more.
    zrXmlElement* FindOffspringElement(int& GlobalIndex, const std::string& strElementName);
    zrXmlElement& AddElement(zrOwnedElement setChildElement);
    zrXmlElement& InsertElement(std::size_t nSlot, zrOwnedElement setChildElement);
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

    // The members keep the data model's names.
    // The position index: the parent's number of children once this element
    // was attached; 1 for the root.
    int m_nLengthIndex = 1;
    // The depth: 1 for the root, one more for each level below it.
    int m_nDepthIndex = 1;
    // The name, a text in the document's pool.
    zrText m_strElementName;
    // The children, each owned by its entry, in a block of the pool. A
    // walk's step reads them, the slot and the parent, which stand together
    // so that a step touches few of the element's bytes.
    zrChildList m_vrChildElement;
    std::uint32_t m_nSlot = 0;    // the slot in the parent's child list
    std::uint32_t m_nSearch = 0;  // the handle of the search cursors, 0 for none
    zrXmlElement* m_pParent = nullptr;
    // The attribute records in their order, in a block of the pool.
    zrAttributeList m_vrAttribute;
    // The own value's text, in the pool.
    zrText m_ElementValue;
    zrPool* m_pPool = nullptr;
    std::uint64_t m_nReadPlace = 0;
};

// Slot n of such a list holds the child with position index n + 1, and the
// new child is the first to need more room.
inline zrXmlElement& zrChildList::AttachRead(zrPool& pool, zrXmlElement& parent, std::uint64_t nPlace) {
    assert(m_pBlock == nullptr || (m_pBlock->nHoles == 0 && m_pBlock->nDescents == 0));
    if (m_pBlock == nullptr) {
        m_pBlock = NewBlock(pool, 0, kFirstSlots);
    } else if (m_pBlock->nSlots == m_pBlock->nCapacity) {
        MakeRoom(pool, 1);
    }
    const std::uint32_t nSlot = m_pBlock->nSlots;
    auto* pChild =
        ::new (pool.AllocateLiveElementBlock(sizeof(zrXmlElement))) zrXmlElement(pool, parent, nSlot, nPlace);
    Entries()[nSlot] = pChild;
    m_pBlock->nSlots = nSlot + 1;
#if defined(KQ_XMLPARSER_DEBUG_CHECKS)
    CheckReadRules(pool);
#endif
    return *pChild;
}

#endif
