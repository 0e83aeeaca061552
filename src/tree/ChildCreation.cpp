// Creating children: appended at the end, or inserted next to a direct child.
#include <algorithm>

#include "zrXMLParser.h"

// Builds new child elements and hands them to the tree, either behind the existing children or
// beside a given one. The public forms only wrap their value in a zrXmlValue and pass it on to
// AddChild or InsertChild, so a change to how children are created belongs in those two. Both
// return a plain pointer that does not own the child.
iXmlElement* zrXmlElement::AddChild(const std::string& strElementName, zrXmlValue ElementValue) {
    auto child = std::make_shared<zrXmlElement>(strElementName, std::move(ElementValue));
    iXmlElement* pChild = child.get();
    AddElement(std::move(child));
    return pChild;
}

// Compares addresses among the direct children only, front to back, so a grandchild gives end()
// just as null does.
zrXmlElement::ChildList::iterator zrXmlElement::FindChild(const iXmlElement* pElement) {
    if (pElement == nullptr) {
        return m_vrChildElement.end();
    }
    return std::find_if(m_vrChildElement.begin(), m_vrChildElement.end(),
                        [pElement](const std::shared_ptr<zrXmlElement>& child) { return child.get() == pElement; });
}

// A reference that is null or not a direct child puts Before at the front and
// After at the end.
iXmlElement* zrXmlElement::InsertChild(const std::string& strElementName, zrXmlValue ElementValue,
                                       iXmlElement* pElement, bool bAfter) {
    auto place = FindChild(pElement);
    // A child that was found is never at end(), so end() can only mean there is no usable
    // reference.
    if (place == m_vrChildElement.end()) {
        place = bAfter ? m_vrChildElement.end() : m_vrChildElement.begin();
    } else if (bAfter) {
        // With children A, B, C and B as the reference, Before keeps the place at B and After
        // moves it to C; after C it becomes end().
        ++place;
    }
    auto child = std::make_shared<zrXmlElement>(strElementName, std::move(ElementValue));
    // Taken before the move below, which leaves child empty.
    iXmlElement* pChild = child.get();
    InsertElement(place, std::move(child));
    return pChild;
}

iXmlElement* zrXmlElement::AddChildElement(const std::string& strElementName) {
    return AddChild(strElementName, zrXmlValue());
}

iXmlElement* zrXmlElement::InsertChildElementBefore(const std::string& strElementName, iXmlElement* pElement) {
    return InsertChild(strElementName, zrXmlValue(), pElement, false);
}

iXmlElement* zrXmlElement::InsertChildElementAfter(const std::string& strElementName, iXmlElement* pElement) {
    return InsertChild(strElementName, zrXmlValue(), pElement, true);
}

// Defines the three overloads for one value type; false and true select before and after.
#define ZR_DEFINE_CREATION_FORM(Type, Word)                                                                          \
    iXmlElement* zrXmlElement::AddChildElement(const std::string& strElementName, const Type& ElementValue) {        \
        return AddChild(strElementName, zrXmlValue(ElementValue));                                                   \
    }                                                                                                                \
    iXmlElement* zrXmlElement::InsertChildElementBefore(const std::string& strElementName, const Type& ElementValue, \
                                                        iXmlElement* pElement) {                                     \
        return InsertChild(strElementName, zrXmlValue(ElementValue), pElement, false);                               \
    }                                                                                                                \
    iXmlElement* zrXmlElement::InsertChildElementAfter(const std::string& strElementName, const Type& ElementValue,  \
                                                       iXmlElement* pElement) {                                      \
        return InsertChild(strElementName, zrXmlValue(ElementValue), pElement, true);                                \
    }
// Each overload generated here needs a matching declaration in the class, or it won't compile.
ZR_VALUE_FORMS(ZR_DEFINE_CREATION_FORM)
#undef ZR_DEFINE_CREATION_FORM
