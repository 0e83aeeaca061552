// The element node: construction, its own name and value, the building calls
// of the reader, and the two primitives through which every child enters a
// child list.
#include "tree/zrXmlElement.h"

#include <climits>
#include <cstdint>
#include <new>

#include "tree/SearchCursors.h"

// The memory figures of the benchmark rest on this: what few elements use is
// kept aside, and the rest fills 80 bytes: 64, the place it was read from and
// the parent.
static_assert(sizeof(zrXmlElement) <= 80, "an element stays compact");

zrXmlElement::zrXmlElement(zrPool& pool, std::string_view name, std::string_view value) : m_pPool(&pool) {
    m_strElementName.Assign(pool, name);
    try {
        m_ElementValue.Assign(pool, value);
    } catch (...) {
        m_strElementName.Release(pool);
        throw;
    }
}

// Only an element with a pool can have made texts, lists or search cursors.
zrXmlElement::~zrXmlElement() {
    // Once the pool is dissolved, all that an element holds goes with it, its
    // side records already gone.
    if (m_pPool == nullptr || m_pPool->Dissolved()) {
        return;
    }
    m_strElementName.Release(*m_pPool);
    m_ElementValue.Release(*m_pPool);
    m_vrChildElement.Release(*m_pPool);
    m_vrAttribute.Release(*m_pPool);
    if (m_nReadPlace != zrPlaceWord::kNoPlace) {
        m_pPool->Leave(zrPlaceWord::NumberOf(m_nReadPlace));
    }
    if (zrSearchCursors* pSearch = Search()) {
        DestroySearch(*m_pPool, pSearch);
        m_pPool->ForgetSide(m_nSearch);
    }
}

// No element below the root is visited: what they hold outside the pool's
// blocks (search cursors and descents) is a side record, which the pool
// destroys, and the rest goes with the pool.
void zrXmlElement::ReleaseTree() noexcept {
    m_vrChildElement.Abandon(*m_pPool);
    m_pPool->Dissolve();
}

void zrElementDeleter::operator()(zrXmlElement* pElement) const noexcept {
    pPool->NoteElement(pElement, false);
    pElement->~zrXmlElement();
    pPool->ReleaseElementBlock(pElement);
}

zrOwnedElement zrXmlElement::NewElement(std::string_view name, std::string_view value) const {
    zrPool& pool = *m_pPool;
    void* pBlock = pool.AllocateElementBlock(sizeof(zrXmlElement));
    zrXmlElement* pElement = nullptr;
    try {
        pElement = ::new (pBlock) zrXmlElement(pool, name, value);
    } catch (...) {
        pool.ReleaseElementBlock(pBlock);
        throw;
    }
    pool.NoteElement(pElement, true);
    return zrOwnedElement(pElement, zrElementDeleter{&pool});
}

void zrXmlElement::MergeRead(zrXmlElement&& staged, bool bValue) {
    m_vrAttribute.Reserve(*m_pPool, staged.m_vrAttribute.size());
    m_vrChildElement.ReserveFor(*m_pPool, staged.m_vrChildElement, *this);

    m_strElementName.Take(*m_pPool, staged.m_strElementName);
    if (bValue) {
        m_ElementValue.Take(*m_pPool, staged.m_ElementValue);
    }
    const std::size_t nAttributes = m_vrAttribute.size();
    m_vrAttribute.AppendAll(*m_pPool, std::move(staged.m_vrAttribute));
    NoteAttributesAppended(nAttributes);
    m_vrChildElement.AppendAll(*m_pPool, std::move(staged.m_vrChildElement), *this);
}

int zrXmlElement::SetElementName(std::string strName) {
    m_strElementName.Assign(*m_pPool, strName);
    return 1;
}

std::string zrXmlElement::GetElementName() { return m_strElementName.String(); }

int zrXmlElement::SetElementValue(const std::string& ElementValue) {
    m_ElementValue.Assign(*m_pPool, ElementValue);
    return 1;
}

// The date/time form keeps the text, as zrXmlValue's setter does.
int zrXmlElement::SetElementValue(const SYSTEMTIME&) { return 1; }

// A number that gives no text keeps the old text (zrHostText's rule), and so
// does a failure to find memory for the new one.
template <class T>
void zrXmlElement::SetNumberValue(const T& ElementValue) noexcept {
    try {
        const zrHostText text(ElementValue);
        if (text.HasText()) {
            m_ElementValue.Assign(*m_pPool, text.View(), false);
        }
    } catch (const std::bad_alloc&) {
    }
}

// Defines SetElementValue in the five numeric forms. The setter's own status
// is not passed on: a failed conversion keeps the old text and still reports
// 1.
#define ZR_DEFINE_NUMBER_VALUE_FORM(Type, Word)                   \
    int zrXmlElement::SetElementValue(const Type& ElementValue) { \
        SetNumberValue(ElementValue);                             \
        return 1;                                                 \
    }
ZR_NUMBER_FORMS(ZR_DEFINE_NUMBER_VALUE_FORM)
#undef ZR_DEFINE_NUMBER_VALUE_FORM

// Defines GetElementString, GetElementInt, GetElementDWORD, GetElementFloat,
// GetElementDouble, GetElementULONGLONG, GetElementTIME.
#define ZR_DEFINE_OWN_VALUE_READ(Type, Word) \
    Type zrXmlElement::GetElement##Word() { return TextAs##Word(m_ElementValue.View()); }
ZR_VALUE_FORMS(ZR_DEFINE_OWN_VALUE_READ)
#undef ZR_DEFINE_OWN_VALUE_READ

zrXmlElement& zrXmlElement::AddElement(zrOwnedElement setChildElement) {
    return InsertElement(m_vrChildElement.EndSlot(), std::move(setChildElement));
}

zrXmlElement& zrXmlElement::InsertElement(std::size_t nSlot, zrOwnedElement setChildElement) {
    return m_vrChildElement.Attach(*m_pPool, nSlot, std::move(setChildElement), *this);
}

// depth × 1000000 + position, computed in 64 bits. Past the 32-bit range
// (depth above 2146, or 2147 with a large position) it saturates at INT_MAX,
// so every such element shares the largest index and a walk ends there.
int zrXmlElement::GetGlobalIndex() const {
    const std::int64_t nGlobal = std::int64_t{m_nDepthIndex} * 1000000 + m_nLengthIndex;
    return nGlobal > INT_MAX ? INT_MAX : static_cast<int>(nGlobal);
}
