// Reading XML text: tinyxml2 parses into a document that lives for one call,
// and its top element is merged into the root. Before tinyxml2 sees a text,
// a linear scan prices the two parts of its work that grow faster than the
// text (see ReadCost.h), and a text priced above the budget is refused.
//
// tinyxml2 compares each attribute name with every earlier one of its tag. A
// tag with many attributes (a wide tag) is therefore handed to it with its
// attributes overwritten by spaces, and the attributes are read aside: in
// groups, each parsed by tinyxml2 as an empty element of its own, so that the
// names and decoded values are tinyxml2's, and with duplicate names found by
// sorting. The import takes them in place of the blanked tag's.
#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ReadCost.h"
#include "XmlReader.h"
#include "zrXMLParser.h"

// The attributes of the wide elements, by element in document order, and
// where the import stands.
struct zrXmlElement::WideAttributes {
    std::vector<std::pair<std::size_t, std::vector<zrAttribute>>> elements;
    std::size_t nNextElement = 0;  // the element the import reads next
    std::size_t nNextWide = 0;     // the first of elements not taken yet
};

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

// Appends the parsed element's attributes, in the order written, as records
// with their decoded values.
void AppendAttributes(const tinyxml2::XMLElement& xmlElement, std::vector<zrAttribute>& attributes) {
    for (auto* a = xmlElement.FirstAttribute(); a != nullptr; a = a->Next()) {
        attributes.emplace_back(a->Name(), zrXmlValue(std::string(a->Value())));
    }
}

// Reads the attributes of the wide tags of text as tinyxml2 would; false when
// tinyxml2 would refuse one of them (a malformed attribute or a name used
// twice in a tag).
bool ReadWideTags(std::string_view text, const std::vector<ReadCost::WideTag>& tags,
                  zrXmlElement::WideAttributes& wide) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string strGroup;
    std::vector<std::string_view> names;
    for (const ReadCost::WideTag& tag : tags) {
        const std::vector<ReadCost::Attribute>& list = tag.attributes;
        names.clear();
        names.reserve(list.size());
        for (const ReadCost::Attribute& a : list) {
            names.push_back(text.substr(a.nName, a.nNameEnd - a.nName));
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
            return false;
        }
        const bool bElement = tag.nElement != ReadCost::kNotElement;
        std::vector<zrAttribute> attributes;
        attributes.reserve(bElement ? list.size() : 0);
        for (std::size_t i = 0; i < list.size(); i += ReadCost::kWideAttributes) {
            const std::size_t nBegin = list[i].nName;
            const std::size_t nEnd = list[std::min(i + ReadCost::kWideAttributes, list.size()) - 1].nEnd;
            strGroup.assign("<x ");
            strGroup.append(text.substr(nBegin, nEnd - nBegin));
            strGroup.append("/>");
            if (doc.Parse(strGroup.data(), strGroup.size()) != tinyxml2::XML_SUCCESS) {
                return false;
            }
            if (bElement) {
                AppendAttributes(*doc.RootElement(), attributes);
            }
        }
        if (bElement) {
            wide.elements.emplace_back(tag.nElement, std::move(attributes));
        }
    }
    return true;
}

// The text as tinyxml2 reads it ends at its first zero byte.
int ReadText(std::string_view text, zrXmlElement& root) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (OnlyMarkAndWhitespace(text)) {
        return 0;
    }
    ReadCost cost(text);
    if (cost.Total() > kBudgetPerByte * text.size() || cost.MalformedWideTag()) {
        return 0;
    }
    // The blanked copy keeps every other byte where it was.
    const std::vector<ReadCost::WideTag>& tags = cost.WideTags();
    std::string strBlanked;
    if (!tags.empty()) {
        strBlanked.assign(text);
        for (const ReadCost::WideTag& tag : tags) {
            std::fill(strBlanked.begin() + static_cast<std::ptrdiff_t>(tag.attributes.front().nName),
                      strBlanked.begin() + static_cast<std::ptrdiff_t>(tag.attributes.back().nEnd), ' ');
        }
    }
    const std::string_view parsed = tags.empty() ? text : std::string_view(strBlanked);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(parsed.data(), parsed.size()) != tinyxml2::XML_SUCCESS) {
        return 0;
    }
    zrXmlElement::WideAttributes wide;
    if (!ReadWideTags(text, tags, wide)) {
        return 0;
    }
    return root.ParserElement(doc.RootElement(), wide);
}

}  // namespace

int zrXMLParser::Parser(const std::string& strXml) {
    return ReadText(strXml, m_RootElement) ? Succeed() : Fail(KQ::XmlError::MalformedTag, 0, std::string_view());
}

// Until the one-pass reader replaces this one: the refusals this reader
// tells apart, at the start of the text.
int ReadXmlText(std::string_view text, zrXmlElement& root, zrReadFault& fault) {
    if (ReadText(text, root)) {
        return 1;
    }
    fault.code =
        OnlyMarkAndWhitespace(text.substr(0, text.find('\0'))) ? KQ::XmlError::EmptyText : KQ::XmlError::MalformedTag;
    return 0;
}

// The whole import is built aside and then moved into this element with
// operations that can't fail, so that an allocation failure while importing
// leaves the element exactly as it was.
int zrXmlElement::ParserElement(const tinyxml2::XMLElement* xmlElement, WideAttributes& wide) {
    if (xmlElement == nullptr) {
        return 1;
    }
    zrXmlElement staged;
    staged.m_nDepthIndex = m_nDepthIndex;
    const bool bValue = staged.ImportParsed(*xmlElement, wide);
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
bool zrXmlElement::ImportParsed(const tinyxml2::XMLElement& xmlElement, WideAttributes& wide) {
    SetElementName(xmlElement.Name());

    // Only a text or CDATA node in first place is the element's value; a
    // comment or element in front of the text means "no value".
    const tinyxml2::XMLNode* pFirst = xmlElement.FirstChild();
    const bool bValue = pFirst != nullptr && pFirst->ToText() != nullptr;
    if (bValue) {
        m_ElementValue = zrXmlValue(std::string(pFirst->Value()));
    }

    // A wide element's attributes were read aside; tinyxml2 saw none.
    const std::size_t nElement = wide.nNextElement++;
    if (wide.nNextWide < wide.elements.size() && wide.elements[wide.nNextWide].first == nElement) {
        m_vrAttribute = std::move(wide.elements[wide.nNextWide++].second);
    } else {
        std::size_t nAttributes = 0;
        for (auto* a = xmlElement.FirstAttribute(); a != nullptr; a = a->Next()) {
            ++nAttributes;
        }
        m_vrAttribute.reserve(nAttributes);
        AppendAttributes(xmlElement, m_vrAttribute);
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
        imported.ImportParsed(*c, wide);
    }
    return bValue;
}
