// The exported facade: each operation forwards to the document it owns.
#include "KQ_XMLParser.h"

#include "values/NumberText.h"
#include "zrXMLParser.h"

namespace KQ {

KQ_GXMLParser::KQ_GXMLParser() : m_pzrParser(new zrXMLParser) {}

KQ_GXMLParser::~KQ_GXMLParser() {
    delete m_pzrParser;
    m_pzrParser = nullptr;
}

int KQ_GXMLParser::Parser(const std::string& strXml) { return m_pzrParser ? m_pzrParser->Parser(strXml) : 0; }

int KQ_GXMLParser::GetXml(std::string& strXml) { return m_pzrParser ? m_pzrParser->GetXml(strXml) : 0; }

std::string KQ_GXMLParser::GetXml() { return m_pzrParser ? m_pzrParser->GetXml() : std::string(); }

int KQ_GXMLParser::LoadFromFile(const std::string& strFileName) {
    return m_pzrParser ? m_pzrParser->LoadFromFile(strFileName) : 0;
}

int KQ_GXMLParser::SaveToFile(const std::string& strFileName) {
    return m_pzrParser ? m_pzrParser->SaveToFile(strFileName) : 0;
}

iXmlElement* KQ_GXMLParser::GetRootElement() { return m_pzrParser ? m_pzrParser->GetRootElement() : nullptr; }

iXmlElement* KQ_GXMLParser::GetCreateRootElement(const std::string& strElementName) {
    return m_pzrParser ? m_pzrParser->GetCreateRootElement(strElementName) : nullptr;
}

XmlError KQ_GXMLParser::GetErrorCode() const { return m_pzrParser ? m_pzrParser->LastFault().code : XmlError::None; }

int KQ_GXMLParser::GetErrorSystemCode() const { return m_pzrParser ? m_pzrParser->LastFault().nSystemCode : 0; }

int KQ_GXMLParser::GetErrorLine() const { return m_pzrParser ? m_pzrParser->LastFault().nLine : 0; }

int KQ_GXMLParser::GetErrorColumn() const { return m_pzrParser ? m_pzrParser->LastFault().nColumn : 0; }

unsigned long long KQ_GXMLParser::GetErrorOffset() const { return m_pzrParser ? m_pzrParser->LastFault().nOffset : 0; }

int KQ_GXMLParser::GetErrorStartLine() const { return m_pzrParser ? m_pzrParser->LastFault().nStartLine : 0; }

std::string KQ_GXMLParser::GetErrorMessage() const {
    return m_pzrParser ? FaultMessage(m_pzrParser->LastFault()) : std::string();
}

namespace {

zrElementPosition PositionOf(const zrXMLParser* pzrParser, const iXmlElement* pElement) {
    zrElementPosition position;
    if (pzrParser != nullptr) {
        pzrParser->ElementPosition(pElement, position);
    }
    return position;
}

}  // namespace

int KQ_GXMLParser::GetElementLine(const iXmlElement* pElement) const { return PositionOf(m_pzrParser, pElement).nLine; }

int KQ_GXMLParser::GetElementColumn(const iXmlElement* pElement) const {
    return PositionOf(m_pzrParser, pElement).nColumn;
}

unsigned long long KQ_GXMLParser::GetElementOffset(const iXmlElement* pElement) const {
    return PositionOf(m_pzrParser, pElement).nOffset;
}

std::string KQ_GXMLParser::GetElementFileName(const iXmlElement* pElement) const {
    return m_pzrParser ? m_pzrParser->ElementFileName(pElement) : std::string();
}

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
