// The attribute operations of an element, on its attribute list.
#include "tree/zrAttributeList.h"
#include "tree/zrXmlElement.h"
#include "values/zrXmlValue.h"

const zrAttributeRecord* zrXmlElement::FindAttribute(const std::string& strAttributeName) const {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    return i == zrAttributeList::npos ? nullptr : &m_vrAttribute[i];
}

int zrXmlElement::RemoveAttribute(const std::string& strAttributeName) {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    if (i == zrAttributeList::npos) {
        return 0;
    }
    m_vrAttribute.RemoveAt(*m_pPool, i);
    return 1;
}

// Defines AddAttribute with a value in each of the seven forms and
// GetAttributeString, GetAttributeInt, GetAttributeDWORD, GetAttributeFloat,
// GetAttributeDouble, GetAttributeULONGLONG, GetAttributeTIME.
// A missing attribute reads as the empty text converted to the form.
#define ZR_DEFINE_ATTRIBUTE_FORM(Type, Word)                                                          \
    int zrXmlElement::AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) { \
        m_vrAttribute.Append(*m_pPool, strAttributeName, zrHostText(AttributeValue).View());          \
        return 1;                                                                                     \
    }                                                                                                 \
    Type zrXmlElement::GetAttribute##Word(const std::string& strAttributeName) {                      \
        const zrAttributeRecord* pFound = FindAttribute(strAttributeName);                            \
        return TextAs##Word(pFound != nullptr ? pFound->value.View() : std::string_view());           \
    }
ZR_VALUE_FORMS(ZR_DEFINE_ATTRIBUTE_FORM)
#undef ZR_DEFINE_ATTRIBUTE_FORM
