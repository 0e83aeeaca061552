// The document's record of its last read or save fault: every read and save
// ends in Succeed, Fail or FailRead, the record's one owner.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "document/XmlDocument.h"
#include "document/XmlFaults.h"
#include "xml/ReadPlaces.h"
#include "xml/TextEncoding.h"
#include "xml/XmlReader.h"

using KQ::XmlError;

namespace {

// Copies a text for the message; an allocation failure leaves it empty, so
// that recording a fault never fails.
void CopyForMessage(std::string& strTo, std::string_view from) noexcept {
    try {
        strTo.assign(from);
    } catch (const std::bad_alloc&) {
        strTo.clear();
    }
}

// The 1-based line and column of the byte offset nOffset in text, the
// column counted in the text's code units (bytes for UTF-8), the lines
// ended by EndsLine.
void LineAndColumn(std::string_view text, std::size_t nOffset, int& nLine, int& nColumn) {
    const zrTextEncoding encoding = EncodingOf(text);
    const std::size_t nUnit = UnitBytes(encoding);
    const std::size_t nWhole = text.size() - text.size() % nUnit;
    std::size_t nLines = 1;
    std::size_t nLineStart = 0;
    for (std::size_t p = 0; p < nOffset && p < nWhole; p += nUnit) {
        const std::uint32_t nNext = p + nUnit < nWhole ? UnitAt(text, encoding, p + nUnit) : 0;
        if (EndsLine(UnitAt(text, encoding, p), nNext)) {
            ++nLines;
            nLineStart = p + nUnit;
        }
    }
    constexpr std::size_t kMax = 0x7fffffff;
    nLine = static_cast<int>(std::min(nLines, kMax));
    nColumn = static_cast<int>(std::min((nOffset - nLineStart) / nUnit + 1, kMax));
}

}  // namespace

int zrXMLParser::Succeed() {
    m_Fault.code = XmlError::None;
    m_Fault.nSystemCode = 0;
    m_Fault.nOffset = 0;
    m_Fault.nLine = m_Fault.nColumn = m_Fault.nStartLine = 0;
    m_Fault.strPath.clear();
    m_Fault.strFound.clear();
    m_Fault.strExpected.clear();
    return 1;
}

int zrXMLParser::Fail(XmlError code, int nSystemCode, std::string_view path) {
    Succeed();
    m_Fault.code = code;
    m_Fault.nSystemCode = nSystemCode;
    CopyForMessage(m_Fault.strPath, path);
    return 0;
}

int zrXMLParser::FailRead(const zrReadFault& fault, std::string_view text, std::string_view path) {
    Fail(fault.code, 0, path);
    const zrFaultKind& kind = KindOf(fault.code);
    if (!kind.bLocated) {
        return 0;
    }
    m_Fault.nOffset = fault.nOffset;
    LineAndColumn(text, fault.nOffset, m_Fault.nLine, m_Fault.nColumn);
    if (kind.start != zrFaultStart::kNone) {
        int nStartColumn = 0;
        LineAndColumn(text, fault.nStartOffset, m_Fault.nStartLine, nStartColumn);
    }
    if (kind.start == zrFaultStart::kOpenElement) {
        const std::string_view found = KeptName(fault.found);
        const std::string_view expected = KeptName(fault.expected);
        CopyForMessage(m_Fault.strFound, found);
        CopyForMessage(m_Fault.strExpected, expected);
        // Half a pair of names would make a wrong message; none makes a
        // plainer one.
        if (m_Fault.strFound.size() != found.size() || m_Fault.strExpected.size() != expected.size()) {
            m_Fault.strFound.clear();
            m_Fault.strExpected.clear();
        }
    }
    return 0;
}
