// The attribute operations of an element: an ordered list of records whose
// names need not be unique; every lookup takes the first match.
#include "zrXMLParser.h"

const zrAttribute* zrXmlElement::FindAttribute(const std::string& strAttributeName) const {
    for (const zrAttribute& attribute : m_vrAttribute) {
        if (NameMatch(attribute.Name(), strAttributeName)) {
            return &attribute;
        }
    }
    return nullptr;
}

int zrXmlElement::RemoveAttribute(const std::string& strAttributeName) {
    const zrAttribute* pFound = FindAttribute(strAttributeName);
    if (pFound == nullptr) {
        return 0;
    }
    m_vrAttribute.erase(m_vrAttribute.begin() + (pFound - m_vrAttribute.data()));
    return 1;
}

// A missing attribute reads as the empty text converted to the form.
#define ZR_DEFINE_ATTRIBUTE_FORM(Type, Word)                                                                \
    int zrXmlElement::AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) {       \
        m_vrAttribute.emplace_back(strAttributeName, zrXmlValue(AttributeValue));                           \
        return 1;                                                                                           \
    }                                                                                                       \
    Type zrXmlElement::GetAttribute##Word(const std::string& strAttributeName) {                            \
        const zrAttribute* pFound = FindAttribute(strAttributeName);                                        \
        return pFound ? pFound->GetAttributeValue().GetXmlValue##Word() : zrXmlValue().GetXmlValue##Word(); \
    }
ZR_VALUE_FORMS(ZR_DEFINE_ATTRIBUTE_FORM)
#undef ZR_DEFINE_ATTRIBUTE_FORM
