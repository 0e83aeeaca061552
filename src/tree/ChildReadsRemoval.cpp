// Typed reads of a named child's value, and removal of children. A removed
// child is owned by nothing else, so erasing it destroys its whole subtree.
#include <algorithm>

#include "zrXMLParser.h"

// Finds children by scanning m_vrChildElement in list order, reads values from the first match,
// and erases children by name or by pointer. The typed reads go through FirstChild and leave the
// list unchanged. Both removals erase first and then update the descents, which depend on the
// slots.
const zrXmlElement* zrXmlElement::FirstChild(const std::string& strChildElementName) const {
    for (const auto& child : m_vrChildElement) {
        if (NameMatch(child->m_strElementName, strChildElementName)) {
            return child.get();
        }
    }
    return nullptr;
}

// Without a matching child, the read gives whatever a default-constructed zrXmlValue gives for
// that type.
#define ZR_DEFINE_CHILD_READ_FORM(Type, Word)                                                          \
    Type zrXmlElement::GetChildElement##Word(const std::string& strChildElementName) {                 \
        const zrXmlElement* pChild = FirstChild(strChildElementName);                                  \
        return pChild ? pChild->m_ElementValue.GetXmlValue##Word() : zrXmlValue().GetXmlValue##Word(); \
    }
ZR_VALUE_FORMS(ZR_DEFINE_CHILD_READ_FORM)
#undef ZR_DEFINE_CHILD_READ_FORM

int zrXmlElement::RemoveChildElement(const std::string& strElementName) {
    auto kept = std::remove_if(
        m_vrChildElement.begin(), m_vrChildElement.end(),
        [&](const std::shared_ptr<zrXmlElement>& child) { return NameMatch(child->m_strElementName, strElementName); });
    if (kept == m_vrChildElement.end()) {
        return 0;
    }
    m_vrChildElement.erase(kept, m_vrChildElement.end());
    RecountDescents();
    // The result is a flag, not a count: removing three matching children still returns 1.
    return 1;
}

int zrXmlElement::RemoveChildElement(iXmlElement* pXmlElement) {
    auto it = FindChild(pXmlElement);
    if (it == m_vrChildElement.end()) {
        return 0;
    }
    // Taken before the erase, which invalidates the iterator.
    const auto nPlace = static_cast<std::size_t>(it - m_vrChildElement.begin());
    m_vrChildElement.erase(it);
    NoteRemoval(nPlace);
    return 1;
}
