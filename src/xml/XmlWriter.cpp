// Writing XML text. The printer follows tinyxml2's XMLPrinter byte for byte
// (indentation, empty-element tags, the text level, escapes, duplicate
// attributes collapsing onto the first with the last value) but walks the tree
// with its own stack, so no tree depth can overflow the call stack, and writes
// straight from the tree instead of building a tinyxml2 document first.
#include <emmintrin.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/zrXmlElement.h"

namespace {

// What a walk keeps besides its output: the open elements, each with the next
// of its children to print and the end of its children, and the lists that
// group a long attribute list's names. A second walk of the same subtree
// finds them large enough for all it needs.
struct WalkRoom {
    struct Frame {
        const zrXmlElement* pElement;
        zrChildList::iterator next;
        zrChildList::iterator end;
    };
    // The first eight bytes of a name, as a number, and the record's position.
    struct NameEntry {
        std::uint64_t nHead;
        std::size_t nPosition;
    };
    std::vector<Frame> open;
    std::vector<NameEntry> sorted;
    std::vector<std::size_t> valueAt;
};

// Prints a subtree at the end of a string, or without one only counts the
// bytes it would print.
class XmlTextWriter {
public:
    XmlTextWriter(std::string* pOut, WalkRoom& room) : m_pOut(pOut), m_Room(room) {}

    // The bytes counted so far.
    std::size_t Counted() const { return m_nCounted; }

    // Prints top and its subtree. A child without children is opened and
    // closed at once, without a frame. The stack is a local while the walk
    // runs, so that the compiler knows the bytes written don't change it.
    void Print(const zrXmlElement& top) {
        std::vector<WalkRoom::Frame> open = std::move(m_Room.open);
        open.clear();
        Open(top);
        open.push_back({&top, top.Children().begin(), top.Children().end()});
        while (!open.empty()) {
            WalkRoom::Frame& frame = open.back();
            if (frame.next == frame.end) {
                Close(*frame.pElement);
                open.pop_back();
                continue;
            }
            const zrXmlElement& child = *frame.next;
            ++frame.next;
            Open(child);
            const zrChildList& children = child.Children();
            if (children.empty()) {
                Close(child);
            } else {
                open.push_back({&child, children.begin(), children.end()});
            }
        }
        Flush();
        m_Room.open = std::move(open);
    }

private:
    static constexpr int kNoTextLevel = -1;

    void Open(const zrXmlElement& element) {
        SealStartTag();
        if (m_nTextLevel == kNoTextLevel && !m_bFirstElement) {
            NewLine();
        }
        Put('<');
        Put(element.Name().CView());
        m_bStartTagOpen = true;
        m_bFirstElement = false;
        ++m_nLevel;
        WriteAttributes(element.Attributes());
        if (!element.Text().empty()) {
            m_nTextLevel = m_nLevel - 1;
            SealStartTag();
            WriteEscaped(element.Text().CView(), false);
        }
    }

    void Close(const zrXmlElement& element) {
        --m_nLevel;
        if (m_bStartTagOpen) {
            Put("/>");
        } else {
            if (m_nTextLevel == kNoTextLevel) {
                NewLine();
            }
            Put("</");
            Put(element.Name().CView());
            Put('>');
        }
        if (m_nTextLevel == m_nLevel) {
            m_nTextLevel = kNoTextLevel;
        }
        if (m_nLevel == 0) {
            Put('\n');
        }
        m_bStartTagOpen = false;
    }

    // Records sharing a name print once, at the place of the first, with the
    // value of the last. Both ways give the same output; the pairwise check
    // is the cheaper one for the few attributes most elements have.
    void WriteAttributes(const zrAttributeList& attributes) {
        if (attributes.size() <= kPairwiseLimit) {
            WriteAttributesPairwise(attributes);
        } else {
            WriteAttributesSorted(attributes);
        }
    }

    // Each name against the ones before it: n² / 2 name comparisons. Most
    // lists have no name twice and print in order; otherwise each name
    // prints where it first stands, with the value of its last record.
    void WriteAttributesPairwise(const zrAttributeList& attributes) {
        const std::size_t n = attributes.size();
        const zrAttributeRecord* records = attributes.begin();
        // The names' views, set up to n only (a view's constructor would
        // clear all of them first).
        const char* pNames[kPairwiseLimit];
        std::size_t nNames[kPairwiseLimit];
        const auto name = [&pNames, &nNames](std::size_t i) { return std::string_view(pNames[i], nNames[i]); };
        bool bRepeated = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view view = records[i].Name().CView();
            pNames[i] = view.data();
            nNames[i] = view.size();
            for (std::size_t j = 0; j < i; ++j) {
                bRepeated |= SameName(name(j), view);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t nLast = i;
            if (bRepeated) {
                bool bSeen = false;
                for (std::size_t j = 0; j < i && !bSeen; ++j) {
                    bSeen = SameName(name(j), name(i));
                }
                if (bSeen) {
                    continue;
                }
                for (std::size_t j = i + 1; j < n; ++j) {
                    if (SameName(name(j), name(i))) {
                        nLast = j;
                    }
                }
            }
            WriteAttribute(name(i), records[nLast]);
        }
    }

    // Names are mostly short: those of up to 16 bytes are compared in two
    // loads each, which may overlap, without a call.
    static bool SameName(std::string_view left, std::string_view right) {
        const std::size_t n = left.size();
        if (n != right.size()) {
            return false;
        }
        if (n > kShort) {
            return left == right;
        }
        if (n >= 8) {
            return ((Load<std::uint64_t>(left.data()) ^ Load<std::uint64_t>(right.data())) |
                    (Load<std::uint64_t>(left.data() + n - 8) ^ Load<std::uint64_t>(right.data() + n - 8))) == 0;
        }
        if (n >= 4) {
            return ((Load<std::uint32_t>(left.data()) ^ Load<std::uint32_t>(right.data())) |
                    (Load<std::uint32_t>(left.data() + n - 4) ^ Load<std::uint32_t>(right.data() + n - 4))) == 0;
        }
        return n == 0 || (left[0] == right[0] && left[n / 2] == right[n / 2] && left[n - 1] == right[n - 1]);
    }

    // The records grouped by sorting their positions by (name, position),
    // which costs n log n comparisons whatever the names are.
    void WriteAttributesSorted(const zrAttributeList& attributes) {
        const std::size_t n = attributes.size();
        // Every record's position, sorted by name and then position, so that
        // the records of one name stand together, first one first. The first
        // eight bytes of each name, as a number, settle most comparisons.
        // The lists are locals while the records print, as the stack is.
        std::vector<WalkRoom::NameEntry> sorted = std::move(m_Room.sorted);
        sorted.clear();
        for (std::size_t i = 0; i < n; ++i) {
            sorted.push_back({Head(attributes[i].Name().CView()), i});
        }
        std::sort(sorted.begin(), sorted.end(),
                  [&attributes](const WalkRoom::NameEntry& left, const WalkRoom::NameEntry& right) {
                      if (left.nHead != right.nHead) {
                          return left.nHead < right.nHead;
                      }
                      const int nOrder =
                          attributes[left.nPosition].Name().CView().compare(attributes[right.nPosition].Name().CView());
                      return nOrder < 0 || (nOrder == 0 && left.nPosition < right.nPosition);
                  });
        // valueAt[i] is the record whose value the name at position i prints
        // with, or kSkipped when an earlier record of that name prints it.
        std::vector<std::size_t> valueAt = std::move(m_Room.valueAt);
        valueAt.assign(n, kSkipped);
        for (std::size_t nGroup = 0; nGroup < n;) {
            std::size_t nEnd = nGroup + 1;
            const std::string_view name = attributes[sorted[nGroup].nPosition].Name().CView();
            while (nEnd < n && sorted[nEnd].nHead == sorted[nGroup].nHead &&
                   attributes[sorted[nEnd].nPosition].Name().CView() == name) {
                ++nEnd;
            }
            valueAt[sorted[nGroup].nPosition] = sorted[nEnd - 1].nPosition;
            nGroup = nEnd;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (valueAt[i] != kSkipped) {
                WriteAttribute(attributes[i].Name().CView(), attributes[valueAt[i]]);
            }
        }
        m_Room.sorted = std::move(sorted);
        m_Room.valueAt = std::move(valueAt);
    }

    // The first eight bytes of a name, the first one highest, zeros after a
    // shorter name: equal names have equal heads.
    static std::uint64_t Head(std::string_view name) {
        std::uint64_t nHead = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            nHead = (nHead << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
        }
        return nHead;
    }

    void WriteAttribute(std::string_view name, const zrAttributeRecord& valued) {
        Put(' ');
        Put(name);
        Put("=\"");
        WriteEscaped(valued.Value().CView(), true);
        Put('"');
    }

    // Element text escapes & < >; attribute values also " and '. The bytes
    // between two that need an entity are found and copied in one go.
    void WriteEscaped(std::string_view text, bool bAttribute) {
        std::size_t nRun = 0;
        for (std::size_t i = FindEscape(text, 0, bAttribute); i < text.size(); i = FindEscape(text, nRun, bAttribute)) {
            Put(text.substr(nRun, i - nRun));
            Put(EntityOf(text[i]));
            nRun = i + 1;
        }
        Put(text.substr(nRun));
    }

    static std::string_view EntityOf(char c) {
        switch (c) {
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '"': return "&quot;";
            default: return "&apos;";
        }
    }

    // The offset of the first byte from nFrom on that needs an entity, or
    // the text's size. It looks at 16 bytes a step (SSE2, which every x86-64
    // has). The last bytes, fewer than a step, go into one step through
    // loads that may overlap, so that no byte past the text is loaded; the
    // lowest bit found is still the first such byte, as the later loads
    // start no earlier.
    static std::size_t FindEscape(std::string_view text, std::size_t nFrom, bool bAttribute) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::size_t i = nFrom;
        for (; n - i >= kShort; i += kShort) {
            const unsigned nBits = EscapeBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), bAttribute);
            if (nBits != 0) {
                return i + static_cast<std::size_t>(__builtin_ctz(nBits));
            }
        }
        const std::size_t nLeft = n - i;
        if (nLeft >= 8) {
            const unsigned nBits =
                EscapeBits(_mm_set_epi64x(Load<std::int64_t>(p + n - 8), Load<std::int64_t>(p + i)), bAttribute);
            const auto nBit = static_cast<std::size_t>(__builtin_ctz(nBits | 0x10000u));
            return nBits == 0 ? n : nBit < 8 ? i + nBit : n - 16 + nBit;
        }
        if (nLeft >= 4) {
            const std::uint64_t nBytes = Load<std::uint32_t>(p + i) | std::uint64_t{Load<std::uint32_t>(p + n - 4)}
                                                                          << 32;
            const unsigned nBits = EscapeBits(_mm_cvtsi64_si128(static_cast<std::int64_t>(nBytes)), bAttribute);
            const auto nBit = static_cast<std::size_t>(__builtin_ctz(nBits | 0x10000u));
            return nBits == 0 ? n : nBit < 4 ? i + nBit : n - 8 + nBit;
        }
        if (nLeft > 0) {
            const std::size_t places[3] = {i, i + nLeft / 2, n - 1};
            const int nBytes = static_cast<unsigned char>(p[places[0]]) |
                               static_cast<unsigned char>(p[places[1]]) << 8 |
                               static_cast<unsigned char>(p[places[2]]) << 16;
            const unsigned nBits = EscapeBits(_mm_cvtsi32_si128(nBytes), bAttribute);
            return nBits == 0 ? n : places[__builtin_ctz(nBits)];
        }
        return n;
    }

    template <typename T>
    static T Load(const char* p) {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }

    // Bit i is set when byte i of the step needs an entity.
    static unsigned EscapeBits(__m128i bytes, bool bAttribute) {
        __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
        if (bAttribute) {
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }

    void SealStartTag() {
        if (m_bStartTagOpen) {
            Put('>');
            m_bStartTagOpen = false;
        }
    }

    // A line end and four spaces a level. Most lines fit one copy of a fixed
    // size from kNewLine, which the compiler makes a few vector moves.
    void NewLine() {
        const std::size_t nSpaces = static_cast<std::size_t>(m_nLevel) * 4;
        if (nSpaces < kNewLine.size()) {
            char* p = Room(kNewLine.size());
            std::memcpy(p, kNewLine.data(), kNewLine.size());
            m_pCursor = p + 1 + nSpaces;
            return;
        }
        Put('\n');
        for (std::size_t nLeft = nSpaces; nLeft > 0;) {
            const std::size_t nNow = std::min(nLeft, kNewLine.size() - 1);
            Put(kNewLine.substr(1, nNow));
            nLeft -= nNow;
        }
    }

    // Bytes are gathered in the buffer and go into the result a buffer at a
    // time, so that a byte costs no more than its copy. Room(n) makes room
    // for n bytes, at most the buffer's size, and gives the place to write.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(m_Buffer + kBufferBytes - m_pCursor) < n) {
            Flush();
        }
        return m_pCursor;
    }

    void Put(char c) {
        *Room(1) = c;
        ++m_pCursor;
    }

    // Names, values and their pieces are mostly short: up to 16 bytes are
    // copied by two loads and two stores that may overlap, without a call,
    // into room for 16.
    void Put(std::string_view text) {
        const std::size_t n = text.size();
        if (n <= kShort) {
            char* p = Room(kShort);
            CopyShort(p, text.data(), n);
            m_pCursor = p + n;
            return;
        }
        if (n > static_cast<std::size_t>(m_Buffer + kBufferBytes - m_pCursor)) {
            Flush();
            if (n > kBufferBytes) {
                Take(text.data(), n);
                return;
            }
        }
        std::memcpy(m_pCursor, text.data(), n);
        m_pCursor += n;
    }

    static void CopyShort(char* pTo, const char* pFrom, std::size_t n) {
        if (n >= 8) {
            std::memcpy(pTo, pFrom, 8);
            std::memcpy(pTo + n - 8, pFrom + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(pTo, pFrom, 4);
            std::memcpy(pTo + n - 4, pFrom + n - 4, 4);
        } else if (n > 0) {
            pTo[0] = pFrom[0];
            pTo[n / 2] = pFrom[n / 2];
            pTo[n - 1] = pFrom[n - 1];
        }
    }

    void Flush() {
        Take(m_Buffer, static_cast<std::size_t>(m_pCursor - m_Buffer));
        m_pCursor = m_Buffer;
    }

    // Where the bytes go: to the end of the result, or, when counting, only
    // into the count; either way they pass through the buffer as described.
    void Take(const char* p, std::size_t n) {
        m_nCounted += n;
        if (m_pOut != nullptr) {
            m_pOut->append(p, n);
        }
    }

    // A line end and 63 spaces.
    static constexpr std::string_view kNewLine = "\n                                                               ";
    static_assert(kNewLine.size() == 64, "a line end and 63 spaces");
    static constexpr std::size_t kShort = 16;
    static constexpr std::size_t kBufferBytes = 16384;
    static constexpr std::size_t kPairwiseLimit = 16;
    static constexpr std::size_t kSkipped = static_cast<std::size_t>(-1);

    std::string* m_pOut;  // null when counting
    WalkRoom& m_Room;
    std::size_t m_nCounted = 0;
    char m_Buffer[kBufferBytes];
    char* m_pCursor = m_Buffer;
    int m_nLevel = 0;
    bool m_bFirstElement = true;
    bool m_bStartTagOpen = false;
    int m_nTextLevel = kNoTextLevel;
};

// A host's string with room for this many bytes or more is worth writing
// over in place: blocks of this size come from pages mapped afresh for each
// (glibc maps every block of 32 MiB or more), so that a new string costs a
// page fault for every 4 KiB it fills, and growing one copies what it holds
// into new pages at each step. Smaller blocks are handed out again from the
// heap, already in memory.
constexpr std::size_t kInPlaceRoom = std::size_t{32} << 20;

// Whether a string with room for nRoom bytes may take a text of nBytes in
// place: it fits, with at most half its size again to spare.
bool FitsInPlace(std::size_t nRoom, std::size_t nBytes) { return nRoom >= nBytes && nRoom - nBytes <= nBytes / 2; }

// A tree of this many elements or more may well print a text of
// kInPlaceRoom or more (at 64 bytes an element), so a new string for its text
// is made only once the walk has counted the bytes: a string of that size,
// mapped afresh, is then faulted in once instead of at each step of its
// growth, and nothing is copied. A count finds the text shorter at the cost of
// a walk that writes nothing, and the string then grows as usual from the
// heap's own memory.
constexpr std::size_t kCountedElements = kInPlaceRoom / 64;

}  // namespace

// A text goes into a new string, grown as it fills, that then replaces the
// host's; if that fails the host's string is as it was. Into a host's string
// with much room (kInPlaceRoom), the walk first counts the bytes: when they
// fit that room without much to spare, the text is written over the host's
// in place. The count has grown the walk's lists to all the printing needs,
// and the text fits, so from the moment the host's string is cleared nothing
// allocates and nothing can fail. When they don't fit, the new string is
// made of the counted size at once.
int zrXmlElement::GetElementDoc(std::string& strXml) {
    WalkRoom room;
    std::string strText;
    if (strXml.capacity() >= kInPlaceRoom) {
        XmlTextWriter count(nullptr, room);
        count.Print(*this);
        if (FitsInPlace(strXml.capacity(), count.Counted())) {
            strXml.clear();
            XmlTextWriter(&strXml, room).Print(*this);
            return 1;
        }
        strText.reserve(count.Counted());
    }
    XmlTextWriter(&strText, room).Print(*this);
    strXml.swap(strText);
    return 1;
}

// See kCountedElements.
std::string zrXmlElement::PrintedText(std::size_t nElements) {
    WalkRoom room;
    std::string strText;
    if (nElements >= kCountedElements) {
        XmlTextWriter count(nullptr, room);
        count.Print(*this);
        if (count.Counted() >= kInPlaceRoom) {
            strText.reserve(count.Counted());
        }
    }
    XmlTextWriter(&strText, room).Print(*this);
    return strText;
}
