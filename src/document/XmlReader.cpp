// Reading XML text: tinyxml2 parses into a document that lives for one call,
// and its top element is merged into the root.
#include <tinyxml2.h>

#include "zrXMLParser.h"

namespace {

// The root is only touched once the whole text parsed without error.
int ImportDocument(tinyxml2::XMLDocument& doc, tinyxml2::XMLError eResult, zrXmlElement& root) {
    if (eResult != tinyxml2::XML_SUCCESS) {
        return 0;
    }
    return root.ParserElement(doc.RootElement());
}

}  // namespace

int zrXMLParser::Parser(const std::string& strXml) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    return ImportDocument(doc, doc.Parse(strXml.c_str()), m_RootElement);
}

int zrXMLParser::LoadFromFile(const std::string& strFileName) {
    // An embedded zero byte would silently name another file.
    if (strFileName.find('\0') != std::string::npos) {
        return 0;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    return ImportDocument(doc, doc.LoadFile(strFileName.c_str()), m_RootElement);
}

// tinyxml2 limits nesting to under a hundred levels, so this recursion is
// bounded by the reader itself.
int zrXmlElement::ParserElement(const tinyxml2::XMLElement* xmlElement) {
    if (xmlElement == nullptr) {
        return 1;
    }
    SetElementName(xmlElement->Name());

    // Only a text or CDATA node in first place is the element's value; a
    // comment or element in front of the text means "no value".
    const tinyxml2::XMLNode* pFirst = xmlElement->FirstChild();
    if (pFirst != nullptr && pFirst->ToText() != nullptr) {
        m_ElementValue = zrXmlValue(std::string(pFirst->Value()));
    }

    std::size_t nAttributes = 0;
    for (auto* a = xmlElement->FirstAttribute(); a != nullptr; a = a->Next()) {
        ++nAttributes;
    }
    m_vrAttribute.reserve(m_vrAttribute.size() + nAttributes);
    for (auto* a = xmlElement->FirstAttribute(); a != nullptr; a = a->Next()) {
        m_vrAttribute.emplace_back(a->Name(), zrXmlValue(std::string(a->Value())));
    }

    std::size_t nChildren = 0;
    for (auto* c = xmlElement->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ++nChildren;
    }
    m_vrChildElement.reserve(m_vrChildElement.size() + nChildren);
    for (auto* c = xmlElement->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        auto child = std::make_shared<zrXmlElement>();
        zrXmlElement& imported = *child;
        AddElement(std::move(child));
        imported.ParserElement(c);
    }
    return 1;
}
