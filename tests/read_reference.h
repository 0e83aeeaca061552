// The reading the reader is held to, built from tinyxml2 9 alone: tinyxml2
// parses the text as the reader must read it, and the tree it gives is built
// into a facade through the public interface, the way the import takes it
// (name; the text of a first text or CDATA child as the value; attributes in
// order; child elements in order; only the first top-level element). The
// reader's trees are then compared with those as printed texts, read from a
// string and from a file, into a fresh facade and into one that already holds
// a tree. The positions of the elements read are checked against a plain
// count.
//
// Where the reader departs from tinyxml2 on purpose, the text is changed
// before tinyxml2 sees it:
// - a text with a UTF-16 or UTF-32 byte-order mark is converted to UTF-8
//   (wide_text.h), and refused when one of its units is malformed;
// - the text ends at its first zero byte;
// - a text of only whitespace and a UTF-8 byte-order mark is refused;
// - a document type declaration in front of the first element that has the
//   XML grammar's shape ends where that grammar ends it, where tinyxml2 ends
//   it at its first '>' (which cuts an internal subset or a literal holding a
//   '>' in two): such a declaration is cut out, and the rest reads as
//   tinyxml2 reads it. Any other declaration ends at its first '>' in both.
#ifndef KQ_TESTS_READ_REFERENCE_H
#define KQ_TESTS_READ_REFERENCE_H

#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "KQ_XMLParser.h"
#include "document/XmlDocument.h"
#include "wide_text.h"

namespace read_reference {

// tinyxml2's whitespace (isspace in the C locale).
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr std::size_t kNotFound = std::string_view::npos;

// One past the end of what, from nFrom on, ends with close; kNotFound when
// the text ends first.
inline std::size_t PastEnd(std::string_view text, std::size_t nFrom, std::string_view close) {
    const std::size_t nAt = text.find(close, nFrom);
    return nAt == kNotFound ? kNotFound : nAt + close.size();
}

// The document type declaration's grammar, read plainly: each function takes
// the position where its part starts and gives the one after it, kNotFound
// when the part is not there.
namespace doctype_grammar {

inline bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Zero or more whitespace bytes.
inline std::size_t Spaces(std::string_view text, std::size_t p) {
    while (p < text.size() && IsSpace(text[p])) {
        ++p;
    }
    return p;
}

// One or more.
inline std::size_t Space(std::string_view text, std::size_t p) {
    const std::size_t q = Spaces(text, p);
    return q == p ? kNotFound : q;
}

inline std::size_t Name(std::string_view text, std::size_t p) {
    if (p == kNotFound || p >= text.size() || !IsNameStart(text[p])) {
        return kNotFound;
    }
    do {
        ++p;
    } while (p < text.size() && IsNameChar(text[p]));
    return p;
}

inline std::size_t Word(std::string_view text, std::size_t p, std::string_view word) {
    return p != kNotFound && text.compare(p, word.size(), word) == 0 ? p + word.size() : kNotFound;
}

inline std::size_t Literal(std::string_view text, std::size_t p) {
    if (p == kNotFound || p >= text.size() || (text[p] != '"' && text[p] != '\'')) {
        return kNotFound;
    }
    return PastEnd(text, p + 1, text.substr(p, 1));
}

// A markup declaration: its keyword, whitespace, then anything up to a '>'
// that is not inside a quoted literal.
inline std::size_t MarkupDeclaration(std::string_view text, std::size_t p) {
    for (std::string_view keyword : {"<!ELEMENT", "<!ATTLIST", "<!ENTITY", "<!NOTATION"}) {
        std::size_t q = Space(text, Word(text, p, keyword));
        if (q == kNotFound) {
            continue;
        }
        while (q < text.size() && text[q] != '>') {
            q = text[q] == '"' || text[q] == '\'' ? Literal(text, q) : q + 1;
            if (q == kNotFound) {
                return kNotFound;
            }
        }
        return q < text.size() ? q + 1 : kNotFound;
    }
    return kNotFound;
}

// The internal subset's items up to and past its ']'.
inline std::size_t Subset(std::string_view text, std::size_t p) {
    for (;;) {
        p = Spaces(text, p);
        if (p >= text.size()) {
            return kNotFound;
        }
        if (text[p] == ']') {
            return p + 1;
        }
        if (text[p] == '%') {
            p = Word(text, Name(text, p + 1), ";");
        } else if (text.compare(p, 4, "<!--") == 0) {
            p = PastEnd(text, p + 4, "-->");
        } else if (text.compare(p, 2, "<?") == 0) {
            p = PastEnd(text, p + 2, "?>");
        } else {
            p = MarkupDeclaration(text, p);
        }
        if (p == kNotFound) {
            return kNotFound;
        }
    }
}

}  // namespace doctype_grammar

// One past the '>' that ends, by the XML grammar, the document type
// declaration that starts at nStart:
//   "<!DOCTYPE" S Name (S "SYSTEM" S Literal | S "PUBLIC" S Literal S Literal)? S?
//       ("[" Subset "]" S?)? ">"
// kNotFound when the text from nStart does not have that shape.
inline std::size_t DocTypeGrammarEnd(std::string_view text, std::size_t nStart) {
    using namespace doctype_grammar;
    std::size_t p = Name(text, Space(text, Word(text, nStart, "<!DOCTYPE")));
    if (p == kNotFound) {
        return kNotFound;
    }
    const std::size_t nSpace = Space(text, p);
    const std::size_t nSystem = Literal(text, Space(text, Word(text, nSpace, "SYSTEM")));
    const std::size_t nPublic = Literal(text, Space(text, Literal(text, Space(text, Word(text, nSpace, "PUBLIC")))));
    p = Spaces(text, nSystem != kNotFound ? nSystem : nPublic != kNotFound ? nPublic : p);
    if (p < text.size() && text[p] == '[') {
        p = Subset(text, p + 1);
        if (p == kNotFound) {
            return kNotFound;
        }
        p = Spaces(text, p);
    }
    return p < text.size() && text[p] == '>' ? p + 1 : kNotFound;
}

// The text with every document type declaration in front of the first
// element cut out where the grammar's end and tinyxml2's differ. The nodes in
// front are found as tinyxml2 finds them; the walk stops where tinyxml2 would
// refuse the text, which cutting then can't change.
inline std::string CutDocTypes(std::string_view text) {
    std::string strCut;
    std::size_t nKept = 0;  // text[nKept, p) is still to be copied
    std::size_t p = 0;
    while (p < text.size() && IsSpace(text[p])) {
        ++p;
    }
    if (text.compare(p, 3, "\xEF\xBB\xBF") == 0) {
        p += 3;
    }
    while (p != kNotFound && p < text.size()) {
        if (IsSpace(text[p])) {
            ++p;
        } else if (text.compare(p, 2, "<?") == 0) {
            p = PastEnd(text, p + 2, "?>");
        } else if (text.compare(p, 4, "<!--") == 0) {
            p = PastEnd(text, p + 4, "-->");
        } else if (text.compare(p, 9, "<![CDATA[") == 0) {
            p = PastEnd(text, p + 9, "]]>");
        } else if (text.compare(p, 2, "<!") == 0) {
            const std::size_t nFirst = PastEnd(text, p + 2, ">");
            const std::size_t nGrammar = text.compare(p, 9, "<!DOCTYPE") == 0 ? DocTypeGrammarEnd(text, p) : kNotFound;
            if (nGrammar != kNotFound && nGrammar != nFirst) {
                strCut.append(text.substr(nKept, p - nKept));
                nKept = nGrammar;
                p = nGrammar;
            } else {
                p = nFirst;
            }
        } else if (text[p] == '<') {
            break;
        } else {
            p = text.find('<', p);  // text at the top
        }
    }
    strCut.append(text.substr(nKept));
    return strCut;
}

// Whether the reader accepts text, with tinyxml2's document of it in doc.
inline bool ReferenceAccepts(std::string_view text, tinyxml2::XMLDocument& doc) {
    WideForm form = WideForm::Utf16LE;
    std::string strNarrow;
    if (WideFormOf(text, form)) {
        if (!Narrow(text, form, strNarrow)) {
            return false;
        }
        text = strNarrow;
    }
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    const std::string strText = CutDocTypes(text);
    std::size_t p = 0;
    while (p < strText.size() && IsSpace(strText[p])) {
        ++p;
    }
    if (strText.compare(p, 3, "\xEF\xBB\xBF") == 0) {
        p += 3;
    }
    if (std::all_of(strText.begin() + static_cast<std::ptrdiff_t>(p), strText.end(), IsSpace)) {
        return false;
    }
    return doc.Parse(strText.data(), strText.size()) == tinyxml2::XML_SUCCESS;
}

// Builds what the import takes from parsed into element, which has been named
// already.
inline void ImportInto(const tinyxml2::XMLElement& parsed, KQ::iXmlElement& element) {
    const tinyxml2::XMLNode* pFirst = parsed.FirstChild();
    if (pFirst != nullptr && pFirst->ToText() != nullptr) {
        element.SetElementValue(std::string(pFirst->Value()));
    }
    for (const tinyxml2::XMLAttribute* a = parsed.FirstAttribute(); a != nullptr; a = a->Next()) {
        element.AddAttribute(a->Name(), std::string(a->Value()));
    }
    for (const tinyxml2::XMLElement* c = parsed.FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ImportInto(*c, *element.AddChildElement(c->Name()));
    }
}

// A root with a name, a value, an attribute and two children: whatever a read
// merges into it, or changes in it, shows. Its attribute and child names are
// the ones the texts use most, so that merged records of the same names meet
// them.
inline void Populate(KQ::KQ_GXMLParser& parser) {
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("kept");
    pRoot->SetElementValue(std::string("old"));
    pRoot->AddAttribute("a", std::string("1"));
    pRoot->AddChildElement("c", std::string("first"));
    pRoot->AddChildElement("c");
}

// Where two trees first differ in what their printed texts may not show:
// every attribute record in order (printing shows a repeated name once) and
// every byte of names and values (printing stops at a zero byte). Empty when
// they are the same.
inline std::string TreeDifference(const zrXmlElement& ours, const zrXmlElement& expected, const std::string& strPath) {
    const std::string strHere = strPath + "/" + expected.Name().String();
    if (ours.Name().View() != expected.Name().View() || ours.Text().View() != expected.Text().View()) {
        return strHere + ": name or value " + ours.Name().String() + " = " + ours.Text().String();
    }
    const zrAttributeList& attributes = ours.Attributes();
    const zrAttributeList& expectedAttributes = expected.Attributes();
    if (attributes.size() != expectedAttributes.size()) {
        return strHere + ": " + std::to_string(attributes.size()) + " attribute records";
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].Name().View() != expectedAttributes[i].Name().View() ||
            attributes[i].Value().View() != expectedAttributes[i].Value().View()) {
            return strHere + ": attribute " + std::to_string(i) + " " + attributes[i].Name().String() + "=" +
                   attributes[i].Value().String();
        }
    }
    if (ours.Children().size() != expected.Children().size()) {
        return strHere + ": " + std::to_string(ours.Children().size()) + " children";
    }
    auto expectedChild = expected.Children().begin();
    for (const zrXmlElement& child : ours.Children()) {
        std::string strDifference = TreeDifference(child, *expectedChild, strHere);
        if (!strDifference.empty()) {
            return strDifference;
        }
        ++expectedChild;
    }
    return std::string();
}

inline const zrXmlElement& Root(KQ::KQ_GXMLParser& parser) {
    return static_cast<const zrXmlElement&>(*parser.GetRootElement());
}

// Where the positions of a fresh facade's elements, read from the UTF-8
// text, differ from a plain count, or empty: every element but the root, in
// document order, must stand at a '<' after the one before, followed (past
// any whitespace, and a '/') by its name, with the line and byte column counted from the
// start of the text, and carry the path of the file it was read from.
inline std::string PositionDifference(KQ::KQ_GXMLParser& parser, const std::string& text, const std::string& strPath) {
    std::vector<const zrXmlElement*> pending;
    for (const zrXmlElement& child : Root(parser).Children()) {
        pending.push_back(&child);
    }
    std::reverse(pending.begin(), pending.end());
    std::size_t nScanned = 0;
    int nLine = 1;
    std::size_t nLineStart = 0;
    bool bFirst = true;
    unsigned long long nLast = 0;
    while (!pending.empty()) {
        const zrXmlElement& element = *pending.back();
        pending.pop_back();
        const std::size_t nMark = pending.size();
        for (const zrXmlElement& child : element.Children()) {
            pending.push_back(&child);
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(nMark), pending.end());
        const unsigned long long nOffset = parser.GetElementOffset(&element);
        const std::string strWhere = "element " + element.Name().String() + " at offset " + std::to_string(nOffset);
        if ((!bFirst && nOffset <= nLast) || nOffset >= text.size() || text[nOffset] != '<') {
            return strWhere + ": not at a '<' behind the element before";
        }
        bFirst = false;
        nLast = nOffset;
        std::size_t nName = nOffset + 1;
        while (nName < text.size() && IsSpace(text[nName])) {
            ++nName;
        }
        // An end tag closed by "/>" is an empty element.
        if (nName < text.size() && text[nName] == '/') {
            ++nName;
        }
        if (text.compare(nName, element.Name().View().size(), element.Name().View()) != 0) {
            return strWhere + ": its name does not follow";
        }
        for (; nScanned < nOffset; ++nScanned) {
            const char c = text[nScanned];
            if (c == '\n' || (c == '\r' && (nScanned + 1 == text.size() || text[nScanned + 1] != '\n'))) {
                ++nLine;
                nLineStart = nScanned + 1;
            }
        }
        const auto nColumn = static_cast<int>(nOffset - nLineStart + 1);
        if (parser.GetElementLine(&element) != nLine || parser.GetElementColumn(&element) != nColumn) {
            return strWhere + ": line " + std::to_string(parser.GetElementLine(&element)) + ", column " +
                   std::to_string(parser.GetElementColumn(&element)) + " instead of line " + std::to_string(nLine) +
                   ", column " + std::to_string(nColumn);
        }
        if (parser.GetElementFileName(&element) != strPath) {
            return strWhere + ": file name " + parser.GetElementFileName(&element);
        }
    }
    return std::string();
}

// What reading a text must give: the verdict, and a fresh facade and a
// populated one as they must be after the read.
struct Reading {
    bool bAccepted = false;
    KQ::KQ_GXMLParser fresh;
    KQ::KQ_GXMLParser populated;
};

inline void ReadReference(std::string_view text, Reading& reading) {
    Populate(reading.populated);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    reading.bAccepted = ReferenceAccepts(text, doc);
    const tinyxml2::XMLElement* pTop = reading.bAccepted ? doc.RootElement() : nullptr;
    if (pTop != nullptr) {
        ImportInto(*pTop, *reading.fresh.GetCreateRootElement(pTop->Name()));
        ImportInto(*pTop, *reading.populated.GetCreateRootElement(pTop->Name()));
    }
}

// Where the reader's reading of text differs from the reference, or empty
// when it agrees: Parser, and LoadFromFile of strPath, a file that holds the
// bytes of text (none when strPath is empty), each into a fresh and a
// populated facade, compared as printed texts and element by element.
// bAccepted is the reference's verdict.
inline std::string ReadDifference(const std::string& text, const std::string& strPath, bool& bAccepted) {
    Reading expected;
    ReadReference(text, expected);
    bAccepted = expected.bAccepted;
    for (const bool bFromFile : {false, true}) {
        if (bFromFile && strPath.empty()) {
            break;
        }
        for (const bool bPopulated : {false, true}) {
            KQ::KQ_GXMLParser parser;
            if (bPopulated) {
                Populate(parser);
            }
            const int nResult = bFromFile ? parser.LoadFromFile(strPath) : parser.Parser(text);
            const std::string strHow = std::string(bFromFile ? "LoadFromFile" : "Parser") +
                                       (bPopulated ? " into a populated root" : " into a fresh root");
            if (nResult != (expected.bAccepted ? 1 : 0)) {
                return strHow + " returned " + std::to_string(nResult);
            }
            if ((parser.GetErrorCode() == KQ::XmlError::None) != expected.bAccepted) {
                return strHow + " left the error code " + std::to_string(static_cast<int>(parser.GetErrorCode()));
            }
            KQ::KQ_GXMLParser& wanted = bPopulated ? expected.populated : expected.fresh;
            const std::string strPrinted = parser.GetXml();
            const std::string strExpected = wanted.GetXml();
            if (strPrinted != strExpected) {
                return strHow + " printed\n" + strPrinted + "instead of\n" + strExpected;
            }
            const std::string strDifference = TreeDifference(Root(parser), Root(wanted), "");
            if (!strDifference.empty()) {
                return strHow + " differs at " + strDifference;
            }
            WideForm form = WideForm::Utf16LE;
            if (!bPopulated && nResult == 1 && !WideFormOf(text, form)) {
                const std::string strPlaces = PositionDifference(parser, text, bFromFile ? strPath : std::string());
                if (!strPlaces.empty()) {
                    return strHow + ": " + strPlaces;
                }
            }
        }
    }
    return std::string();
}

}  // namespace read_reference

#endif
