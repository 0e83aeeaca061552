// Reading XML text: tinyxml2 parses into a document that lives for one call,
// and its top element is merged into the root. Before tinyxml2 sees a text,
// a linear scan prices the two parts of its work that grow faster than the
// text (see ReadCost), and a text priced above the budget is refused.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>

#include "zrXMLParser.h"

namespace {

// tinyxml2's whitespace (ASCII only).
bool IsWhitespaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The work tinyxml2 9 does beyond a constant per byte, in units of one byte
// handled by the C library's string routines (about 15 ps):
// - each attribute name is compared (strncmp) with every earlier attribute
//   name of its start or end tag, which costs about k²/2 comparisons for k
//   attributes; each comparison is priced as a call plus the new name's
//   length, which bounds the bytes compared;
// - when a value is first read, each "&#" searches forward (strchr) for ';'
//   up to the end of the value, and a reference that does not decode resumes
//   the decoding right after its '&'.
// The scan follows tinyxml2's token boundaries: it agrees with tinyxml2 up to
// the point where tinyxml2 reports an error, and the price of a text that
// tinyxml2 refuses does not matter.
class ReadCost {
public:
    // Price of one comparison or search start, in the units above: a call
    // and, for attribute names, a step through tinyxml2's attribute list.
    static constexpr std::uint64_t kCallCost = 256;

    explicit ReadCost(std::string_view text) : m_text(text) {}

    std::uint64_t Total() {
        std::size_t p = 0;
        bool bFirstChild = false;  // the next node is the first child of an element
        while (p < m_text.size()) {
            const std::size_t nTag = std::min(m_text.find('<', p), m_text.size());
            if (!IsWhitespace(p, nTag)) {
                // A text node: the import reads (and so decodes) only the text
                // that is the first child of its element.
                if (bFirstChild) {
                    PriceReferences(p, nTag);
                }
                bFirstChild = false;
            }
            if (nTag == m_text.size()) {
                break;
            }
            p = Node(nTag, bFirstChild);
        }
        return m_nTotal;
    }

private:
    // One node starting at '<'; returns where the next one starts (the end of
    // the text when it is unterminated: tinyxml2 then refuses the text).
    std::size_t Node(std::size_t p, bool& bFirstChild) {
        const std::string_view rest = m_text.substr(p);
        bFirstChild = false;
        if (StartsWith(rest, "<?")) {
            return Past(p + 2, "?>");
        }
        if (StartsWith(rest, "<!--")) {
            return Past(p + 4, "-->");
        }
        if (StartsWith(rest, "<![CDATA[")) {
            return Past(p + 9, "]]>");
        }
        if (StartsWith(rest, "<!")) {
            return Past(p + 2, ">");
        }
        return Tag(p + 1, bFirstChild);
    }

    std::size_t Past(std::size_t p, std::string_view end) const {
        const std::size_t nEnd = m_text.find(end, p);
        return nEnd == std::string_view::npos ? m_text.size() : nEnd + end.size();
    }

    // A start or end tag after its '<': optional whitespace and '/', a name,
    // then attributes until '>' or "/>". tinyxml2 reads attributes in end tags
    // too (and checks them for duplicates), but never reads their values.
    std::size_t Tag(std::size_t p, bool& bOpenStartTag) {
        const std::size_t n = m_text.size();
        p = SkipWhitespace(p);
        const bool bEndTag = p < n && m_text[p] == '/';
        if (bEndTag) {
            ++p;
        }
        const std::size_t nName = p;
        p = SkipName(p);
        if (p == nName) {
            return n;
        }
        std::uint64_t nEarlier = 0;
        for (;;) {
            p = SkipWhitespace(p);
            if (p >= n) {
                return n;
            }
            if (m_text[p] == '>') {
                bOpenStartTag = !bEndTag;
                return p + 1;
            }
            if (m_text[p] == '/' && p + 1 < n && m_text[p + 1] == '>') {
                return p + 2;
            }
            const std::size_t nStart = p;
            p = SkipName(p);
            if (p == nStart) {
                return n;
            }
            m_nTotal += nEarlier * (kCallCost + (p - nStart));
            ++nEarlier;
            p = SkipWhitespace(p);
            if (p >= n || m_text[p] != '=') {
                return n;
            }
            p = SkipWhitespace(p + 1);
            if (p >= n || (m_text[p] != '"' && m_text[p] != '\'')) {
                return n;
            }
            const std::size_t nValue = p + 1;
            p = m_text.find(m_text[p], nValue);
            if (p == std::string_view::npos) {
                return n;
            }
            if (!bEndTag) {
                PriceReferences(nValue, p);
            }
            ++p;
        }
    }

    // Walks the value [nBegin, nEnd) as tinyxml2's decoder does, one '&' at a
    // time. A reference "&#…;" or "&#x…;" decodes when the bytes between the
    // ';' found and the nearest '#' (or 'x') before it are all digits, and the
    // decoder then goes on after that ';', possibly past further '&'.
    void PriceReferences(std::size_t nBegin, std::size_t nEnd) {
        const std::string_view value = m_text.substr(0, nEnd);
        std::size_t nSemicolon = std::string_view::npos;  // the first ';' at or after the last search start
        std::size_t p = value.find('&', nBegin);
        while (p < nEnd) {
            std::size_t nNext = p + 1;
            if (p + 2 < nEnd && value[p + 1] == '#') {
                const bool bHex = value[p + 2] == 'x';
                const std::size_t nFrom = p + (bHex ? 3 : 2);
                m_nTotal += kCallCost;
                if (nFrom < nEnd) {
                    if (nSemicolon == std::string_view::npos || nSemicolon < nFrom) {
                        nSemicolon = std::min(value.find(';', nFrom), nEnd);
                    }
                    m_nTotal += nSemicolon - p;
                    if (nSemicolon < nEnd && Decodes(nSemicolon, bHex)) {
                        nNext = nSemicolon + 1;
                    }
                }
            }
            p = value.find('&', nNext);
        }
    }

    // Whether the digits before the ';' at nSemicolon reach back to a '#'
    // (decimal) or an 'x' (hexadecimal). Each ';' is walked back from at most
    // once per form, so the walks stay linear.
    bool Decodes(std::size_t nSemicolon, bool bHex) {
        Walk& walk = bHex ? m_hexWalk : m_decimalWalk;
        if (walk.nSemicolon != nSemicolon) {
            std::size_t q = nSemicolon;
            while (q > 0 && IsDigit(m_text[q - 1], bHex)) {
                --q;
            }
            walk.nSemicolon = nSemicolon;
            walk.bDecodes = q > 0 && m_text[q - 1] == (bHex ? 'x' : '#');
        }
        return walk.bDecodes;
    }

    static bool IsDigit(char c, bool bHex) {
        return (c >= '0' && c <= '9') || (bHex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    }

    // tinyxml2's name bytes: letters, '_', ':' and every byte from 0x80 may
    // start a name; digits, '.' and '-' may follow.
    std::size_t SkipName(std::size_t p) const {
        const std::size_t nStart = p;
        while (p < m_text.size()) {
            const auto c = static_cast<unsigned char>(m_text[p]);
            const bool bStart = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            const bool bFollow = (c >= '0' && c <= '9') || c == '.' || c == '-';
            if (!bStart && !(bFollow && p > nStart)) {
                break;
            }
            ++p;
        }
        return p;
    }

    std::size_t SkipWhitespace(std::size_t p) const {
        while (p < m_text.size() && IsWhitespaceByte(m_text[p])) {
            ++p;
        }
        return p;
    }

    bool IsWhitespace(std::size_t nBegin, std::size_t nEnd) const {
        return std::all_of(m_text.begin() + nBegin, m_text.begin() + nEnd, IsWhitespaceByte);
    }

    static bool StartsWith(std::string_view text, std::string_view prefix) {
        return text.substr(0, prefix.size()) == prefix;
    }

    struct Walk {
        std::size_t nSemicolon = std::string_view::npos;
        bool bDecodes = false;
    };

    std::string_view m_text;
    std::uint64_t m_nTotal = 0;
    Walk m_decimalWalk;
    Walk m_hexWalk;
};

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
    while (p < text.size() && IsWhitespaceByte(text[p])) {
        ++p;
    }
    if (text.substr(p, 3) == "\xEF\xBB\xBF") {
        p += 3;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(p), text.end(), IsWhitespaceByte);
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

template <class T>
void GrowFor(std::vector<T>& list, std::size_t nMore) {
    const std::size_t nNeeded = list.size() + nMore;
    if (nNeeded > list.capacity()) {
        list.reserve(std::max(nNeeded, 2 * list.capacity()));
    }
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
    GrowFor(m_vrAttribute, staged.m_vrAttribute.size());
    GrowFor(m_vrChildElement, staged.m_vrChildElement.size());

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
