// The document: the tree's pool and root, the records of its reads and its
// last fault.
#ifndef ZR_XML_DOCUMENT_H
#define ZR_XML_DOCUMENT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "KQ_XMLParser.h"
#include "document/XmlFaults.h"
#include "tree/ElementPool.h"
#include "tree/zrXmlElement.h"
#include "xml/ReadPlaces.h"

struct zrReadFault;

// The library's version text; internal, like everything but the facade.
const char* GetVersion();

// Its members are defined in zrXMLParser.cpp, but for the fault record's
// (zrXMLParserFaults.cpp) and the files' (zrXMLParserFiles.cpp).
class zrXMLParser {
public:
    zrXMLParser() = default;
    // The whole tree goes at once (zrXmlElement::ReleaseTree).
    ~zrXMLParser();
    zrXMLParser(const zrXMLParser&) = delete;
    zrXMLParser& operator=(const zrXMLParser&) = delete;

    int Parser(const std::string& strXml);
    int GetXml(std::string& strXml);
    std::string GetXml();
    int LoadFromFile(const std::string& strFileName);
    int SaveToFile(const std::string& strFileName);
    KQ::iXmlElement* GetRootElement();
    KQ::iXmlElement* GetCreateRootElement(const std::string& strElementName);

    const zrXmlFault& LastFault() const { return m_Fault; }
    // Where pElement, an element of this document read from a text, came
    // from; false, 0 or the empty path for any other pointer, which is never
    // read. Only the copy of the path may throw (std::bad_alloc).
    bool ElementLocation(const KQ::iXmlElement* pElement, zrElementLocation& location) const noexcept;
    unsigned long long ElementOffset(const KQ::iXmlElement* pElement) const noexcept;
    std::string ElementFileName(const KQ::iXmlElement* pElement) const;
    // pElement as an element of this document: the root or a live element of
    // its pool; null for any other pointer, which is never read.
    zrXmlElement* ElementOf(const KQ::iXmlElement* pElement) {
        if (pElement == &m_RootElement) {
            return &m_RootElement;
        }
        return pElement != nullptr && m_Pool.HoldsElement(pElement)
                   ? static_cast<zrXmlElement*>(const_cast<KQ::iXmlElement*>(pElement))
                   : nullptr;
    }
    zrXmlElement& Root() { return m_RootElement; }
    // The memory of the tree, and the records of the reads, for the tests and
    // the benchmark.
    const zrPool& Pool() const { return m_Pool; }
    zrPool& Pool() { return m_Pool; }
    const zrReadPlaces& Places() const { return m_Places; }

private:
    // The one owner of m_Fault: every read and save ends in exactly one of
    // these. They never throw; a subject that can't be copied is left out.
    int Succeed();
    // path is the file that was read, empty for Parser.
    int FailRead(const zrReadFault& fault, std::string_view text, std::string_view path = std::string_view());
    int Fail(KQ::XmlError code, int nSystemCode, std::string_view path);

    // Reads a text given to Parser or read by LoadFromFile from path.
    int Read(std::string_view text, std::string_view path);
    // The read place of pElement if it is an element of this document's
    // pool; kNoPlace otherwise.
    std::uint64_t PlaceOf(const KQ::iXmlElement* pElement) const noexcept;

    // Declared before the root, so that it outlives every element.
    zrPool m_Pool;
    zrXmlElement m_RootElement{m_Pool};
    zrXmlFault m_Fault;
    zrReadPlaces m_Places;
};

#endif
