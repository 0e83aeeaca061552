// The record of why a document's last read or save failed, and the message
// composed from it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "TextEncoding.h"
#include "XmlReader.h"
#include "zrXMLParser.h"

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

// What went wrong with a file, in front of its quoted path; null for the
// faults of a text.
const char* FileAction(XmlError code) {
    switch (code) {
        case XmlError::FileNotOpened: return "cannot open";
        case XmlError::FileNotRead:
        case XmlError::FileNotRegular: return "cannot read";
        case XmlError::SaveNotOpened: return "cannot open for writing";
        case XmlError::SaveNotWritten: return "cannot write";
        case XmlError::SaveNotClosed: return "cannot finish writing";
        default: return nullptr;
    }
}

const char* Describe(XmlError code) {
    switch (code) {
        case XmlError::FileNotRegular: return "not a regular file";
        case XmlError::EmptyText: return "the text is empty or only whitespace";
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
        case XmlError::MalformedEncoding:
            return "malformed UTF-16 or UTF-32 (a lone surrogate, a code above U+10FFFF or a unit cut off)";
        default: return nullptr;
    }
}

// A path between apostrophes, its control bytes (a line feed, a zero byte)
// written as \xHH so that the message stays one line.
std::string Quoted(const std::string& strPath) {
    std::string strQuoted = "'";
    for (const char c : strPath) {
        const auto nByte = static_cast<unsigned char>(c);
        if (nByte < 0x20 || nByte == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            strQuoted += "\\x";
            strQuoted += kHex[nByte >> 4];
            strQuoted += kHex[nByte & 15];
        } else {
            strQuoted += c;
        }
    }
    return strQuoted + "'";
}

// The system's text for an errno, in the locale's language.
std::string SystemText(int nSystemCode) {
    char buffer[256];
    return strerror_r(nSystemCode, buffer, sizeof buffer);
}

}  // namespace

// "cannot open 'in.xml': No such file or directory" for a file;
// "'in.xml', line 3, column 14: end tag </b> does not match <a> opened on
// line 2" for its text, the same without the path for a text from Parser.
std::string FaultMessage(const zrXmlFault& fault) {
    std::string strMessage;
    if (fault.code == XmlError::None) {
        return strMessage;
    }
    if (const char* pAction = FileAction(fault.code)) {
        strMessage = pAction;
        if (!fault.strPath.empty()) {
            strMessage += ' ';
            strMessage += Quoted(fault.strPath);
        }
        if (fault.code == XmlError::FileNotRegular) {
            strMessage += ": ";
            strMessage += Describe(fault.code);
        }
        if (fault.nSystemCode != 0) {
            strMessage += ": ";
            strMessage += SystemText(fault.nSystemCode);
        }
        return strMessage;
    }
    if (!fault.strPath.empty()) {
        strMessage = Quoted(fault.strPath) + (fault.nLine > 0 ? ", " : ": ");
    }
    if (fault.nLine > 0) {
        strMessage += "line " + std::to_string(fault.nLine) + ", column " + std::to_string(fault.nColumn) + ": ";
    }
    if (fault.code == XmlError::MismatchedEndTag && !fault.strFound.empty()) {
        strMessage += "end tag </" + fault.strFound + "> does not match <" + fault.strExpected + "> opened on line " +
                      std::to_string(fault.nStartLine);
        return strMessage;
    }
    if (fault.code == XmlError::TooDeep) {
        return strMessage + "elements nested more than " + std::to_string(kMaxReadDepth) + " deep";
    }
    if (fault.code == XmlError::UnclosedElement && !fault.strExpected.empty()) {
        strMessage += "the text ends before <" + fault.strExpected + ">, opened on line " +
                      std::to_string(fault.nStartLine) + ", is closed";
        return strMessage;
    }
    const char* pDescription = Describe(fault.code);
    strMessage += pDescription != nullptr ? pDescription : "unknown error";
    return strMessage;
}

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

namespace {

// The 1-based line and column of the byte offset nOffset in text, the
// column counted in the text's code units (bytes for UTF-8). A line ends at
// LF, at CR LF and at a lone CR, as the reader normalises them.
void LineAndColumn(std::string_view text, std::size_t nOffset, int& nLine, int& nColumn) {
    const zrTextForm form = TextFormOf(text);
    const std::size_t nUnit = UnitBytes(form);
    const std::size_t nWhole = text.size() - text.size() % nUnit;
    std::size_t nLines = 1;
    std::size_t nLineStart = 0;
    for (std::size_t p = 0; p < nOffset && p < nWhole; p += nUnit) {
        const std::uint32_t c = UnitAt(text, form, p);
        if (c == '\n' || (c == '\r' && (p + nUnit >= nWhole || UnitAt(text, form, p + nUnit) != '\n'))) {
            ++nLines;
            nLineStart = p + nUnit;
        }
    }
    constexpr std::size_t kMax = 0x7fffffff;
    nLine = static_cast<int>(std::min(nLines, kMax));
    nColumn = static_cast<int>(std::min((nOffset - nLineStart) / nUnit + 1, kMax));
}

}  // namespace

int zrXMLParser::FailRead(const zrReadFault& fault, std::string_view text, std::string_view path) {
    Fail(fault.code, 0, path);
    const bool bPlaced = fault.code == XmlError::MalformedEncoding ||
                         (fault.code >= XmlError::UnclosedElement && fault.code <= XmlError::TooDeep);
    if (!bPlaced) {
        return 0;
    }
    m_Fault.nOffset = fault.nOffset;
    LineAndColumn(text, fault.nOffset, m_Fault.nLine, m_Fault.nColumn);
    if (fault.code == XmlError::MismatchedEndTag || fault.code == XmlError::UnclosedElement) {
        int nStartColumn = 0;
        LineAndColumn(text, fault.nStartOffset, m_Fault.nStartLine, nStartColumn);
        CopyForMessage(m_Fault.strFound, fault.found);
        CopyForMessage(m_Fault.strExpected, fault.expected);
        // Half a pair of names would make a wrong message; none makes a
        // plainer one.
        if (m_Fault.strFound.size() != fault.found.size() || m_Fault.strExpected.size() != fault.expected.size()) {
            m_Fault.strFound.clear();
            m_Fault.strExpected.clear();
        }
    }
    return 0;
}
