// The document: owns the root element, which is never replaced; reads a text
// into it and prints it. Its faults are kept in zrXMLParserFaults.cpp, its
// files read and saved in zrXMLParserFiles.cpp.
#include "document/XmlDocument.h"

#include "xml/TextEncoding.h"
#include "xml/XmlReader.h"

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

int zrXMLParser::Parser(const std::string& strXml) { return Read(strXml, std::string_view()); }

int zrXMLParser::Read(std::string_view text, std::string_view path) {
    const std::uint64_t nPlaceBase = m_Places.Open(EncodingOf(text), path, m_Pool);
    // A refused read, or one that runs out of memory, leaves no record.
    struct DropUnlessKept {
        zrReadPlaces& places;
        std::uint64_t nBase;
        bool bKept = false;
        ~DropUnlessKept() {
            if (!bKept) {
                places.Drop(nBase);
            }
        }
    } record{m_Places, nPlaceBase};
    zrReadFault fault;
    std::string strConverted;
    if (ReadXmlText(text, nPlaceBase, m_Places.LinesOf(nPlaceBase), m_RootElement, fault, strConverted) == 1) {
        record.bKept = true;
        return Succeed();
    }
    return FailRead(fault, text, path);
}

int zrXMLParser::GetXml(std::string& strXml) { return m_RootElement.GetElementDoc(strXml); }

std::string zrXMLParser::GetXml() { return m_RootElement.PrintedText(m_Pool.LiveElements()); }

std::uint64_t zrXMLParser::PlaceOf(const KQ::iXmlElement* pElement) const noexcept {
    // Only the pool's records are read to tell whether pElement is one of its
    // elements; the root is none.
    if (pElement == nullptr || !m_Pool.HoldsElement(pElement)) {
        return zrReadPlaces::kNoPlace;
    }
    return static_cast<const zrXmlElement*>(pElement)->ReadPlace();
}

bool zrXMLParser::ElementLocation(const KQ::iXmlElement* pElement, zrElementLocation& location) const noexcept {
    return m_Places.Find(PlaceOf(pElement), location);
}

unsigned long long zrXMLParser::ElementOffset(const KQ::iXmlElement* pElement) const noexcept {
    return zrReadPlaces::OffsetOf(PlaceOf(pElement));
}

std::string zrXMLParser::ElementFileName(const KQ::iXmlElement* pElement) const {
    const std::string* pPath = m_Places.PathOf(PlaceOf(pElement));
    return pPath != nullptr ? *pPath : std::string();
}
