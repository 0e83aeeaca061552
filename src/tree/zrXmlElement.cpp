// The element node: construction, its own name and value, the building calls
// of the reader, and the two primitives through which every child enters a
// child list.
#include <climits>
#include <cstdint>

#include "zrXMLParser.h"

// The memory figures of the benchmark rest on this: what few elements use is
// kept aside, and the rest fills 120 bytes, 144 with the control block.
static_assert(sizeof(zrXmlElement) <= 120, "an element stays compact");

zrXmlElement::zrXmlElement(zrPool& pool, std::string strName, zrXmlValue ElementValue)
    : m_ElementValue(std::move(ElementValue)), m_pPool(&pool) {
    SetElementName(std::move(strName));
}

// Only an element with a pool can have made lists or search cursors.
zrXmlElement::~zrXmlElement() {
    if (m_pPool == nullptr) {
        return;
    }
    m_vrChildElement.Release(*m_pPool);
    m_vrAttribute.Release(*m_pPool);
    if (zrSearchCursors* pSearch = Search()) {
        pSearch->~zrSearchCursors();
        m_pPool->Release(pSearch, sizeof(zrSearchCursors));
        m_pPool->ForgetSide(m_nSearch);
    }
}

// The tree's elements are destroyed as they lie in the pool's chunks, each
// with its child list given up unopened, so that no owner is followed to the
// next and the memory is read in order. The entries of the lists, the shared
// ownership of each element, go with the chunks: nothing outside the tree
// holds one.
void zrXmlElement::ReleaseTree() noexcept {
    zrPool& pool = *m_pPool;
    m_vrChildElement.Abandon(pool);
    pool.DissolveElements([&pool](zrXmlElement& element) {
        element.m_vrChildElement.Abandon(pool);
        element.~zrXmlElement();
    });
}

std::shared_ptr<zrXmlElement> zrXmlElement::NewElement(std::string strName, zrXmlValue ElementValue) const {
    return std::allocate_shared<zrXmlElement>(zrElementAllocator<zrXmlElement>(*m_pPool), *m_pPool, std::move(strName),
                                              std::move(ElementValue));
}

zrXmlElement& zrXmlElement::AppendReadChild() { return AddElement(NewElement(std::string(), zrXmlValue())); }

void zrXmlElement::AppendReadAttribute(std::string_view name, std::string&& strValue) {
    m_vrAttribute.Append(*m_pPool, std::string(name), zrXmlValue(std::move(strValue)));
}

void zrXmlElement::MergeRead(zrXmlElement&& staged, bool bValue) {
    m_vrAttribute.Reserve(*m_pPool, staged.m_vrAttribute.size());
    m_vrChildElement.Reserve(*m_pPool, staged.m_vrChildElement.size());

    static_assert(std::is_nothrow_move_assignable<std::string>::value &&
                      std::is_nothrow_move_constructible<zrAttribute>::value &&
                      std::is_nothrow_move_assignable<zrXmlValue>::value,
                  "the merge is committed with moves that can't throw");
    m_strElementName = std::move(staged.m_strElementName);
    if (bValue) {
        m_ElementValue = std::move(staged.m_ElementValue);
    }
    m_vrAttribute.AppendAll(*m_pPool, std::move(staged.m_vrAttribute));
    m_vrChildElement.AppendAll(*m_pPool, std::move(staged.m_vrChildElement), m_nDepthIndex + 1);
}

int zrXmlElement::SetElementName(std::string strName) {
    m_strElementName = std::move(strName);
    return 1;
}

std::string zrXmlElement::GetElementName() { return m_strElementName; }

// Defines SetElementValue in each of the seven forms and GetElementString,
// GetElementInt, GetElementDWORD, GetElementFloat, GetElementDouble,
// GetElementULONGLONG, GetElementTIME. The value setter's own status is not
// passed on: a failed conversion keeps the old text and still reports 1.
#define ZR_DEFINE_OWN_VALUE_FORM(Type, Word)                      \
    int zrXmlElement::SetElementValue(const Type& ElementValue) { \
        m_ElementValue.SetXmlValue(ElementValue);                 \
        return 1;                                                 \
    }                                                             \
    Type zrXmlElement::GetElement##Word() { return m_ElementValue.GetXmlValue##Word(); }
ZR_VALUE_FORMS(ZR_DEFINE_OWN_VALUE_FORM)
#undef ZR_DEFINE_OWN_VALUE_FORM

zrXmlElement& zrXmlElement::AddElement(std::shared_ptr<zrXmlElement> setChildElement) {
    return InsertElement(m_vrChildElement.EndPlace(), std::move(setChildElement));
}

zrXmlElement& zrXmlElement::InsertElement(std::size_t nPlace, std::shared_ptr<zrXmlElement> setChildElement) {
    return m_vrChildElement.Attach(*m_pPool, nPlace, std::move(setChildElement), m_nDepthIndex + 1);
}

// depth × 1000000 + position, computed in 64 bits. Past the 32-bit range
// (depth above 2146, or 2147 with a large position) it saturates at INT_MAX,
// so every such element shares the largest index and a walk ends there.
int zrXmlElement::GetGlobalIndex() const {
    const std::int64_t nGlobal = std::int64_t{m_nDepthIndex} * 1000000 + m_nLengthIndex;
    return nGlobal > INT_MAX ? INT_MAX : static_cast<int>(nGlobal);
}
