// Reading XML text: one pass, left to right, straight into a staged element
// that is merged into the target only once the whole text has been read.
//
// The reader accepts and refuses exactly what tinyxml2 9 accepts and refuses
// (entity processing on, whitespace preserved) and takes from the text what
// the import of tinyxml2's document took, quirks included, so that a file
// reads the same whichever way it was read before. The grammar it follows,
// node by node:
//  - whitespace is skipped before every node; text that is not only
//    whitespace runs to the next '<' and keeps its leading whitespace;
//  - "<?" to "?>" is a declaration, allowed only at the top and only before
//    every other node; "<!--" to "-->" a comment; "<![CDATA[" to "]]>" a
//    CDATA section; any other "<!" runs to the next '>';
//  - any other '<' is a tag: optional whitespace, an optional '/' (an end
//    tag), a name, attributes (name, optional whitespace, '=', optional
//    whitespace, a quoted value; no whitespace needed between them) and '>'
//    or "/>". An end tag closed by "/>" is an empty element like any other;
//  - an end tag at the top ends the reading there, successfully;
//  - an element with content may be nested at most kMaxReadDepth deep.
// The one deliberate difference: a document type declaration in front of the
// first element that has the XML grammar's shape ends where that grammar
// ends it, not at a first '>' inside one of its quoted literals or
// elsewhere in its internal subset (see ReadMarkup and zrDocTypeRule).
//
// Nothing here recurses, and every search runs forward from where the last
// one stopped (zrDocTypeRule remembers what its own searches found), so
// reading costs time linear in the text whatever it holds.
#include "xml/XmlReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/InlineList.h"
#include "xml/ByteScan.h"
#include "xml/DocTypeRule.h"
#include "xml/TextEncoding.h"
#include "xml/XmlChars.h"

using KQ::XmlError;

namespace {

// The bytes of one decoded value: in the decoder's own room while they fit,
// as the values of a small document all do, and beyond it in room from the
// heap that grows geometrically and is kept for the rest of the read.
class DecodedBytes {
public:
    DecodedBytes() noexcept : m_pBytes(m_Inside) {}
    DecodedBytes(const DecodedBytes&) = delete;
    DecodedBytes& operator=(const DecodedBytes&) = delete;
    ~DecodedBytes() = default;

    void clear() noexcept { m_nSize = 0; }
    std::size_t size() const noexcept { return m_nSize; }
    void push_back(char c) {
        if (m_nSize == Room()) {
            Grow(m_nSize + 1);
        }
        m_pBytes[m_nSize++] = c;
    }
    void append(const char* p, std::size_t nBytes) {
        if (nBytes > Room() - m_nSize) {
            Grow(m_nSize + nBytes);
        }
        std::memcpy(m_pBytes + m_nSize, p, nBytes);
        m_nSize += nBytes;
    }
    void append(const char* pFrom, const char* pTo) { append(pFrom, static_cast<std::size_t>(pTo - pFrom)); }
    std::string_view View() const noexcept { return std::string_view(m_pBytes, m_nSize); }

private:
    static constexpr std::size_t kInside = 256;
    std::size_t Room() const noexcept { return m_pOutside != nullptr ? m_nOutsideRoom : kInside; }
    void Grow(std::size_t nBytes) {
        const std::size_t nRoom = std::max(nBytes, 2 * Room());
        std::unique_ptr<char[]> pOutside(new char[nRoom]);
        std::memcpy(pOutside.get(), m_pBytes, m_nSize);
        m_pOutside = std::move(pOutside);
        m_nOutsideRoom = nRoom;
        m_pBytes = m_pOutside.get();
    }

    char* m_pBytes;
    std::size_t m_nSize = 0;
    std::unique_ptr<char[]> m_pOutside;
    std::size_t m_nOutsideRoom = 0;
    char m_Inside[kInside];
};

// Decodes values as tinyxml2 does when their text is first asked for.
class ValueDecoder {
public:
    // The text of [begin, end): line ends CR LF, LF CR and a lone CR or LF
    // each become one LF; with bEntities also the five entities and the
    // character references. The value ends at the first zero byte that a
    // reference produced, as tinyxml2 hands it out as a C string. The result
    // is [begin, end) itself when nothing changes, and otherwise lasts until
    // the next call. pWork is the first byte that changes anything (as
    // FindDecodeWork finds it), end if there is none. The bytes up to
    // pReadable, the end of the text that [begin, end) is a part of, may be
    // looked at.
    //
    // Only a CR (alone, or in CR LF or LF CR) or an '&' changes anything, so
    // the bytes between them are copied in runs. An LF right in front of a
    // CR went with its run, and the CR is then dropped: nothing before that
    // LF can have taken it, so it starts an LF CR of its own.
    std::string_view Decode(const char* begin, const char* end, const char* pWork, const char* pReadable,
                            bool bEntities) {
        const char* p = pWork;
        if (p == end) {
            return std::string_view(begin, static_cast<std::size_t>(end - begin));
        }
        DecodedBytes& strOut = m_Decoded;
        strOut.clear();
        m_pSemicolonFrom = m_pSemicolon = nullptr;
        m_pDigitsFor = nullptr;
        const char* pRun = begin;
        while (p < end) {
            strOut.append(pRun, p);
            if (*p == '\r') {
                if (p > pRun && p[-1] == '\n') {
                    ++p;
                } else {
                    strOut.push_back('\n');
                    p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                }
            } else if (bEntities) {
                p = DecodeAmpersand(p, begin, end, strOut);
            } else {
                strOut.push_back('&');
                ++p;
            }
            pRun = p;
            p = FindDecodeWork(p, end, pReadable, bEntities);
        }
        strOut.append(pRun, end);
        const std::string_view decoded = strOut.View();
        return decoded.substr(0, decoded.find('\0'));
    }

private:
    // p is at an '&'; returns where decoding goes on.
    const char* DecodeAmpersand(const char* p, const char* begin, const char* end, DecodedBytes& strOut) {
        if (p + 1 < end && p[1] == '#') {
            if (p + 2 >= end) {
                // "&#" at the very end: the '&' is dropped, the '#' kept.
                return p + 1;
            }
            const char* pNext = CharacterReference(p, end, strOut);
            if (pNext == nullptr) {
                strOut.push_back('&');
                return p + 1;
            }
            return pNext;
        }
        struct Entity {
            const char* pattern;
            std::size_t nLength;
            char value;
        };
        static constexpr Entity kEntities[] = {
            {"quot", 4, '"'}, {"amp", 3, '&'}, {"apos", 4, '\''}, {"lt", 2, '<'}, {"gt", 2, '>'}};
        for (const Entity& entity : kEntities) {
            if (static_cast<std::size_t>(end - p) > entity.nLength + 1 &&
                std::memcmp(p + 1, entity.pattern, entity.nLength) == 0 && p[entity.nLength + 1] == ';') {
                strOut.push_back(entity.value);
                return p + entity.nLength + 2;
            }
        }
        // tinyxml2 decodes in place and, for an '&' that starts nothing,
        // moves its write pointer on without writing: the byte left there
        // is the one the undecoded text had at that offset of the value.
        strOut.push_back(begin[strOut.size()]);
        return p + 1;
    }

    // The reference at p ("&#" and at least one more byte): on success its
    // UTF-8 bytes are appended and the byte after its ';' returned;
    // null when tinyxml2 would not take it as a reference.
    //
    // tinyxml2 looks for the first ';' after "&#" anywhere in the rest of
    // the value, then walks back from it over digits to the nearest '#' (or,
    // for "&#x", hexadecimal digits to the nearest 'x'), so anything between
    // the "&#" and that '#' is swallowed, and digits beyond the range of its
    // 32-bit arithmetic wrap. The ';' and the walk back are found once for
    // all the ampersands in front of one ';', which keeps a value full of
    // unterminated "&#" linear.
    const char* CharacterReference(const char* p, const char* end, DecodedBytes& strOut) {
        const bool bHex = p[2] == 'x';
        const char* pFrom = p + (bHex ? 3 : 2);
        if (pFrom >= end) {
            return nullptr;
        }
        const char* pSemicolon = NextSemicolon(pFrom, end);
        if (pSemicolon == nullptr) {
            return nullptr;
        }
        WalkBack(pSemicolon);
        const Digits& digits = bHex ? m_Hex : m_Decimal;
        if (!digits.bTaken) {
            return nullptr;
        }
        AppendUtf8(digits.nCode, strOut);
        return pSemicolon + 1;
    }

    const char* NextSemicolon(const char* pFrom, const char* end) {
        if (m_pSemicolonFrom == nullptr || pFrom < m_pSemicolonFrom ||
            (m_pSemicolon != nullptr && pFrom > m_pSemicolon)) {
            m_pSemicolonFrom = pFrom;
            m_pSemicolon = static_cast<const char*>(std::memchr(pFrom, ';', static_cast<std::size_t>(end - pFrom)));
        }
        return m_pSemicolon;
    }

    struct Digits {
        bool bTaken = false;
        unsigned long long nCode = 0;
    };

    // Both readings of the digits in front of pSemicolon, as tinyxml2
    // computes them: a 32-bit digit weight (1, 10, 100 ...) that wraps, times
    // the digit in 32 bits, summed in 64 bits.
    void WalkBack(const char* pSemicolon) {
        if (m_pDigitsFor == pSemicolon) {
            return;
        }
        m_pDigitsFor = pSemicolon;
        m_Decimal = Digits();
        m_Hex = Digits();
        std::uint32_t nPlace = 1;
        const char* q = pSemicolon - 1;
        for (; *q >= '0' && *q <= '9'; --q) {
            m_Decimal.nCode += static_cast<std::uint32_t>(nPlace * static_cast<std::uint32_t>(*q - '0'));
            nPlace *= 10;
        }
        m_Decimal.bTaken = *q == '#';
        nPlace = 1;
        for (q = pSemicolon - 1;; --q) {
            std::uint32_t nDigit;
            if (*q >= '0' && *q <= '9') {
                nDigit = static_cast<std::uint32_t>(*q - '0');
            } else if (*q >= 'a' && *q <= 'f') {
                nDigit = static_cast<std::uint32_t>(*q - 'a' + 10);
            } else if (*q >= 'A' && *q <= 'F') {
                nDigit = static_cast<std::uint32_t>(*q - 'A' + 10);
            } else {
                break;
            }
            m_Hex.nCode += static_cast<std::uint32_t>(nPlace * nDigit);
            nPlace *= 16;
        }
        m_Hex.bTaken = *q == 'x';
    }

    // tinyxml2's encoding: up to four bytes for any code below 0x200000,
    // surrogates included; nothing at all for a larger one.
    static void AppendUtf8(unsigned long long nCode, DecodedBytes& strOut) {
        if (nCode < 0x80) {
            strOut.push_back(static_cast<char>(nCode));
            return;
        }
        int nLength;
        unsigned char first;
        if (nCode < 0x800) {
            nLength = 2;
            first = 0xC0;
        } else if (nCode < 0x10000) {
            nLength = 3;
            first = 0xE0;
        } else if (nCode < 0x200000) {
            nLength = 4;
            first = 0xF0;
        } else {
            return;
        }
        char bytes[4];
        for (int i = nLength - 1; i > 0; --i) {
            bytes[i] = static_cast<char>(0x80 | (nCode & 0x3F));
            nCode >>= 6;
        }
        bytes[0] = static_cast<char>(first | nCode);
        strOut.append(bytes, static_cast<std::size_t>(nLength));
    }

    DecodedBytes m_Decoded;
    const char* m_pSemicolonFrom = nullptr;
    const char* m_pSemicolon = nullptr;
    const char* m_pDigitsFor = nullptr;
    Digits m_Decimal;
    Digits m_Hex;
};

class Reader {
public:
    // nPlaceBase is the read's record of places (zrReadPlaces); encoding is the
    // original's encoding when text is its conversion to UTF-8.
    Reader(std::string_view text, zrTextEncoding encoding, std::uint64_t nPlaceBase, zrReadLines* pLines,
           zrXmlElement& target, zrReadFault& fault)
        : m_pBegin(text.data()),
          m_pEnd(text.data() + text.size()),
          m_Fault(fault),
          m_nPlaceBase(nPlaceBase),
          m_Original(text, encoding),
          m_bConverted(encoding != zrTextEncoding::Utf8),
          m_LineMarker(text, pLines),
          m_pNameBound(NameBound(m_pBegin, m_pEnd)) {
        m_Staged.StageFor(target);
    }

    // 1 with the staged element ready (HasTop tells whether there was a top
    // element to merge), 0 with the fault recorded.
    int Read() {
        const char* p = m_pBegin;
        do {
            p = ReadNode(p);
        } while (p != nullptr);
        if (m_Fault.code != XmlError::None) {
            return 0;
        }
        m_LineMarker.MarkAll();
        return 1;
    }

    bool HasTop() const { return m_Phase == Phase::kTopElement; }
    bool TopHasValue() const { return m_bTopValue; }
    zrXmlElement& Staged() { return m_Staged; }

private:
    // How far the reading of the top level has come. The phases follow one
    // another in this order, except that kNodes and kText alternate.
    enum class Phase {
        kStart,         // nothing read but whitespace
        kMarked,        // a byte-order mark, and nothing else
        kDeclarations,  // declarations ("<?...?>"), and nothing else
        kNodes,         // other nodes, but no element
        kText,          // as kNodes, the last node being text that a declaration cut out would continue
        kTopElement,    // the top element
    };

    // An element whose end tag has not been read yet. Its fields have no
    // initial values, so that the stack of them costs a read nothing until
    // it is used.
    struct Open {
        zrXmlElement* pElement;  // null for an element that is not imported
        const char* pName;
        std::size_t nName;
        const char* pStart;
        bool bFirstNodeSeen;
        std::string_view Name() const { return std::string_view(pName, nName); }
    };

    // A name and a value of the tag being read, as spans of the text, with
    // the value's first byte to decode (pValueEnd for none).
    struct AttributeSpan {
        std::string_view name;
        const char* pValue;
        const char* pValueEnd;
        const char* pWork;
    };

    // The steps over whitespace and prefixes, bounded by the text's end.
    const char* SkipSpace(const char* p) const { return SkipSpaceRun(p, m_pEnd); }
    bool StartsWith(const char* p, std::string_view prefix) const { return ::StartsWith(p, m_pEnd, prefix); }

    // The first byte at or after p where marker starts, or null.
    const char* Find(const char* p, std::string_view marker) const {
        const std::string_view rest(p, static_cast<std::size_t>(m_pEnd - p));
        const std::size_t n = rest.find(marker);
        return n == std::string_view::npos ? nullptr : p + n;
    }

    const char* Find(const char* p, char c) const {
        return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(m_pEnd - p)));
    }

    // The refusals are marked cold, as are the three below, so that the
    // compiler lays the reading path out without them and predicts every
    // branch to them not taken.
    [[gnu::cold, gnu::noinline]] std::nullptr_t Refuse(XmlError code, const char* p) {
        m_Fault.code = code;
        m_Fault.nOffset = static_cast<std::size_t>(p - m_pBegin);
        return nullptr;
    }

    // The element new content belongs to, or null at the top.
    Open* Current() { return m_nDepth == 0 ? nullptr : &m_Open[m_nDepth - 1]; }

    // A node other than a declaration was read at the current level; true
    // when it is the first node of an imported element, whose value it may
    // then give.
    bool NoteNode() {
        Open* pOpen = Current();
        if (pOpen == nullptr) {
            if (m_Phase < Phase::kNodes) {
                m_Phase = Phase::kNodes;
            }
            return false;
        }
        const bool bFirst = !pOpen->bFirstNodeSeen && pOpen->pElement != nullptr;
        pOpen->bFirstNodeSeen = true;
        return bFirst;
    }

    void TakeValue(const char* begin, const char* end, const char* pWork, bool bEntities) {
        zrXmlElement* pElement = Current()->pElement;
        pElement->SetReadValue(m_Decoder.Decode(begin, end, pWork, m_pEnd, bEntities));
        if (pElement == &m_Staged) {
            m_bTopValue = true;
        }
    }

    // Reads the node at or after p (whitespace first); returns where the
    // next one starts, or null when reading ended, well or not.
    const char* ReadNode(const char* pNode) {
        const char* p = SkipSpace(pNode);
        const bool bTextBefore = m_Phase == Phase::kText;
        if (bTextBefore) {
            m_Phase = Phase::kNodes;
        }
        if (p == m_pEnd) {
            if (m_nDepth > 0) {
                return RefuseUnclosed();
            }
            // Whitespace and a byte-order mark alone are an empty text.
            return m_Phase > Phase::kMarked ? nullptr : Refuse(XmlError::EmptyText, p);
        }
        // One mark is skipped in front of everything else.
        if (m_Phase == Phase::kStart && StartsWith(p, "\xEF\xBB\xBF")) {
            m_Phase = Phase::kMarked;
            return p + 3;
        }
        if (*p != '<') {
            return ReadText(pNode, p);
        }
        const char cMarkup = p + 1 < m_pEnd ? p[1] : '\0';
        if (cMarkup == '!') {
            const char c = p + 2 < m_pEnd ? p[2] : '\0';
            if (c == '-' && StartsWith(p, "<!--")) {
                return ReadComment(p);
            }
            if (c == '[' && StartsWith(p, "<![CDATA[")) {
                return ReadCData(p);
            }
            return ReadMarkup(p, bTextBefore);
        }
        if (cMarkup == '?') {
            const char* pClose = Find(p + 2, "?>");
            if (pClose == nullptr) {
                return Refuse(XmlError::UnterminatedDeclaration, p);
            }
            if (m_nDepth > 0 || m_Phase > Phase::kDeclarations) {
                return Refuse(XmlError::MisplacedDeclaration, p);
            }
            m_Phase = Phase::kDeclarations;
            return pClose + 2;
        }
        return ReadTag(p);
    }

    const char* ReadComment(const char* p) {
        const char* pClose = Find(p + 4, "-->");
        if (pClose == nullptr) {
            return Refuse(XmlError::UnterminatedComment, p);
        }
        NoteNode();
        return pClose + 3;
    }

    const char* ReadCData(const char* p) {
        const char* pClose = Find(p + 9, "]]>");
        if (pClose == nullptr) {
            return Refuse(XmlError::UnterminatedCData, p);
        }
        if (NoteNode()) {
            TakeValue(p + 9, pClose, FindDecodeWork(p + 9, pClose, m_pEnd, false), false);
        }
        return pClose + 3;
    }

    // Text up to the next '<'; pNode is where the node's whitespace began,
    // which the text keeps.
    const char* ReadText(const char* pNode, const char* p) {
        const char* pWork = FindEndOrDecodeWork(p, m_pEnd, '<');
        const char* pLess = pWork;
        if (pWork == m_pEnd) {
            pLess = nullptr;
        } else if (*pWork != '<') {
            pLess = Find(pWork + 1, '<');
        }
        if (pLess == nullptr || pLess + 1 == m_pEnd) {
            if (m_nDepth > 0) {
                return RefuseUnclosed();
            }
            return Refuse(XmlError::UnterminatedText, p);
        }
        if (NoteNode()) {
            // Of the whitespace in front, only a CR changes anything.
            const char* pSpaceWork = pNode == p ? p : FindDecodeWork(pNode, p, m_pEnd, false);
            TakeValue(pNode, pLess, pSpaceWork != p ? pSpaceWork : pWork, true);
        }
        if (m_nDepth == 0 && m_Phase != Phase::kTopElement) {
            m_Phase = Phase::kText;
        }
        return pLess;
    }

    [[gnu::cold, gnu::noinline]] const char* RefuseUnclosed() {
        const Open& open = m_Open[m_nDepth - 1];
        m_Fault.nStartOffset = static_cast<std::size_t>(open.pStart - m_pBegin);
        m_Fault.expected = open.Name();
        return Refuse(XmlError::UnclosedElement, m_pEnd);
    }

    // "<!" markup that is neither a comment nor CDATA: a node that runs to
    // the next '>' and that nothing is taken from. A document type
    // declaration in front of the first element that has the XML grammar's
    // shape runs to its end by that grammar instead (zrDocTypeRule), and
    // where that is not its first '>', the text reads as if the declaration
    // were cut out: it is no node at all, and text in front of it goes on
    // behind it.
    const char* ReadMarkup(const char* p, bool bTextBefore) {
        const char* pClose = Find(p + 2, '>');
        if (m_nDepth == 0 && m_Phase != Phase::kTopElement && pClose != nullptr && StartsWith(p, "<!DOCTYPE")) {
            const char* pEnd = m_DocTypes.End(p);
            if (pEnd != nullptr && pEnd != pClose) {
                if (bTextBefore) {
                    const char* pLess = Find(pEnd + 1, '<');
                    if (pLess == nullptr || pLess + 1 == m_pEnd) {
                        return Refuse(XmlError::UnterminatedText, pEnd + 1);
                    }
                    m_Phase = Phase::kText;
                }
                return pEnd + 1;
            }
        }
        if (pClose == nullptr) {
            return Refuse(XmlError::UnterminatedDocType, p);
        }
        NoteNode();
        return pClose + 1;
    }

    // Before m_pNameBound a byte that ends a name is sure to follow, so
    // most names are read without a bounds check per byte.
    const char* ReadName(const char* p) const {
        if (p < m_pNameBound) {
            while (Is(*p, kNameChar)) {
                ++p;
            }
            return p;
        }
        while (p < m_pEnd && Is(*p, kNameChar)) {
            ++p;
        }
        return p;
    }

    // One past the text's last byte that is not a name character; m_pBegin
    // when there is none. A text ends in a '>' or a line end, so this is
    // found in a step or two; a text made of name characters only is walked
    // once.
    static const char* NameBound(const char* pBegin, const char* pEnd) {
        while (pEnd != pBegin && Is(pEnd[-1], kNameChar)) {
            --pEnd;
        }
        return pEnd;
    }

    // A start tag, an end tag or an empty-element tag at p.
    const char* ReadTag(const char* pStart) {
        const char* p = SkipSpace(pStart + 1);
        const bool bEndTag = p < m_pEnd && *p == '/';
        if (bEndTag) {
            ++p;
        }
        if (p == m_pEnd || !Is(*p, kNameStart)) {
            Refuse(XmlError::BadName, p);
            return FaultInTag(pStart);
        }
        const char* pNameEnd = ReadName(p + 1);
        const std::string_view name(p, static_cast<std::size_t>(pNameEnd - p));
        bool bEmpty = false;
        if (pNameEnd < m_pEnd && *pNameEnd == '>') {
            // Most tags without attributes, end tags above all.
            m_Attributes.clear();
            p = pNameEnd + 1;
        } else {
            p = ReadAttributes(pNameEnd, bEmpty);
            if (p == nullptr) {
                return FaultInTag(pStart);
            }
        }
        if (bEndTag && !bEmpty) {
            return CloseElement(pStart, name, p);
        }
        return OpenElement(pStart, name, p, bEmpty);
    }

    // A fault found inside the tag whose '<' is at pStart also says where
    // the tag starts, which may be lines before the fault.
    [[gnu::cold, gnu::noinline]] std::nullptr_t FaultInTag(const char* pStart) {
        m_Fault.nStartOffset = static_cast<std::size_t>(pStart - m_pBegin);
        return nullptr;
    }

    // Attributes up to '>' or "/>" into m_Attributes; returns the byte
    // after the tag, or null with the fault recorded.
    const char* ReadAttributes(const char* p, bool& bEmpty) {
        m_Attributes.clear();
        for (;;) {
            p = SkipSpace(p);
            if (p == m_pEnd) {
                return RefuseAttributes(XmlError::MalformedTag, p);
            }
            if (Is(*p, kNameStart)) {
                const char* pNameEnd = ReadName(p + 1);
                const std::string_view name(p, static_cast<std::size_t>(pNameEnd - p));
                p = SkipSpace(pNameEnd);
                if (p == m_pEnd || *p != '=') {
                    return RefuseAttributes(XmlError::MalformedAttribute, p);
                }
                p = SkipSpace(p + 1);
                if (p == m_pEnd || (*p != '"' && *p != '\'')) {
                    return RefuseAttributes(XmlError::MalformedAttribute, p);
                }
                const char* pWork = FindEndOrDecodeWork(p + 1, m_pEnd, *p);
                const char* pClose = pWork;
                if (pWork == m_pEnd) {
                    pClose = nullptr;
                } else if (*pWork != *p) {
                    pClose = Find(pWork + 1, *p);
                }
                if (pClose == nullptr) {
                    return RefuseAttributes(XmlError::MalformedAttribute, p);
                }
                m_Attributes.push_back({name, p + 1, pClose, pWork});
                p = pClose + 1;
            } else if (*p == '>') {
                bEmpty = false;
                break;
            } else if (*p == '/' && p + 1 < m_pEnd && p[1] == '>') {
                bEmpty = true;
                ++p;
                break;
            } else {
                return RefuseAttributes(XmlError::MalformedTag, p);
            }
        }
        if (const char* pRepeated = RepeatedName()) {
            return Refuse(XmlError::RepeatedAttribute, pRepeated);
        }
        return p + 1;
    }

    // tinyxml2 refuses a repeated name as soon as it reads one, so a name
    // repeated in front of a malformed attribute is the fault found first.
    [[gnu::cold, gnu::noinline]] std::nullptr_t RefuseAttributes(XmlError code, const char* p) {
        if (const char* pRepeated = RepeatedName()) {
            return Refuse(XmlError::RepeatedAttribute, pRepeated);
        }
        return Refuse(code, p);
    }

    // The first attribute of the tag whose name an earlier one already has,
    // or null; most tags have one attribute or none.
    const char* RepeatedName() {
        const std::size_t n = m_Attributes.size();
        if (n < 2) {
            return nullptr;
        }
        if (n > kPairwise) {
            return HashedRepeatedName();
        }
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (SameAttributeName(m_Attributes[i].name, m_Attributes[j].name)) {
                    return m_Attributes[i].name.data();
                }
            }
        }
        return nullptr;
    }

    // Up to this many attributes are compared pairwise. Names differ mostly
    // in their length or first byte, which is told before a call compares
    // the rest.
    static constexpr std::size_t kPairwise = 8;
    static bool SameAttributeName(std::string_view a, std::string_view b) {
        return a.size() == b.size() && a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    // The same for more attributes than kPairwise: they go into a hash
    // table whose probes are counted, and names that collide too often (as a
    // text made for it can make them) are sorted instead, so that no set of
    // names makes this quadratic.
    const char* HashedRepeatedName() {
        const std::size_t n = m_Attributes.size();
        std::size_t nSlots = 16;
        while (nSlots < 2 * n) {
            nSlots *= 2;
        }
        constexpr std::size_t kFree = ~std::size_t(0);
        m_Slots.assign(nSlots, kFree);
        std::size_t nProbes = 4 * n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view name = m_Attributes[i].name;
            for (std::size_t h = ReadNameHash(name) & (nSlots - 1);; h = (h + 1) & (nSlots - 1)) {
                if (m_Slots[h] == kFree) {
                    m_Slots[h] = i;
                    break;
                }
                if (m_Attributes[m_Slots[h]].name == name) {
                    return name.data();
                }
                if (--nProbes == 0) {
                    return SortedRepeatedName();
                }
            }
        }
        return nullptr;
    }

    const char* SortedRepeatedName() {
        const std::size_t n = m_Attributes.size();
        m_Slots.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            m_Slots[i] = i;
        }
        std::sort(m_Slots.begin(), m_Slots.end(), [this](std::size_t a, std::size_t b) {
            const int nOrder = m_Attributes[a].name.compare(m_Attributes[b].name);
            return nOrder < 0 || (nOrder == 0 && a < b);
        });
        // Within a run of one name the second is that name's first repeat;
        // the earliest of those is the one tinyxml2 meets first.
        std::size_t nFirst = n;
        for (std::size_t i = 1; i < n; ++i) {
            if (m_Attributes[m_Slots[i]].name == m_Attributes[m_Slots[i - 1]].name &&
                (i < 2 || m_Attributes[m_Slots[i - 1]].name != m_Attributes[m_Slots[i - 2]].name)) {
                nFirst = std::min(nFirst, m_Slots[i]);
            }
        }
        return nFirst == n ? nullptr : m_Attributes[nFirst].name.data();
    }

    // Names are short: one vector step compares them sooner than a call.
    // The open element's name stands in front of the end tag's, so 16
    // bytes from the end tag's in the text mean 16 from both.
    bool SameName(std::string_view name, const Open& open) const {
        if (name.size() != open.nName) {
            return false;
        }
        if (open.nName <= 16 && m_pEnd - name.data() >= 16) {
            return SameShortBytes(name.data(), open.pName, open.nName);
        }
        return std::memcmp(name.data(), open.pName, open.nName) == 0;
    }

    const char* CloseElement(const char* pStart, std::string_view name, const char* pAfter) {
        if (m_nDepth == 0) {
            // tinyxml2 returns from the top level at an end tag with nothing
            // open, and everything after it goes unread.
            return nullptr;
        }
        const Open& open = m_Open[m_nDepth - 1];
        if (!SameName(name, open)) {
            m_Fault.nStartOffset = static_cast<std::size_t>(open.pStart - m_pBegin);
            m_Fault.found = name;
            m_Fault.expected = open.Name();
            return Refuse(XmlError::MismatchedEndTag, pStart);
        }
        --m_nDepth;
        return pAfter;
    }

    // The place of an element whose start tag is at pStart.
    std::uint64_t PlaceAt(const char* pStart) {
        const auto nOffset = static_cast<std::size_t>(pStart - m_pBegin);
        m_LineMarker.MarkTo(nOffset);
        return zrReadPlaces::Place(m_nPlaceBase, m_bConverted ? m_Original.At(nOffset) : nOffset);
    }

    const char* OpenElement(const char* pStart, std::string_view name, const char* pAfter, bool bEmpty) {
        zrXmlElement* pElement = nullptr;
        Open* pParent = Current();
        if (pParent == nullptr) {
            if (m_Phase != Phase::kTopElement) {
                pElement = &m_Staged;
                pElement->SetReadPlace(PlaceAt(pStart));
                m_Phase = Phase::kTopElement;
            }
        } else {
            pParent->bFirstNodeSeen = true;
            if (pParent->pElement != nullptr) {
                pElement = &pParent->pElement->AppendReadChild(PlaceAt(pStart));
            }
        }
        if (pElement != nullptr) {
            pElement->SetReadName(name);
            pElement->ReserveReadAttributes(m_Attributes.size());
            for (const AttributeSpan& attribute : m_Attributes) {
                pElement->AppendReadAttribute(attribute.name, m_Decoder.Decode(attribute.pValue, attribute.pValueEnd,
                                                                               attribute.pWork, m_pEnd, true));
            }
        }
        if (bEmpty) {
            return pAfter;
        }
        if (pAfter == m_pEnd) {
            m_Fault.nStartOffset = static_cast<std::size_t>(pStart - m_pBegin);
            m_Fault.expected = name;
            return Refuse(XmlError::UnclosedElement, m_pEnd);
        }
        if (m_nDepth == kMaxReadDepth) {
            return Refuse(XmlError::TooDeep, pStart);
        }
        // Field by field: a whole record built aside and copied in would
        // be stored in pieces and loaded back at once, which stalls.
        Open& open = m_Open[m_nDepth++];
        open.pElement = pElement;
        open.pName = name.data();
        open.nName = name.size();
        open.pStart = pStart;
        open.bFirstNodeSeen = false;
        return pAfter;
    }

    const char* const m_pBegin;
    const char* const m_pEnd;
    zrReadFault& m_Fault;
    const std::uint64_t m_nPlaceBase;
    // Element offsets grow, so one pass maps them all.
    zrOriginalOffsets m_Original;
    const bool m_bConverted;
    zrLineMarker m_LineMarker;
    const char* const m_pNameBound;
    zrXmlElement m_Staged;
    std::array<Open, kMaxReadDepth> m_Open;
    std::size_t m_nDepth = 0;
    Phase m_Phase = Phase::kStart;
    bool m_bTopValue = false;
    zrDocTypeRule m_DocTypes{m_pBegin, m_pEnd};
    std::vector<std::size_t> m_Slots;
    ValueDecoder m_Decoder;
    // The attributes of most tags fit in the room inside, on the stack.
    zrInlineList<AttributeSpan, 8> m_Attributes;
};

// Reads a UTF-8 text up to its first zero byte; encoding is the encoding of the
// text it was converted from.
int ReadUtf8(std::string_view text, zrTextEncoding encoding, std::uint64_t nPlaceBase, zrReadLines* pLines,
             zrXmlElement& root, zrReadFault& fault) {
    // An empty view may have no bytes at all to point at.
    static constexpr char kNoText[] = "";
    const std::string_view read =
        text.empty() ? std::string_view(kNoText) : text.substr(0, std::min(text.find('\0'), text.size()));
    Reader reader(read, encoding, nPlaceBase, pLines, root, fault);
    if (reader.Read() == 0) {
        return 0;
    }
    // Listed before anything is merged, so that running out of memory
    // leaves the tree as it was.
    if (pLines != nullptr && encoding != zrTextEncoding::Utf8) {
        pLines->ListOriginalLineStarts(read, encoding);
    }
    if (reader.HasTop()) {
        root.MergeRead(std::move(reader.Staged()), reader.TopHasValue());
    }
    return 1;
}

}  // namespace

std::size_t ReadNameHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

int ReadXmlText(std::string_view text, std::uint64_t nPlaceBase, zrReadLines* pLines, zrXmlElement& root,
                zrReadFault& fault, std::string& strConverted) {
    fault = zrReadFault();
    const zrTextEncoding encoding = EncodingOf(text);
    if (encoding == zrTextEncoding::Utf8) {
        return ReadUtf8(text, encoding, nPlaceBase, pLines, root, fault);
    }
    std::size_t nBadOffset = 0;
    if (!ConvertToUtf8(text, encoding, strConverted, nBadOffset)) {
        fault.code = XmlError::MalformedEncoding;
        fault.nOffset = nBadOffset;
        return 0;
    }
    if (ReadUtf8(strConverted, encoding, nPlaceBase, pLines, root, fault) == 1) {
        return 1;
    }
    // The fault's names stay views of the converted text; its offsets are
    // told in the original's bytes.
    fault.nOffset = OriginalOffset(strConverted, encoding, fault.nOffset);
    fault.nStartOffset = OriginalOffset(strConverted, encoding, fault.nStartOffset);
    return 0;
}
