// The document: owns the root element, which is never replaced.
#include "zrXMLParser.h"

// The version text is spelled from the public header's version macros, so
// the two can't disagree.
#define ZR_TEXT(x) #x
#define ZR_VERSION_TEXT(major, minor, patch) ZR_TEXT(major) "." ZR_TEXT(minor) "." ZR_TEXT(patch)

const char* GetVersion() {
    return ZR_VERSION_TEXT(KQ_XMLPARSER_VERSION_MAJOR, KQ_XMLPARSER_VERSION_MINOR, KQ_XMLPARSER_VERSION_PATCH);
}

zrXMLParser::~zrXMLParser() { m_RootElement.ReleaseTree(); }

KQ::iXmlElement* zrXMLParser::GetRootElement() { return &m_RootElement; }

KQ::iXmlElement* zrXMLParser::GetCreateRootElement(const std::string& strElementName) {
    m_RootElement.SetElementName(strElementName);
    return &m_RootElement;
}
