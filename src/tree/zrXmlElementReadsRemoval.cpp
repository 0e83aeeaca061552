// Typed reads of a named child's value, and removal of children. A removed
// child is owned by nothing else, so erasing it destroys its whole subtree.
#include "tree/zrXmlElement.h"

// Defines GetChildElementString, GetChildElementInt, GetChildElementDWORD,
// GetChildElementFloat, GetChildElementDouble, GetChildElementULONGLONG,
// GetChildElementTIME.
#define ZR_DEFINE_CHILD_READ_FORM(Type, Word)                                                        \
    Type zrXmlElement::GetChildElement##Word(const std::string& strChildElementName) {               \
        const zrXmlElement* pChild = m_vrChildElement.FirstNamed(strChildElementName);               \
        return TextAs##Word(pChild != nullptr ? pChild->m_ElementValue.View() : std::string_view()); \
    }
ZR_VALUE_FORMS(ZR_DEFINE_CHILD_READ_FORM)
#undef ZR_DEFINE_CHILD_READ_FORM

int zrXmlElement::RemoveChildElement(const std::string& strElementName) {
    return m_vrChildElement.RemoveNamed(*m_pPool, strElementName) ? 1 : 0;
}

int zrXmlElement::RemoveChildElement(iXmlElement* pXmlElement) {
    const std::size_t nSlot = m_vrChildElement.SlotOf(*m_pPool, pXmlElement);
    if (nSlot == zrChildList::npos) {
        return 0;
    }
    m_vrChildElement.RemoveAt(*m_pPool, nSlot);
    return 1;
}
