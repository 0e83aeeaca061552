// Writing XML text. The printer follows tinyxml2's XMLPrinter byte for byte
// (indentation, empty-element tags, the text level, escapes, duplicate
// attributes collapsing onto the first with the last value) but walks the tree
// with its own stack, so no tree depth can overflow the call stack, and writes
// straight from the tree instead of building a tinyxml2 document first.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "tree/zrXmlElement.h"

namespace {

// The bytes the printer escapes, in element text and in attribute values.
constexpr unsigned char kInText = 1;
constexpr unsigned char kInAttribute = 2;
constexpr std::array<unsigned char, 256> MakeEscapes() {
    std::array<unsigned char, 256> escapes{};
    for (const unsigned char c : {'&', '<', '>'}) {
        escapes[c] = kInText | kInAttribute;
    }
    escapes[static_cast<unsigned char>('"')] = kInAttribute;
    escapes[static_cast<unsigned char>('\'')] = kInAttribute;
    return escapes;
}
constexpr std::array<unsigned char, 256> kEscapes = MakeEscapes();

class XmlTextWriter {
public:
    explicit XmlTextWriter(std::string& out) : m_strOut(out) {}

    // Prints top and its subtree at the end of the result.
    void Print(const zrXmlElement& top) {
        // Each open element with the next of its children to print.
        std::vector<std::pair<const zrXmlElement*, zrChildList::iterator>> open;
        Open(top);
        open.emplace_back(&top, top.Children().begin());
        while (!open.empty()) {
            auto& frame = open.back();
            if (frame.second != frame.first->Children().end()) {
                const zrXmlElement& child = *frame.second;
                ++frame.second;
                Open(child);
                open.emplace_back(&child, child.Children().begin());
            } else {
                Close(*frame.first);
                open.pop_back();
            }
        }
        Flush();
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

    // Each record against all others: n² name comparisons.
    void WriteAttributesPairwise(const zrAttributeList& attributes) {
        const std::size_t n = attributes.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view name = attributes[i].Name().CView();
            bool bSeen = false;
            for (std::size_t j = 0; j < i && !bSeen; ++j) {
                bSeen = attributes[j].Name().CView() == name;
            }
            if (bSeen) {
                continue;
            }
            std::size_t nLast = i;
            for (std::size_t j = i + 1; j < n; ++j) {
                if (attributes[j].Name().CView() == name) {
                    nLast = j;
                }
            }
            WriteAttribute(name, attributes[nLast]);
        }
    }

    // The records grouped by sorting their positions by (name, position),
    // which costs n log n comparisons whatever the names are.
    void WriteAttributesSorted(const zrAttributeList& attributes) {
        const std::size_t n = attributes.size();
        // Every record's position, sorted by name and then position, so that
        // the records of one name stand together, first one first. The first
        // eight bytes of each name, as a number, settle most comparisons.
        struct Entry {
            std::uint64_t nHead;
            std::size_t nPosition;
        };
        std::vector<Entry> sorted;
        sorted.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            sorted.push_back({Head(attributes[i].Name().CView()), i});
        }
        std::sort(sorted.begin(), sorted.end(), [&attributes](const Entry& left, const Entry& right) {
            if (left.nHead != right.nHead) {
                return left.nHead < right.nHead;
            }
            const int nOrder =
                attributes[left.nPosition].Name().CView().compare(attributes[right.nPosition].Name().CView());
            return nOrder < 0 || (nOrder == 0 && left.nPosition < right.nPosition);
        });
        // valueAt[i] is the record whose value the name at position i prints
        // with, or kSkipped when an earlier record of that name prints it.
        std::vector<std::size_t> valueAt(n, kSkipped);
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

    // Element text escapes & < >; attribute values also " and '. A table
    // tells the bytes that need looking at, so that the rest pass in runs.
    void WriteEscaped(std::string_view text, bool bAttribute) {
        const unsigned char nEscaped = bAttribute ? kInAttribute : kInText;
        std::size_t nRun = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((kEscapes[static_cast<unsigned char>(text[i])] & nEscaped) == 0) {
                continue;
            }
            Put(text.substr(nRun, i - nRun));
            switch (text[i]) {
                case '&': Put(std::string_view("&amp;")); break;
                case '<': Put(std::string_view("&lt;")); break;
                case '>': Put(std::string_view("&gt;")); break;
                case '"': Put(std::string_view("&quot;")); break;
                default: Put(std::string_view("&apos;")); break;
            }
            nRun = i + 1;
        }
        Put(text.substr(nRun));
    }

    void SealStartTag() {
        if (m_bStartTagOpen) {
            Put('>');
            m_bStartTagOpen = false;
        }
    }

    void NewLine() {
        Put('\n');
        for (std::size_t nSpaces = static_cast<std::size_t>(m_nLevel) * 4; nSpaces > 0;) {
            const std::size_t nNow = std::min(nSpaces, kSpaces.size());
            Put(kSpaces.substr(0, nNow));
            nSpaces -= nNow;
        }
    }

    // Bytes are gathered in the buffer and go into the result a buffer at a
    // time, so that a byte costs no more than its copy.
    void Put(char c) {
        if (m_nUsed == sizeof m_Buffer) {
            Flush();
        }
        m_Buffer[m_nUsed++] = c;
    }

    void Put(std::string_view text) {
        if (text.empty()) {
            return;  // its data may be null
        }
        if (text.size() > sizeof m_Buffer - m_nUsed) {
            Flush();
            if (text.size() > sizeof m_Buffer) {
                m_strOut.append(text);
                return;
            }
        }
        std::memcpy(m_Buffer + m_nUsed, text.data(), text.size());
        m_nUsed += text.size();
    }

    void Flush() {
        m_strOut.append(m_Buffer, m_nUsed);
        m_nUsed = 0;
    }

    static constexpr std::string_view kSpaces = "                                                                ";
    static constexpr std::size_t kPairwiseLimit = 16;
    static constexpr std::size_t kSkipped = static_cast<std::size_t>(-1);

    std::string& m_strOut;
    char m_Buffer[16384];
    std::size_t m_nUsed = 0;
    int m_nLevel = 0;
    bool m_bFirstElement = true;
    bool m_bStartTagOpen = false;
    int m_nTextLevel = kNoTextLevel;
};

}  // namespace

int zrXmlElement::GetElementDoc(std::string& strXml) {
    std::string strText;
    XmlTextWriter(strText).Print(*this);
    strXml.swap(strText);
    return 1;
}
