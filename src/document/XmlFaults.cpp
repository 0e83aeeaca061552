// The record of why a document's last read or save failed, and the message
// composed from it.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "zrXMLParser.h"

using KQ::XmlError;

namespace {

// Copies the subject for the message; an allocation failure leaves it empty,
// so that recording a fault never fails.
void CopySubject(std::string& strTo, std::string_view from) noexcept {
    try {
        strTo.assign(from);
    } catch (const std::bad_alloc&) {
        strTo.clear();
    }
}

const char* Describe(XmlError code) {
    switch (code) {
        case XmlError::None: return "";
        case XmlError::FileNotOpened: return "cannot open the file";
        case XmlError::FileNotRead: return "cannot read the file";
        case XmlError::FileNotRegular: return "not a regular file";
        case XmlError::EmptyText: return "the text is empty or only whitespace";
        case XmlError::UnsupportedEncoding:
            return "the text is UTF-16 or UTF-32, which is not read; convert it to UTF-8";
        case XmlError::UnclosedElement: return "the text ends before the element is closed";
        case XmlError::MismatchedEndTag: return "end tag does not match its start tag";
        case XmlError::MalformedAttribute: return "malformed attribute (a name, '=' and a quoted value)";
        case XmlError::RepeatedAttribute: return "attribute repeated in one tag";
        case XmlError::UnterminatedComment: return "comment without its end \"-->\"";
        case XmlError::UnterminatedCData: return "CDATA section without its end \"]]>\"";
        case XmlError::UnterminatedDeclaration: return "declaration or processing instruction without its end \"?>\"";
        case XmlError::UnterminatedDocType:
            return "document type declaration or other \"<!\" markup without its end '>'";
        case XmlError::BadName: return "tag without a valid element name";
        case XmlError::MalformedTag: return "tag not closed by '>' or \"/>\"";
        case XmlError::MisplacedDeclaration:
            return "declaration or processing instruction after other content or inside an element";
        case XmlError::UnterminatedText: return "text after the top element that no tag follows";
        case XmlError::TooDeep: return "elements nested more than 98 deep";
        case XmlError::SaveNotOpened: return "cannot create the file";
        case XmlError::SaveNotWritten: return "cannot write the file";
        case XmlError::SaveNotClosed: return "cannot close the file";
    }
    return "unknown error";
}

}  // namespace

std::string FaultMessage(const zrXmlFault& fault) {
    std::string strMessage;
    if (fault.code == XmlError::None) {
        return strMessage;
    }
    if (fault.nLine > 0) {
        strMessage = "line " + std::to_string(fault.nLine) + ", column " + std::to_string(fault.nColumn) + ": ";
    }
    if (fault.code == XmlError::MismatchedEndTag && !fault.strSubject.empty()) {
        strMessage += "end tag </" + fault.strSubject + "> does not match <" + fault.strSubject2 + "> opened on line " +
                      std::to_string(fault.nStartLine);
        return strMessage;
    }
    if (fault.code == XmlError::UnclosedElement && !fault.strSubject2.empty()) {
        strMessage += "the text ends before <" + fault.strSubject2 + ">, opened on line " +
                      std::to_string(fault.nStartLine) + ", is closed";
        return strMessage;
    }
    strMessage += Describe(fault.code);
    if (!fault.strSubject.empty()) {
        strMessage += " '" + fault.strSubject + "'";
    }
    if (fault.nSystemCode != 0) {
        strMessage += ": ";
        strMessage += std::strerror(fault.nSystemCode);
    }
    return strMessage;
}

int zrXMLParser::Succeed() {
    m_Fault.code = XmlError::None;
    m_Fault.nSystemCode = 0;
    m_Fault.nOffset = 0;
    m_Fault.nLine = m_Fault.nColumn = m_Fault.nStartLine = 0;
    m_Fault.strSubject.clear();
    m_Fault.strSubject2.clear();
    return 1;
}

int zrXMLParser::Fail(XmlError code, int nSystemCode, std::string_view subject) {
    Succeed();
    m_Fault.code = code;
    m_Fault.nSystemCode = nSystemCode;
    CopySubject(m_Fault.strSubject, subject);
    return 0;
}

namespace {

// The 1-based line and byte column of offset in text. A line ends at LF, at
// CR LF and at a lone CR, as the reader normalises them.
void LineAndColumn(std::string_view text, std::size_t nOffset, int& nLine, int& nColumn) {
    std::size_t nLines = 1;
    std::size_t nLineStart = 0;
    for (std::size_t p = 0; p < nOffset && p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\n' || (c == '\r' && (p + 1 >= text.size() || text[p + 1] != '\n'))) {
            ++nLines;
            nLineStart = p + 1;
        }
    }
    constexpr std::size_t kMax = 0x7fffffff;
    nLine = static_cast<int>(std::min(nLines, kMax));
    nColumn = static_cast<int>(std::min(nOffset - nLineStart + 1, kMax));
}

}  // namespace

int zrXMLParser::FailRead(const zrReadFault& fault, std::string_view text) {
    Fail(fault.code, 0, std::string_view());
    if (fault.code < XmlError::UnclosedElement) {
        return 0;
    }
    m_Fault.nOffset = fault.nOffset;
    LineAndColumn(text, fault.nOffset, m_Fault.nLine, m_Fault.nColumn);
    if (fault.code == XmlError::MismatchedEndTag || fault.code == XmlError::UnclosedElement) {
        int nStartColumn = 0;
        LineAndColumn(text, fault.nStartOffset, m_Fault.nStartLine, nStartColumn);
        CopySubject(m_Fault.strSubject, fault.found);
        CopySubject(m_Fault.strSubject2, fault.expected);
        // Half a pair of names would make a wrong message; none makes a
        // plainer one.
        if (m_Fault.strSubject.size() != fault.found.size() || m_Fault.strSubject2.size() != fault.expected.size()) {
            m_Fault.strSubject.clear();
            m_Fault.strSubject2.clear();
        }
    }
    return 0;
}
