// The document: owns the root element, which is never replaced.
#include "zrXMLParser.h"

const char* GetVersion() { return "1.0.0"; }

KQ::iXmlElement* zrXMLParser::GetRootElement() { return &m_RootElement; }

KQ::iXmlElement* zrXMLParser::GetCreateRootElement(const std::string& strElementName) {
    m_RootElement.SetElementName(strElementName);
    return &m_RootElement;
}
