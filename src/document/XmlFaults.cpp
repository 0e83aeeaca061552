// The record of why a document's last read or save failed, and the message
// composed from it.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <system_error>

#include "document/XmlDocument.h"
#include "document/XmlFaults.h"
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

// How many bytes of a name a message shows: enough to find the tag, and a
// name of a megabyte still makes a short message.
constexpr std::size_t kShownName = 40;

// The part of a name the record keeps: the shown bytes and three more, which
// finish any character that starts among them and tell that the name was
// cut.
std::string_view KeptName(std::string_view name) { return name.substr(0, kShownName + 3); }

// The length of the UTF-8 sequence at the start of bytes, or 0 when it is
// not a valid one (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut short); its code point goes to nCode.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& nCode) {
    const auto nLead = static_cast<unsigned char>(bytes[0]);
    std::size_t nLength;
    unsigned char nLow = 0x80;
    unsigned char nHigh = 0xBF;
    if (nLead < 0x80) {
        nCode = nLead;
        return 1;
    }
    if (nLead >= 0xC2 && nLead <= 0xDF) {
        nLength = 2;
        nCode = nLead & 0x1Fu;
    } else if (nLead >= 0xE0 && nLead <= 0xEF) {
        nLength = 3;
        nCode = nLead & 0x0Fu;
        nLow = nLead == 0xE0 ? 0xA0 : 0x80;
        nHigh = nLead == 0xED ? 0x9F : 0xBF;
    } else if (nLead >= 0xF0 && nLead <= 0xF4) {
        nLength = 4;
        nCode = nLead & 0x07u;
        nLow = nLead == 0xF0 ? 0x90 : 0x80;
        nHigh = nLead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < nLength) {
        return 0;
    }
    for (std::size_t i = 1; i < nLength; ++i) {
        const auto nByte = static_cast<unsigned char>(bytes[i]);
        if (nByte < nLow || nByte > nHigh) {
            return 0;
        }
        nLow = 0x80;
        nHigh = 0xBF;
        nCode = (nCode << 6) | (nByte & 0x3Fu);
    }
    return nLength;
}

// Characters that would break the message's line or change how the rest of
// it is shown: the C0 and C1 controls and DEL, the line and paragraph
// separators, and the bidirectional controls.
bool Unshown(char32_t nCode) {
    return nCode < 0x20 || (nCode >= 0x7F && nCode <= 0x9F) || nCode == 0x2028 || nCode == 0x2029 || nCode == 0x061C ||
           nCode == 0x200E || nCode == 0x200F || (nCode >= 0x202A && nCode <= 0x202E) ||
           (nCode >= 0x2066 && nCode <= 0x2069);
}

// bytes as a person can read them on one line: printable UTF-8 as it is,
// every other byte (of an unshown character, or not valid UTF-8) as \xHH.
// With nMax, at most that many bytes of whole characters are shown, and
// "..." marks that there were more.
std::string Readable(std::string_view bytes, std::size_t nMax = std::string_view::npos) {
    std::string strShown;
    std::size_t p = 0;
    while (p < bytes.size()) {
        char32_t nCode = 0;
        const std::size_t nLength = Utf8Sequence(bytes.substr(p), nCode);
        const std::size_t nTaken = nLength == 0 ? 1 : nLength;
        if (nMax - p < nTaken) {
            return strShown + "...";
        }
        if (nLength == 0 || Unshown(nCode)) {
            static constexpr char kHex[] = "0123456789abcdef";
            for (std::size_t i = p; i < p + nTaken; ++i) {
                const auto nByte = static_cast<unsigned char>(bytes[i]);
                strShown += "\\x";
                strShown += kHex[nByte >> 4];
                strShown += kHex[nByte & 15];
            }
        } else {
            strShown.append(bytes, p, nTaken);
        }
        p += nTaken;
    }
    return strShown;
}

std::string Quoted(const std::string& strPath) { return "'" + Readable(strPath) + "'"; }

std::string Name(const std::string& strName) { return Readable(strName, kShownName); }

// The faults found inside a tag, whose record also has the line of the
// tag's '<'.
bool InTag(XmlError code) {
    return code == XmlError::MalformedAttribute || code == XmlError::RepeatedAttribute || code == XmlError::BadName ||
           code == XmlError::MalformedTag;
}

// The system's text for an errno, as strerror gives it, without strerror's
// shared buffer.
std::string SystemText(int nSystemCode) { return std::generic_category().message(nSystemCode); }

}  // namespace

// "cannot open 'in.xml': No such file or directory" for a file;
// "'in.xml', line 3, column 14: end tag </b> does not match <a> opened on
// line 2" for its text, the same without the path for a text from Parser.
// Paths and names are shown by Readable, so that the message stays one line
// of valid UTF-8 however the text and the path were made.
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
    const std::string strStartLine = std::to_string(fault.nStartLine);
    if (fault.code == XmlError::MismatchedEndTag && !fault.strFound.empty()) {
        return strMessage + "end tag </" + Name(fault.strFound) + "> does not match <" + Name(fault.strExpected) +
               "> opened on line " + strStartLine;
    }
    if (fault.code == XmlError::UnclosedElement && !fault.strExpected.empty()) {
        return strMessage + "the text ends before <" + Name(fault.strExpected) + ">, opened on line " + strStartLine +
               ", is closed";
    }
    if (fault.code == XmlError::TooDeep) {
        return strMessage + "elements nested more than " + std::to_string(kMaxReadDepth) + " deep";
    }
    const char* pDescription = Describe(fault.code);
    strMessage += pDescription != nullptr ? pDescription : "unknown error";
    if (InTag(fault.code)) {
        strMessage += "; the tag starts on line " + strStartLine;
    }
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
    const bool bOpenElement = fault.code == XmlError::MismatchedEndTag || fault.code == XmlError::UnclosedElement;
    if (bOpenElement || InTag(fault.code)) {
        int nStartColumn = 0;
        LineAndColumn(text, fault.nStartOffset, m_Fault.nStartLine, nStartColumn);
    }
    if (bOpenElement) {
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
