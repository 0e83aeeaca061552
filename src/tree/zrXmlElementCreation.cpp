// Creating children: appended at the end, or inserted next to a direct child.
#include "tree/zrXmlElement.h"

iXmlElement* zrXmlElement::AddChild(const std::string& strElementName, std::string_view value) {
    return &AddElement(NewElement(strElementName, value));
}

// A reference that is null or not a direct child puts Before at the front and
// After at the end.
iXmlElement* zrXmlElement::InsertChild(const std::string& strElementName, std::string_view value, iXmlElement* pElement,
                                       bool bAfter) {
    std::size_t nSlot = m_vrChildElement.SlotOf(*m_pPool, pElement);
    if (nSlot == zrChildList::npos) {
        nSlot = bAfter ? m_vrChildElement.EndSlot() : 0;
    } else if (bAfter) {
        ++nSlot;
    }
    return &InsertElement(nSlot, NewElement(strElementName, value));
}

iXmlElement* zrXmlElement::AddChildElement(const std::string& strElementName) { return AddChild(strElementName, {}); }

iXmlElement* zrXmlElement::InsertChildElementBefore(const std::string& strElementName, iXmlElement* pElement) {
    return InsertChild(strElementName, {}, pElement, false);
}

iXmlElement* zrXmlElement::InsertChildElementAfter(const std::string& strElementName, iXmlElement* pElement) {
    return InsertChild(strElementName, {}, pElement, true);
}

// Defines AddChildElement, InsertChildElementBefore and InsertChildElementAfter
// with a value, in each of the seven forms.
#define ZR_DEFINE_CREATION_FORM(Type, Word)                                                                          \
    iXmlElement* zrXmlElement::AddChildElement(const std::string& strElementName, const Type& ElementValue) {        \
        return AddChild(strElementName, zrHostText(ElementValue).View());                                            \
    }                                                                                                                \
    iXmlElement* zrXmlElement::InsertChildElementBefore(const std::string& strElementName, const Type& ElementValue, \
                                                        iXmlElement* pElement) {                                     \
        return InsertChild(strElementName, zrHostText(ElementValue).View(), pElement, false);                        \
    }                                                                                                                \
    iXmlElement* zrXmlElement::InsertChildElementAfter(const std::string& strElementName, const Type& ElementValue,  \
                                                       iXmlElement* pElement) {                                      \
        return InsertChild(strElementName, zrHostText(ElementValue).View(), pElement, true);                         \
    }
ZR_VALUE_FORMS(ZR_DEFINE_CREATION_FORM)
#undef ZR_DEFINE_CREATION_FORM
