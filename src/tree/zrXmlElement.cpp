// The element node: construction, teardown, its own name and value, and the
// two primitives through which every child enters a child list.
#include <climits>
#include <cstdint>
#include <new>

#include "zrXMLParser.h"

zrXmlElement::zrXmlElement(std::string strName, zrXmlValue ElementValue) : m_ElementValue(std::move(ElementValue)) {
    SetElementName(std::move(strName));
}

// Releasing a child list through shared ownership would recurse once per
// level, so a deep tree would overflow the stack. Instead the subtree is
// flattened into a work list and every element dies with an empty child list.
zrXmlElement::~zrXmlElement() {
    ChildList pending = std::move(m_vrChildElement);
    while (!pending.empty()) {
        std::shared_ptr<zrXmlElement> element = std::move(pending.back());
        pending.pop_back();
        ChildList& children = element->m_vrChildElement;
        try {
            pending.insert(pending.end(), std::make_move_iterator(children.begin()),
                           std::make_move_iterator(children.end()));
            children.clear();
        } catch (const std::bad_alloc&) {
            // No memory to grow the work list: this element then releases its
            // own children, at the cost of one stack frame for it, rather than
            // ending the process from inside a destructor.
        }
    }
}

int zrXmlElement::SetElementName(std::string strName) {
    m_strElementName = std::move(strName);
    return 1;
}

std::string zrXmlElement::GetElementName() { return m_strElementName; }

// The value setter's own status is not passed on: a failed conversion keeps
// the old text and still reports 1.
#define ZR_DEFINE_OWN_VALUE_FORM(Type, Word)                      \
    int zrXmlElement::SetElementValue(const Type& ElementValue) { \
        m_ElementValue.SetXmlValue(ElementValue);                 \
        return 1;                                                 \
    }                                                             \
    Type zrXmlElement::GetElement##Word() { return m_ElementValue.GetXmlValue##Word(); }
ZR_VALUE_FORMS(ZR_DEFINE_OWN_VALUE_FORM)
#undef ZR_DEFINE_OWN_VALUE_FORM

int zrXmlElement::AddElement(std::shared_ptr<zrXmlElement> setChildElement) {
    return InsertElement(m_vrChildElement.end(), std::move(setChildElement));
}

int zrXmlElement::InsertElement(ChildList::iterator it, std::shared_ptr<zrXmlElement> setChildElement) {
    zrXmlElement& child = *setChildElement;
    m_vrChildElement.insert(it, std::move(setChildElement));
    child.m_nDepthIndex = m_nDepthIndex + 1;
    child.m_nLengthIndex = static_cast<int>(m_vrChildElement.size());
    return 1;
}

// depth × 1000000 + position, computed in 64 bits. Past the 32-bit range
// (depth above 2146, or 2147 with a large position) it saturates at INT_MAX,
// so every such element shares the largest index and a walk ends there.
int zrXmlElement::GetGlobalIndex() const {
    const std::int64_t nGlobal = std::int64_t{m_nDepthIndex} * 1000000 + m_nLengthIndex;
    return nGlobal > INT_MAX ? INT_MAX : static_cast<int>(nGlobal);
}
