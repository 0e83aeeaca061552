// The exported facade: each operation forwards to the document it owns.
#include "KQ_XMLParser.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/XmlDocument.h"
#include "tree/zrElementPath.h"
#include "values/NumberText.h"

namespace KQ {

// A facade always has its document: the constructor throws when it can't make
// one, and a facade is never copied or moved from.
KQ_GXMLParser::KQ_GXMLParser() : m_pzrParser(new zrXMLParser) {}

// Frees the document made by the constructor. As the facade is never copied, no second facade can
// hold the same pointer and delete it again.
KQ_GXMLParser::~KQ_GXMLParser() { delete m_pzrParser; }

int KQ_GXMLParser::Parser(const std::string& strXml) { return m_pzrParser->Parser(strXml); }

int KQ_GXMLParser::GetXml(std::string& strXml) { return m_pzrParser->GetXml(strXml); }

// This form has no status to return, so a caller that must notice a failure uses the overload
// above, which hands back the document's int.
std::string KQ_GXMLParser::GetXml() { return m_pzrParser->GetXml(); }

int KQ_GXMLParser::LoadFromFile(const std::string& strFileName) { return m_pzrParser->LoadFromFile(strFileName); }

int KQ_GXMLParser::SaveToFile(const std::string& strFileName) { return m_pzrParser->SaveToFile(strFileName); }

iXmlElement* KQ_GXMLParser::GetRootElement() { return m_pzrParser->GetRootElement(); }

iXmlElement* KQ_GXMLParser::GetCreateRootElement(const std::string& strElementName) {
    return m_pzrParser->GetCreateRootElement(strElementName);
}

// The fault belongs to the document and the facade keeps no copy. Each of these getters asks
// LastFault() anew, so they describe one and the same fault only if no other operation on the
// document comes between them.
XmlError KQ_GXMLParser::GetErrorCode() const { return m_pzrParser->LastFault().code; }

int KQ_GXMLParser::GetErrorSystemCode() const { return m_pzrParser->LastFault().nSystemCode; }

int KQ_GXMLParser::GetErrorLine() const { return m_pzrParser->LastFault().nLine; }

int KQ_GXMLParser::GetErrorColumn() const { return m_pzrParser->LastFault().nColumn; }

unsigned long long KQ_GXMLParser::GetErrorOffset() const { return m_pzrParser->LastFault().nOffset; }

int KQ_GXMLParser::GetErrorStartLine() const { return m_pzrParser->LastFault().nStartLine; }

std::string KQ_GXMLParser::GetErrorMessage() const { return FaultMessage(m_pzrParser->LastFault()); }

namespace {

// Nothing here tells a position that was found from one that was not: the caller gets location as
// ElementLocation left it, starting from a newly declared one.
zrElementLocation LocationOf(const zrXMLParser& zrParser, const iXmlElement* pElement) {
    zrElementLocation location;
    zrParser.ElementLocation(pElement, location);
    return location;
}

}  // namespace

int KQ_GXMLParser::GetElementLine(const iXmlElement* pElement) const {
    return LocationOf(*m_pzrParser, pElement).nLine;
}

int KQ_GXMLParser::GetElementColumn(const iXmlElement* pElement) const {
    return LocationOf(*m_pzrParser, pElement).nColumn;
}

// Offset and file name have their own calls on the document and do not pass through LocationOf.
unsigned long long KQ_GXMLParser::GetElementOffset(const iXmlElement* pElement) const {
    return m_pzrParser->ElementOffset(pElement);
}

std::string KQ_GXMLParser::GetElementFileName(const iXmlElement* pElement) const {
    return m_pzrParser->ElementFileName(pElement);
}

// ElementOf turns the caller's pointer into the document's own element, or null when it is not one
// of this document's. The walking getters below start the same way and keep no state between
// calls.
iXmlElement* KQ_GXMLParser::GetParentElement(const iXmlElement* pElement) {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr ? pKnown->Parent() : nullptr;
}

iXmlElement* KQ_GXMLParser::GetFirstChildElement(const iXmlElement* pElement) {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr ? pKnown->Children().First() : nullptr;
}

iXmlElement* KQ_GXMLParser::GetLastChildElement(const iXmlElement* pElement) {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr ? pKnown->Children().Last() : nullptr;
}

// An element knows its slot among its parent's children, so the step starts from that slot and not
// from a search for the element. An element without a parent has no siblings and gives null.
iXmlElement* KQ_GXMLParser::GetNextSiblingElement(const iXmlElement* pElement) {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr && pKnown->Parent() != nullptr ? pKnown->Parent()->Children().After(pKnown->Slot())
                                                            : nullptr;
}

iXmlElement* KQ_GXMLParser::GetPreviousSiblingElement(const iXmlElement* pElement) {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr && pKnown->Parent() != nullptr ? pKnown->Parent()->Children().Before(pKnown->Slot())
                                                            : nullptr;
}

// The count is capped before the cast, since a size above INT_MAX does not fit an int: 3000000000
// children would be reported as 2147483647. An answer of 0 means either no children or a pointer
// that is not an element of this document.
int KQ_GXMLParser::GetChildElementCount(const iXmlElement* pElement) const {
    const zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr ? static_cast<int>(std::min<std::size_t>(pKnown->Children().size(), INT_MAX)) : 0;
}

int KQ_GXMLParser::GetAttributeCount(const iXmlElement* pElement) const {
    zrXmlElement* pKnown = m_pzrParser->ElementOf(pElement);
    return pKnown != nullptr ? static_cast<int>(std::min<std::size_t>(pKnown->PrintedAttributeCount(), INT_MAX)) : 0;
}

namespace {

// The records of the nIndex-th attribute printed, if pElement is an element
// and has one.
bool PrintedAt(zrXMLParser& zrParser, const iXmlElement* pElement, int nIndex, const zrAttributeRecord*& pFirst,
               const zrAttributeRecord*& pLast) {
    // The sign is tested before the cast, because -1 as a size_t would become the largest index
    // there is. pFirst and pLast may be used only when this returns true; the callers start them
    // as null.
    zrXmlElement* pKnown = zrParser.ElementOf(pElement);
    return pKnown != nullptr && nIndex >= 0 &&
           pKnown->PrintedAttribute(static_cast<std::size_t>(nIndex), pFirst, pLast);
}

}  // namespace

std::string KQ_GXMLParser::GetAttributeName(const iXmlElement* pElement, int nIndex) const {
    const zrAttributeRecord* pFirst = nullptr;
    const zrAttributeRecord* pLast = nullptr;
    return PrintedAt(*m_pzrParser, pElement, nIndex, pFirst, pLast) ? pFirst->Name().String() : std::string();
}

// One printed attribute can span several records. The name is taken from the first and the value
// from the last, so if the first holds 1 and the last holds 2, the answer is 2. An empty answer
// can be an empty value or an index without an attribute; GetAttributeCount gives the number of
// attributes printed.
std::string KQ_GXMLParser::GetAttributeValue(const iXmlElement* pElement, int nIndex) const {
    const zrAttributeRecord* pFirst = nullptr;
    const zrAttributeRecord* pLast = nullptr;
    return PrintedAt(*m_pzrParser, pElement, nIndex, pFirst, pLast) ? pLast->Value().String() : std::string();
}

namespace {

// What strPath selects from pElement (with bFirst, at least the first of it),
// or nothing when pElement is not an element of this document.
std::vector<iXmlElement*> PathMatches(zrXMLParser& zrParser, const std::string& strPath, const iXmlElement* pElement,
                                      bool bFirst) {
    std::vector<iXmlElement*> matches;
    if (zrXmlElement* pStart = zrParser.ElementOf(pElement)) {
        // The visit count starts at zero for each query, so the work of one search is not carried
        // into the next.
        std::uint64_t nVisits = 0;
        zrElementPath(strPath).Select(zrParser.Root(), *pStart, matches, nVisits, bFirst);
    }
    return matches;
}

// Only the number is capped; the vector still holds every match.
int CountOf(const std::vector<iXmlElement*>& vrElements) {
    return vrElements.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(vrElements.size());
}

}  // namespace

iXmlElement* KQ_GXMLParser::FindElementByPath(const std::string& strPath) {
    return FindElementByPath(strPath, m_pzrParser->GetRootElement());
}

iXmlElement* KQ_GXMLParser::FindElementByPath(const std::string& strPath, const iXmlElement* pElement) {
    // Select may stop early here but may also return more than one match, hence front(). A null
    // answer does not say whether the path was malformed or matched nothing; CheckPath answers the
    // first question.
    const std::vector<iXmlElement*> matches = PathMatches(*m_pzrParser, strPath, pElement, true);
    return matches.empty() ? nullptr : matches.front();
}

int KQ_GXMLParser::FindElementsByPath(const std::string& strPath, std::vector<iXmlElement*>& vrElements) {
    return FindElementsByPath(strPath, vrElements, m_pzrParser->GetRootElement());
}

int KQ_GXMLParser::FindElementsByPath(const std::string& strPath, std::vector<iXmlElement*>& vrElements,
                                      const iXmlElement* pElement) {
    // The matches are gathered in a local vector and swapped in at the end. The caller's old
    // contents are therefore replaced, not added to, and stay as they were if the search throws.
    std::vector<iXmlElement*> matches = PathMatches(*m_pzrParser, strPath, pElement, false);
    vrElements.swap(matches);
    return CountOf(vrElements);
}

// Only parses the path and runs it against no element, so it works before anything is loaded.
// strMessage is overwritten for a valid path too.
int KQ_GXMLParser::CheckPath(const std::string& strPath, std::string& strMessage) {
    const zrElementPath path(strPath);
    strMessage = path.Message();
    return path.Valid() ? 1 : 0;
}

// The type of the caller's variable picks the overload, and with it the matching ReadNumberText.
// As Value is a non-const reference, the type must match exactly: a long binds to none of these.
// The document is not touched.
int KQ_GXMLParser::ConvertText(const std::string& strText, int& Value) {
    return ReadNumberText(strText, Value) ? 1 : 0;
}

int KQ_GXMLParser::ConvertText(const std::string& strText, unsigned int& Value) {
    return ReadNumberText(strText, Value) ? 1 : 0;
}

int KQ_GXMLParser::ConvertText(const std::string& strText, float& Value) {
    return ReadNumberText(strText, Value) ? 1 : 0;
}

int KQ_GXMLParser::ConvertText(const std::string& strText, double& Value) {
    return ReadNumberText(strText, Value) ? 1 : 0;
}

int KQ_GXMLParser::ConvertText(const std::string& strText, unsigned long long& Value) {
    return ReadNumberText(strText, Value) ? 1 : 0;
}

}  // namespace KQ
