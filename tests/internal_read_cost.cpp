// The reader's price of a text against what tinyxml2 really does with it: on
// random texts that tinyxml2 accepts, the searches for ';', the bytes they
// pass and the attribute name comparisons counted in tinyxml2's own calls
// must be exactly the ones ReadCost found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "document/ReadCost.h"
#include "read_reference.h"
#include "tinyxml2_calls.h"

namespace {

// Texts near the shapes the price follows: tags with attributes (repeated
// names, end tags with attributes, whitespace after '<', stray end tags),
// values and texts
// full of references that do and don't decode, and the other node kinds
// holding the same bytes, with now and then a byte dropped or doubled.
class TextMaker {
public:
    explicit TextMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        std::string text = Pick({"", " ", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>"});
        Element(text, 0);
        if (Chance(4)) {
            // An end tag at the top ends tinyxml2's parse, whatever follows.
            text += Pick({"<!-- c -->", "<b/>", " ", "\n", "</b>" + Value(), "</b a='&#1'/>"});
        }
        if (Chance(5) && !text.empty()) {
            const std::size_t nAt = Between(0, static_cast<int>(text.size()) - 1);
            if (Chance(2)) {
                text.erase(nAt, 1);
            } else {
                text.insert(nAt, 1, text[nAt]);
            }
        }
        return text;
    }

private:
    void Element(std::string& text, int nDepth) {
        const std::string name = Pick({"a", "b", "x:y", "_n.1"});
        text += Chance(6) ? "< " : "<";
        text += name;
        Attributes(text);
        if (Chance(4)) {
            text += Chance(5) ? " />" : "/>";
            return;
        }
        text += '>';
        const int nNodes = Between(0, nDepth >= 3 ? 1 : 4);
        for (int i = 0; i < nNodes; ++i) {
            switch (Between(0, 6)) {
                case 0: Element(text, nDepth + 1); break;
                case 1: text += "<!--" + Value() + "-->"; break;
                case 2: text += "<![CDATA[" + Value() + "]]>"; break;
                case 3: text += Pick({" ", "\n  ", "\t"}); break;
                default: text += Text(); break;
            }
        }
        text += "</" + name;
        if (Chance(6)) {
            Attributes(text);
        }
        // "</name/>" is an empty element to tinyxml2, not an end tag.
        text += Chance(6) ? " >" : Chance(12) ? "/>" : ">";
    }

    void Attributes(std::string& text) {
        const int nAttributes = Chance(5) ? Between(5, 30) : Between(0, 3);
        for (int i = 0; i < nAttributes; ++i) {
            text += Pick({" ", "\n", "  "});
            text += Chance(8) ? "n" : "n" + std::to_string(i) + Pick({"", "long-name-part", ".x"});
            text += Pick({"=", " = "});
            const char* pQuote = Chance(3) ? "'" : "\"";
            text += pQuote + Value() + pQuote;
        }
    }

    std::string Text() {
        std::string value = Value();
        for (char& c : value) {
            if (c == '<') {
                c = '>';
            }
        }
        return value;
    }

    std::string Value() {
        std::string value;
        const int nPieces = Between(0, 12);
        for (int i = 0; i < nPieces; ++i) {
            value += Pick({"&#", "&#x", "&",     "#",    "x",    ";",     "1",      "65", "f", "F",
                           "g",  " ",   "&amp;", "&lt;", "\r\n", "&#65;", "&#x41;", "<",  "'", "\""});
        }
        return value;
    }

    std::string Pick(const std::vector<std::string>& choices) {
        return choices[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }

    std::mt19937 m_random;
};

TEST(ReadCost, MatchesTinyxml2sSearchesAndComparisons) {
    TextMaker maker(20261224);
    int nAccepted = 0;
    std::uint64_t nAllSearches = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = maker.Make();
        const Tinyxml2Calls calls = CountTinyxml2Calls(text);
        if (!calls.bAccepted) {
            continue;
        }
        ++nAccepted;
        nAllSearches += calls.nSearches;
        ReadCost cost(text);
        cost.Total();
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_EQ(calls.nComparisons, cost.Comparisons());
        ASSERT_EQ(calls.nSearches, cost.Searches());
        ASSERT_EQ(calls.nSearchedBytes, cost.SearchedBytes());
    }
    EXPECT_GT(nAccepted, 5000);
    EXPECT_GT(nAllSearches, 10000u);
}

// Attributes in the form used by the wide cases: names n<i>, values <i>, one
// space before each, or none where bTight is set.
std::string Attributes(int nFirst, int nCount, bool bTight = false) {
    std::string text;
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        text += (bTight && i > nFirst ? "" : " ") + ("n" + std::to_string(i)) + "=\"" + std::to_string(i) + "\"";
    }
    return text;
}

std::string Attribute(const std::string& strName, const std::string& strValue) {
    return " " + strName + "=" + strValue;
}

constexpr int kGroup = static_cast<int>(ReadCost::kWideAttributes);

TEST(WideTags, ReadAsTinyxml2ReadsThem) {
    const std::string strValues =
        Attribute("e", "\"&lt;&amp;&#65;&#x42;&#x;&#;&bogus;&#1\"") + Attribute("q", "'say \"hi\" > /> <'") +
        Attribute("d", "\"it's\r\nx\ry\n\"") + std::string(" s = \"spaced\"") + Attribute("u", "'\xC3\xA9\xFF'") +
        Attribute("x:y.z-1", "\"\"") + Attribute("_", "''") + Attribute("\xC3\xA9t\xC3\xA9", "\"1\"");
    const std::string strWide = Attributes(0, 2 * kGroup + 5);
    struct Case {
        const char* label;
        std::string text;
        int nResult;
    };
    const std::vector<Case> cases = {
        {"exactly one group", "<r" + Attributes(0, kGroup) + "/>", 1},
        {"one more than a group", "<r" + Attributes(0, kGroup + 1) + "/>", 1},
        {"start tag", "<r" + strWide + ">t</r>", 1},
        {"no whitespace between", "<r" + Attributes(0, 3 * kGroup, true) + "/>", 1},
        {"whitespace kinds", "<r\t" + Attributes(0, kGroup) + "\r\n\t" + Attributes(kGroup, 9) + " \n/>", 1},
        {"values", "<r" + Attributes(0, kGroup - 3) + strValues + Attributes(kGroup, kGroup) + ">v</r>", 1},
        {"duplicate next to each other", "<r" + Attributes(0, kGroup) + Attributes(kGroup - 1, 5) + "/>", 0},
        {"duplicate far apart", "<r" + strWide + Attributes(0, 1) + "/>", 0},
        {"duplicate in one group", "<r" + Attributes(0, 3) + Attributes(2, kGroup) + "/>", 0},
        {"name that is a prefix of another",
         "<r" + Attributes(0, kGroup) + Attribute("n1", "'x'").substr(0, 3) + "0x='1'" + "/>", 1},
        {"no '=' at a group's start", "<r" + Attributes(0, kGroup) + " n" + Attributes(kGroup + 1, 3) + "/>", 0},
        {"no quote at a group's end", "<r" + Attributes(0, kGroup - 1) + " m=v" + Attributes(kGroup, 3) + "/>", 0},
        {"value never closed", "<r" + Attributes(0, kGroup + 4) + " m=\"v/>", 0},
        {"digit starts a name", "<r" + Attributes(0, kGroup) + " 1a=\"v\"/>", 0},
        {"stray quote", "<r" + Attributes(0, kGroup) + "\"/>", 0},
        {"tag never closed", "<r" + strWide, 0},
        {"tag closed by end of text after '/'", "<r" + strWide + "/", 0},
        {"end tag", "<r><c></c" + strWide + "></r>", 1},
        {"end tag with a duplicate", "<r></r" + strWide + Attributes(7, 1) + ">", 0},
        {"end tag closed by '/>'", "<r></c" + strWide + "/><d" + strWide + "/></r>", 1},
        {"end tag at the top", "<r/></r" + strWide + ">junk<", 1},
        {"duplicate in an end tag at the top", "<r/></r" + strWide + Attributes(9, 1) + ">", 0},
        {"duplicate after an end tag at the top", "<r/></r>" + std::string("<s") + strWide + "n0='1'/>", 1},
        {"mismatched end tag", "<r></s" + strWide + ">", 0},
        {"in a comment", "<r><!--<c" + strWide + Attributes(0, 1) + "/>--></r>", 1},
        {"in CDATA", "<r><![CDATA[<c" + strWide + Attributes(0, 1) + "/>]]></r>", 1},
        {"in a declaration", "<?xml" + strWide + Attributes(0, 1) + "?><r/>", 1},
        {"in a DOCTYPE", "<!DOCTYPE r" + strWide + Attributes(0, 1) + "><r/>", 1},
        {"in a text", "<r>n0=\"0\" n0=\"0\"" + strWide + "</r>", 1},
        {"several, nested",
         "<r" + strWide + "><a" + strWide + "><b/><c" + strWide + "/></a><d" + strWide + ">x</d></r>", 1},
        {"after the first top-level element", "<r/><s" + strWide + "/>", 1},
        {"duplicate after the first top-level element", "<r/><s" + strWide + Attributes(3, 1) + "/>", 0},
        {"after a byte-order mark and a declaration", "\xEF\xBB\xBF<?xml version='1.0'?>\n<r" + strWide + "/>", 1},
        {"after a zero byte", "<r/>" + std::string(1, '\0') + "<s" + strWide + Attributes(3, 1) + "/>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int nResult = -1;
        EXPECT_EQ(ReadDifference(c.text, nResult), "");
        EXPECT_EQ(nResult, c.nResult);
    }
}

// Random texts full of wide tags: names from a few spellings, sometimes used
// twice near or far; values with references, both quotes, '>' and CR/LF; no
// whitespace between attributes now and then; broken attributes; wide end
// tags; the same bytes inside comments, CDATA and declarations.
class WideMaker {
public:
    explicit WideMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        std::string text = Pick({"", "\n", "<?xml version='1.0'?>", "<!DOCTYPE r>"});
        Element(text, 0);
        if (Chance(4)) {
            text += Pick({"<s" + Attributes() + "/>", "</r" + Attributes() + ">", "<!--x-->", " "});
        }
        return text;
    }

private:
    void Element(std::string& text, int nDepth) {
        const std::string name = Pick({"r", "a", "x:y"});
        text += "<" + name + Attributes();
        if (Chance(4)) {
            text += "/>";
            return;
        }
        text += '>';
        const int nNodes = Between(0, nDepth >= 2 ? 1 : 3);
        for (int i = 0; i < nNodes; ++i) {
            switch (Between(0, 5)) {
                case 0:
                case 1: Element(text, nDepth + 1); break;
                case 2: text += "<!--<c" + Attributes() + "/>-->"; break;
                case 3: text += "<![CDATA[<c" + Attributes() + ">]]>"; break;
                case 4: text += "<c></c" + Attributes() + (Chance(2) ? "/>" : ">"); break;
                default: text += Pick({"t", " ", "&#65;&lt;", "\r\n"}); break;
            }
        }
        text += "</" + name + (Chance(6) ? Attributes() : "") + ">";
    }

    std::string Attributes() {
        const int nCount = Pick<int>({0, 1, 3, kGroup - 1, kGroup, kGroup + 1, 2 * kGroup + 1, 3 * kGroup});
        std::string text;
        const int nBroken = Chance(12) ? Between(0, nCount) : -1;
        for (int i = 0; i < nCount; ++i) {
            if (i == nBroken) {
                text += Pick({" b", " b=", " b=x", " \"", " 1=''", " b='", " >", "/"});
            }
            if (!Chance(8) || text.empty() || text.back() == '=') {
                text += Pick({" ", "\n", "\t", "  "});
            }
            // Now and then a name used before: just before, or anywhere.
            const int nName = Chance(300) ? (Chance(2) ? std::max(i - 1, 0) : Between(0, i)) : i;
            const char* const kPrefixes[] = {"n", "n.", "_:", "\xC3\xA9"};
            text += kPrefixes[nName % 4] + std::to_string(nName);
            text += Pick({"=", " = ", "=\n"});
            const std::string quote = Chance(3) ? "'" : "\"";
            text += quote + Value(quote) + quote;
        }
        return text;
    }

    // A value that the quote closes.
    std::string Value(const std::string& quote) {
        std::string value;
        const int nPieces = Between(0, 4);
        for (int i = 0; i < nPieces; ++i) {
            const std::string piece =
                Pick({"v", "&#65;", "&#x42;", "&#", "&lt;", "&amp;", ">", "/>", "\r\n", "\r", "'", "\"", "<"});
            value += piece == quote ? "q" : piece;
        }
        return value;
    }

    template <class T>
    T Pick(const std::vector<T>& choices) {
        return choices[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    std::string Pick(const std::vector<std::string>& choices) { return Pick<std::string>(choices); }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }

    std::mt19937 m_random;
};

TEST(WideTags, RandomTextsReadAsTinyxml2ReadsThem) {
    WideMaker maker(1224);
    int nWideAccepted = 0;
    int nWideRefused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = maker.Make();
        int nResult = -1;
        const std::string strDifference = ReadDifference(text, nResult);
        if (!strDifference.empty()) {
            FAIL() << strDifference << " in " << testing::PrintToString(text);
        }
        ReadCost cost(text);
        cost.Total();
        if (!cost.WideTags().empty()) {
            ++(nResult == 1 ? nWideAccepted : nWideRefused);
        }
    }

    EXPECT_GT(nWideAccepted, 300);
    EXPECT_GT(nWideRefused, 300);
}

}  // namespace
