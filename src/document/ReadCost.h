// The price of the work tinyxml2 9 does beyond a constant per byte when it
// reads a text and the import reads its values; the reader refuses a text
// whose price is beyond its budget before tinyxml2 sees it.
#ifndef KQ_DOCUMENT_READCOST_H
#define KQ_DOCUMENT_READCOST_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// tinyxml2's whitespace (ASCII only).
inline bool IsTinyxml2Whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The work tinyxml2 9 does beyond a constant per byte, in units of one byte
// handled by the C library's string routines (about 15 ps):
// - each attribute name is compared (strncmp) with every earlier attribute
//   name of its start or end tag, which costs about k²/2 comparisons for k
//   attributes; each comparison is priced as a call plus the new name's
//   length, which bounds the bytes compared. A tag with more than
//   kWideAttributes attributes is read in groups of that many instead (see
//   XmlReader.cpp), so that only the names of one group are compared;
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

    // A tag with more attributes than this is wide: tinyxml2 is handed the
    // text with the tag's attributes blanked out, and they are read aside in
    // groups of at most this many.
    static constexpr std::size_t kWideAttributes = 32;

    // One attribute of a wide tag: its name [nName, nNameEnd) and the end of
    // its closing quote.
    struct Attribute {
        std::size_t nName;
        std::size_t nNameEnd;
        std::size_t nEnd;
    };
    // A wide tag: the element it becomes, counted in document order from 0
    // (kNotElement for an end tag closed by '>'), and its attributes.
    static constexpr std::size_t kNotElement = static_cast<std::size_t>(-1);
    struct WideTag {
        std::size_t nElement;
        std::vector<Attribute> attributes;
    };

    explicit ReadCost(std::string_view text) : m_text(text) {}

    // The price of the whole text; call once.
    std::uint64_t Total() {
        std::size_t p = 0;
        int nDepth = 0;            // open elements; an end tag at the top ends tinyxml2's parse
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
            TagKind eKind = TagKind::kOther;
            p = Node(nTag, eKind);
            bFirstChild = eKind == TagKind::kStart;
            if (eKind == TagKind::kStart) {
                ++nDepth;
            } else if (eKind == TagKind::kEnd && nDepth-- == 0) {
                break;
            }
        }
        return m_nComparisonTotal + m_references.nTotal;
    }

    // What Total found, for tests that hold it against tinyxml2's own calls:
    // the attribute name comparisons tinyxml2 makes on the text as it is
    // (wide tags not set apart), searches for ';', and the bytes those
    // searches pass before the ';' or the end of the value.
    std::uint64_t Comparisons() const { return m_nComparisons; }
    std::uint64_t Searches() const { return m_references.nSearches; }
    std::uint64_t SearchedBytes() const { return m_references.nSearchedBytes; }

    // The wide tags up to where tinyxml2's parse ends, in text order.
    const std::vector<WideTag>& WideTags() const { return m_wideTags; }
    // Whether a wide tag is malformed: tinyxml2 would refuse the text after
    // comparing its names, so it is refused without that work.
    bool MalformedWideTag() const { return m_bMalformedWideTag; }

private:
    // A start tag closed by '>', an end tag, or anything else.
    enum class TagKind { kStart, kEnd, kOther };

    // One node starting at '<'; returns where the next one starts (the end of
    // the text when it is unterminated: tinyxml2 then refuses the text).
    std::size_t Node(std::size_t p, TagKind& eKind) {
        const std::string_view rest = m_text.substr(p);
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
        return Tag(p + 1, eKind);
    }

    std::size_t Past(std::size_t p, std::string_view end) const {
        const std::size_t nEnd = m_text.find(end, p);
        return nEnd == std::string_view::npos ? m_text.size() : nEnd + end.size();
    }

    // A start or end tag after its '<': optional whitespace and '/', a name,
    // then attributes until '>' or "/>". tinyxml2 reads attributes in end tags
    // too, and checks them for duplicates.
    std::size_t Tag(std::size_t p, TagKind& eKind) {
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
        // An end tag that closes with "/>" is an empty element to tinyxml2,
        // and the import reads its values; with '>' they are never read.
        const References before = m_references;
        m_attributes.clear();
        for (;;) {
            p = SkipWhitespace(p);
            if (p >= n) {
                return Malformed();
            }
            if (m_text[p] == '>') {
                eKind = bEndTag ? TagKind::kEnd : TagKind::kStart;
                if (bEndTag) {
                    m_references = before;
                }
                KeepIfWide(bEndTag ? kNotElement : m_nElements);
                m_nElements += bEndTag ? 0 : 1;
                return p + 1;
            }
            if (m_text[p] == '/' && p + 1 < n && m_text[p + 1] == '>') {
                KeepIfWide(m_nElements++);
                return p + 2;
            }
            const std::size_t nStart = p;
            p = SkipName(p);
            if (p == nStart) {
                return Malformed();
            }
            const std::size_t nEarlier = m_attributes.size();
            const std::size_t nEarlierInGroup = nEarlier % kWideAttributes;
            m_nComparisonTotal += nEarlierInGroup * (kCallCost + (p - nStart));
            m_nComparisons += nEarlier;
            const std::size_t nNameEnd = p;
            p = SkipWhitespace(p);
            if (p >= n || m_text[p] != '=') {
                return Malformed();
            }
            p = SkipWhitespace(p + 1);
            if (p >= n || (m_text[p] != '"' && m_text[p] != '\'')) {
                return Malformed();
            }
            const std::size_t nValue = p + 1;
            p = m_text.find(m_text[p], nValue);
            if (p == std::string_view::npos) {
                return Malformed();
            }
            PriceReferences(nValue, p);
            ++p;
            m_attributes.push_back({nStart, nNameEnd, p});
        }
    }

    // The end of a tag that tinyxml2 refuses.
    std::size_t Malformed() {
        m_bMalformedWideTag = m_bMalformedWideTag || m_attributes.size() >= kWideAttributes;
        return m_text.size();
    }

    void KeepIfWide(std::size_t nElement) {
        if (m_attributes.size() > kWideAttributes) {
            m_wideTags.push_back({nElement, std::move(m_attributes)});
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
                m_references.nTotal += kCallCost;
                if (nFrom < nEnd) {
                    if (nSemicolon == std::string_view::npos || nSemicolon < nFrom) {
                        nSemicolon = std::min(value.find(';', nFrom), nEnd);
                    }
                    m_references.nTotal += nSemicolon - p;
                    ++m_references.nSearches;
                    m_references.nSearchedBytes += nSemicolon - nFrom;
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
        while (p < m_text.size() && IsTinyxml2Whitespace(m_text[p])) {
            ++p;
        }
        return p;
    }

    bool IsWhitespace(std::size_t nBegin, std::size_t nEnd) const {
        return std::all_of(m_text.begin() + nBegin, m_text.begin() + nEnd, IsTinyxml2Whitespace);
    }

    static bool StartsWith(std::string_view text, std::string_view prefix) {
        return text.substr(0, prefix.size()) == prefix;
    }

    struct Walk {
        std::size_t nSemicolon = std::string_view::npos;
        bool bDecodes = false;
    };

    std::string_view m_text;
    struct References {
        std::uint64_t nTotal = 0;
        std::uint64_t nSearches = 0;
        std::uint64_t nSearchedBytes = 0;
    };

    std::vector<Attribute> m_attributes;  // of the tag being read
    std::vector<WideTag> m_wideTags;
    std::size_t m_nElements = 0;
    bool m_bMalformedWideTag = false;
    std::uint64_t m_nComparisonTotal = 0;
    std::uint64_t m_nComparisons = 0;
    References m_references;
    Walk m_decimalWalk;
    Walk m_hexWalk;
};

#endif
