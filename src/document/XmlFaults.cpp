// What each fault's record holds, and the message composed from a record.
#include "document/XmlFaults.h"

#include <string>
#include <system_error>

#include "xml/XmlReader.h"

using KQ::XmlError;

namespace {

// Every code's row: what a file's fault could not do (in front of the quoted
// path; null for the faults of a text), what went wrong, whether the record
// says where, and whose start line it also has. A code without a row is shown
// as "unknown error".
constexpr zrFaultKind kFaultKinds[] = {
    {XmlError::FileNotOpened, "cannot open", nullptr, false, zrFaultStart::kNone},
    {XmlError::FileNotRead, "cannot read", nullptr, false, zrFaultStart::kNone},
    {XmlError::FileNotRegular, "cannot read", "not a regular file", false, zrFaultStart::kNone},
    {XmlError::EmptyText, nullptr, "the text is empty or only whitespace", false, zrFaultStart::kNone},
    {XmlError::UnclosedElement, nullptr, "the text ends before the element is closed", true,
     zrFaultStart::kOpenElement},
    {XmlError::MismatchedEndTag, nullptr, "end tag does not match its start tag", true, zrFaultStart::kOpenElement},
    {XmlError::MalformedAttribute, nullptr, "malformed attribute (a name, '=' and a quoted value)", true,
     zrFaultStart::kTag},
    {XmlError::RepeatedAttribute, nullptr, "attribute repeated in one tag", true, zrFaultStart::kTag},
    {XmlError::UnterminatedComment, nullptr, "comment without its end \"-->\"", true, zrFaultStart::kNone},
    {XmlError::UnterminatedCData, nullptr, "CDATA section without its end \"]]>\"", true, zrFaultStart::kNone},
    {XmlError::UnterminatedDeclaration, nullptr, "declaration or processing instruction without its end \"?>\"", true,
     zrFaultStart::kNone},
    {XmlError::UnterminatedDocType, nullptr, "document type declaration or other \"<!\" markup without its end '>'",
     true, zrFaultStart::kNone},
    {XmlError::BadName, nullptr, "tag without a valid element name", true, zrFaultStart::kTag},
    {XmlError::MalformedTag, nullptr, "tag not closed by '>' or \"/>\"", true, zrFaultStart::kTag},
    {XmlError::MisplacedDeclaration, nullptr,
     "declaration or processing instruction after other content or inside an element", true, zrFaultStart::kNone},
    {XmlError::UnterminatedText, nullptr, "text after the top element that no tag follows", true, zrFaultStart::kNone},
    {XmlError::TooDeep, nullptr, nullptr, true, zrFaultStart::kNone},
    {XmlError::SaveNotOpened, "cannot open for writing", nullptr, false, zrFaultStart::kNone},
    {XmlError::SaveNotWritten, "cannot write", nullptr, false, zrFaultStart::kNone},
    {XmlError::SaveNotClosed, "cannot finish writing", nullptr, false, zrFaultStart::kNone},
    {XmlError::MalformedEncoding, nullptr,
     "malformed UTF-16 or UTF-32 (a lone surrogate, a code above U+10FFFF or a unit cut off)", true,
     zrFaultStart::kNone},
};

constexpr zrFaultKind kUnknownFault{XmlError::None, nullptr, nullptr, false, zrFaultStart::kNone};

// How many bytes of a name a message shows: enough to find the tag, and a
// name of a megabyte still makes a short message.
constexpr std::size_t kShownName = 40;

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

// The system's text for an errno, as strerror gives it, without strerror's
// shared buffer.
std::string SystemText(int nSystemCode) { return std::generic_category().message(nSystemCode); }

}  // namespace

const zrFaultKind& KindOf(XmlError code) {
    for (const zrFaultKind& kind : kFaultKinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    return kUnknownFault;
}

// The shown bytes and three more, which finish any character that starts
// among them and tell that the name was cut.
std::string_view KeptName(std::string_view name) { return name.substr(0, kShownName + 3); }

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
    const zrFaultKind& kind = KindOf(fault.code);
    if (kind.pAction != nullptr) {
        strMessage = kind.pAction;
        if (!fault.strPath.empty()) {
            strMessage += ' ';
            strMessage += Quoted(fault.strPath);
        }
        if (kind.pDescription != nullptr) {
            strMessage += ": ";
            strMessage += kind.pDescription;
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
    strMessage += kind.pDescription != nullptr ? kind.pDescription : "unknown error";
    if (kind.start == zrFaultStart::kTag) {
        strMessage += "; the tag starts on line " + strStartLine;
    }
    return strMessage;
}
