// Reading XML text: tinyxml2 parses into a document that lives for one call,
// and its top element is merged into the root. Before tinyxml2 sees a text,
// a linear scan prices the two parts of its work that grow faster than the
// text (see ReadCost.h), and a text priced above the budget is refused.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>

#include "ReadCost.h"
#include "zrXMLParser.h"

namespace {

// A text is read when tinyxml2's extra work stays within this many units per
// byte of text (about 80 ns), so that a text of n bytes costs at most about
// twelve times an ordinary document of n bytes. See the guide's section on
// untrusted input.
constexpr std::uint64_t kBudgetPerByte = 6144;

// tinyxml2 skips whitespace and one byte-order mark before it looks for
// content, and accepts a text in which nothing follows the mark but
// whitespace. That text is refused here, as whitespace alone is.
bool OnlyMarkAndWhitespace(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && IsTinyxml2Whitespace(text[p])) {
        ++p;
    }
    if (text.substr(p, 3) == "\xEF\xBB\xBF") {
        p += 3;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(p), text.end(), IsTinyxml2Whitespace);
}

// The text as tinyxml2 reads it ends at its first zero byte.
int ReadText(std::string_view text, zrXmlElement& root) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (OnlyMarkAndWhitespace(text) || ReadCost(text).Total() > kBudgetPerByte * text.size()) {
        return 0;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return 0;
    }
    return root.ParserElement(doc.RootElement());
}

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// Reads the whole file the way tinyxml2's LoadFile does (mode "rb", a read
// probe, the size from the end position, one read of that size), so that the
// text can be priced before it is parsed. False when any step fails.
bool ReadFile(const std::string& strFileName, std::string& strText) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(strFileName.c_str(), "rb"));
    std::FILE* pFile = file.get();
    if (pFile == nullptr || std::fgetc(pFile) == EOF) {
        return false;
    }
    if (std::fseek(pFile, 0, SEEK_END) != 0) {
        return false;
    }
    const long nLength = std::ftell(pFile);
    if (nLength <= 0 || std::fseek(pFile, 0, SEEK_SET) != 0) {
        return false;
    }
    strText.resize(static_cast<std::size_t>(nLength));
    return std::fread(&strText[0], 1, strText.size(), pFile) == strText.size();
}

}  // namespace

int zrXMLParser::Parser(const std::string& strXml) { return ReadText(strXml, m_RootElement); }

int zrXMLParser::LoadFromFile(const std::string& strFileName) {
    // An embedded zero byte would silently name another file.
    if (strFileName.find('\0') != std::string::npos) {
        return 0;
    }
    std::string strText;
    if (!ReadFile(strFileName, strText)) {
        return 0;
    }
    return ReadText(strText, m_RootElement);
}

// The whole import is built aside and then moved into this element with
// operations that can't fail, so that an allocation failure while importing
// leaves the element exactly as it was.
int zrXmlElement::ParserElement(const tinyxml2::XMLElement* xmlElement) {
    if (xmlElement == nullptr) {
        return 1;
    }
    zrXmlElement staged;
    staged.m_nDepthIndex = m_nDepthIndex;
    const bool bValue = staged.ImportParsed(*xmlElement);
    ReserveGrowing(m_vrAttribute, staged.m_vrAttribute.size());
    ReserveAppend(staged.m_vrChildElement.size());

    static_assert(std::is_nothrow_move_assignable<std::string>::value &&
                      std::is_nothrow_move_constructible<zrAttribute>::value &&
                      std::is_nothrow_move_assignable<zrXmlValue>::value,
                  "the import is committed with moves that can't throw");
    m_strElementName = std::move(staged.m_strElementName);
    if (bValue) {
        m_ElementValue = std::move(staged.m_ElementValue);
    }
    for (zrAttribute& attribute : staged.m_vrAttribute) {
        m_vrAttribute.push_back(std::move(attribute));
    }
    for (std::shared_ptr<zrXmlElement>& child : staged.m_vrChildElement) {
        AddElement(std::move(child));
    }
    staged.m_vrChildElement.clear();
    return 1;
}

// tinyxml2 limits nesting (TINYXML2_MAX_ELEMENT_DEPTH), so this recursion is
// bounded by the reader itself.
bool zrXmlElement::ImportParsed(const tinyxml2::XMLElement& xmlElement) {
    SetElementName(xmlElement.Name());

    // Only a text or CDATA node in first place is the element's value; a
    // comment or element in front of the text means "no value".
    const tinyxml2::XMLNode* pFirst = xmlElement.FirstChild();
    const bool bValue = pFirst != nullptr && pFirst->ToText() != nullptr;
    if (bValue) {
        m_ElementValue = zrXmlValue(std::string(pFirst->Value()));
    }

    std::size_t nAttributes = 0;
    for (auto* a = xmlElement.FirstAttribute(); a != nullptr; a = a->Next()) {
        ++nAttributes;
    }
    m_vrAttribute.reserve(nAttributes);
    for (auto* a = xmlElement.FirstAttribute(); a != nullptr; a = a->Next()) {
        m_vrAttribute.emplace_back(a->Name(), zrXmlValue(std::string(a->Value())));
    }

    std::size_t nChildren = 0;
    for (auto* c = xmlElement.FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ++nChildren;
    }
    m_vrChildElement.reserve(nChildren);
    for (auto* c = xmlElement.FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        auto child = std::make_shared<zrXmlElement>();
        zrXmlElement& imported = *child;
        AddElement(std::move(child));
        imported.ImportParsed(*c);
    }
    return bValue;
}
