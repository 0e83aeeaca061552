// A plain reading of a text to hold the reader against: tinyxml2 alone parses
// the text as it is, and the tree the reader built is compared with tinyxml2's
// element by element (name, the text of a first text or CDATA child, every
// attribute in order, the child elements in order).
#ifndef KQ_TESTS_READ_REFERENCE_H
#define KQ_TESTS_READ_REFERENCE_H

#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "zrXMLParser.h"

namespace {

// What the reader returns for text: tinyxml2's verdict, except that a text
// ends at its first zero byte and a byte-order mark with only whitespace
// around it is refused.
bool ReferenceAccepts(std::string_view text, tinyxml2::XMLDocument& doc) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::size_t p = 0;
    while (p < text.size() && isSpace(text[p])) {
        ++p;
    }
    if (text.substr(p, 3) == "\xEF\xBB\xBF") {
        p += 3;
    }
    if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(p), text.end(), isSpace)) {
        return false;
    }
    return doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
}

// Where the trees first differ, or empty when they are the same.
std::string TreeDifference(const zrXmlElement& ours, const tinyxml2::XMLElement& theirs, const std::string& strPath) {
    const std::string strHere = strPath + "/" + theirs.Name();
    if (ours.Name() != theirs.Name()) {
        return strHere + ": name " + ours.Name();
    }
    const tinyxml2::XMLNode* pFirst = theirs.FirstChild();
    const std::string strText = pFirst != nullptr && pFirst->ToText() != nullptr ? pFirst->Value() : "";
    if (ours.Text() != strText) {
        return strHere + ": text " + ours.Text();
    }
    std::size_t i = 0;
    for (const tinyxml2::XMLAttribute* a = theirs.FirstAttribute(); a != nullptr; a = a->Next(), ++i) {
        if (i >= ours.Attributes().size()) {
            return strHere + ": attribute " + a->Name() + " missing";
        }
        const zrAttribute& attribute = ours.Attributes()[i];
        if (attribute.Name() != a->Name() || attribute.GetAttributeValue().Text() != a->Value()) {
            return strHere + ": attribute " + std::to_string(i) + " " + attribute.Name() + "=" +
                   attribute.GetAttributeValue().Text();
        }
    }
    if (i != ours.Attributes().size()) {
        return strHere + ": more attributes";
    }
    auto child = ours.Children().begin();
    for (const tinyxml2::XMLElement* c = theirs.FirstChildElement(); c != nullptr;
         c = c->NextSiblingElement(), ++child) {
        if (child == ours.Children().end()) {
            return strHere + ": child missing";
        }
        std::string strDifference = TreeDifference(*child, *c, strHere);
        if (!strDifference.empty()) {
            return strDifference;
        }
    }
    return child == ours.Children().end() ? std::string() : strHere + ": more children";
}

// Reads text with the reader into a fresh document and with the reference;
// where they differ, or empty when they agree. nResult is the reader's.
std::string ReadDifference(const std::string& text, int& nResult) {
    zrXMLParser parser;
    nResult = parser.Parser(text);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const bool bAccepted = ReferenceAccepts(std::string_view(text.c_str()), doc);
    if (nResult != (bAccepted ? 1 : 0)) {
        return "returned " + std::to_string(nResult);
    }
    const auto& root = static_cast<const zrXmlElement&>(*parser.GetRootElement());
    if (!bAccepted || doc.RootElement() == nullptr) {
        const bool bEmpty = root.Name().empty() && root.Attributes().empty() && root.Children().empty();
        return bEmpty ? std::string() : "the tree changed";
    }
    return TreeDifference(root, *doc.RootElement(), "");
}

}  // namespace

#endif
