// The attribute operations of an element, on its attribute list, and the
// listing of its attributes as printed.
#include <memory>
#include <new>

#include "tree/SearchCursors.h"
#include "tree/zrAttributeList.h"
#include "tree/zrXmlElement.h"
#include "values/zrXmlValue.h"

const zrAttributeRecord* zrXmlElement::FindAttribute(const std::string& strAttributeName) const {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    return i == zrAttributeList::npos ? nullptr : &m_vrAttribute[i];
}

// A removal moves records, so the index of the printed attributes, if any, is
// made again on the next look.
int zrXmlElement::RemoveAttribute(const std::string& strAttributeName) {
    const std::size_t i = m_vrAttribute.Find(strAttributeName);
    if (i == zrAttributeList::npos) {
        return 0;
    }
    m_vrAttribute.RemoveAt(*m_pPool, i);
    if (zrSearchCursors* pSearch = Search()) {
        pSearch->m_pPrintedAttributes.reset();
    }
    return 1;
}

const zrPrintedAttributes* zrXmlElement::PrintedIndex() {
    if (m_vrAttribute.size() <= zrPrintedAttributes::kPairwise) {
        return nullptr;
    }
    zrSearchCursors* pSearch = Search();
    if (pSearch != nullptr && pSearch->m_pPrintedAttributes) {
        return pSearch->m_pPrintedAttributes.get();
    }
    auto pIndex = std::make_unique<zrPrintedAttributes>(m_vrAttribute);
    if (pSearch == nullptr) {
        pSearch = &MakeSearch();
    }
    pSearch->m_pPrintedAttributes = std::move(pIndex);
    return pSearch->m_pPrintedAttributes.get();
}

// An index that can't take the new records in is dropped, to be made again
// on the next look.
void zrXmlElement::NoteAttributesAppended(std::size_t nFrom) noexcept {
    zrSearchCursors* pSearch = Search();
    if (pSearch == nullptr || !pSearch->m_pPrintedAttributes) {
        return;
    }
    try {
        pSearch->m_pPrintedAttributes->Append(m_vrAttribute, nFrom);
    } catch (const std::bad_alloc&) {
        pSearch->m_pPrintedAttributes.reset();
    }
}

std::size_t zrXmlElement::PrintedAttributeCount() { return zrPrintedAttributes::Count(m_vrAttribute, PrintedIndex()); }

bool zrXmlElement::PrintedAttribute(std::size_t i, const zrAttributeRecord*& pFirst, const zrAttributeRecord*& pLast) {
    std::size_t nFirst = 0;
    std::size_t nLast = 0;
    if (!zrPrintedAttributes::At(m_vrAttribute, PrintedIndex(), i, nFirst, nLast)) {
        return false;
    }
    pFirst = &m_vrAttribute[nFirst];
    pLast = &m_vrAttribute[nLast];
    return true;
}

// Defines AddAttribute with a value in each of the seven forms and
// GetAttributeString, GetAttributeInt, GetAttributeDWORD, GetAttributeFloat,
// GetAttributeDouble, GetAttributeULONGLONG, GetAttributeTIME.
// A missing attribute reads as the empty text converted to the form.
#define ZR_DEFINE_ATTRIBUTE_FORM(Type, Word)                                                          \
    int zrXmlElement::AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) { \
        m_vrAttribute.Append(*m_pPool, strAttributeName, zrHostText(AttributeValue).View());          \
        NoteAttributesAppended(m_vrAttribute.size() - 1);                                             \
        return 1;                                                                                     \
    }                                                                                                 \
    Type zrXmlElement::GetAttribute##Word(const std::string& strAttributeName) {                      \
        const zrAttributeRecord* pFound = FindAttribute(strAttributeName);                            \
        return TextAs##Word(pFound != nullptr ? pFound->value.View() : std::string_view());           \
    }
ZR_VALUE_FORMS(ZR_DEFINE_ATTRIBUTE_FORM)
#undef ZR_DEFINE_ATTRIBUTE_FORM
