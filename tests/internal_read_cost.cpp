// The reader's price of a text against what tinyxml2 really does with it:
// this executable puts counting versions of strchr and strncmp in front of
// the C library's, and on random texts that tinyxml2 accepts the searches for
// ';', the bytes they pass and the attribute name comparisons must be exactly
// the ones ReadCost found.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <climits>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "document/ReadCost.h"

namespace {

bool g_bCounting = false;
std::uint64_t g_nSearches = 0;
std::uint64_t g_nSearchedBytes = 0;
std::uint64_t g_nFullComparisons = 0;

}  // namespace

// Plain versions under the C library's names, so that tinyxml2's calls land
// here; they count only while g_bCounting is set.
char* CountingStrchr(const char* pText, int nChar) __asm__("strchr");
char* CountingStrchr(const char* pText, int nChar) {
    const char* p = pText;
    while (*p != static_cast<char>(nChar) && *p != '\0') {
        ++p;
    }
    if (g_bCounting && nChar == ';') {
        ++g_nSearches;
        g_nSearchedBytes += static_cast<std::uint64_t>(p - pText);
    }
    return *p == static_cast<char>(nChar) ? const_cast<char*>(p) : nullptr;
}

int CountingStrncmp(const char* pLeft, const char* pRight, std::size_t nMax) __asm__("strncmp");
int CountingStrncmp(const char* pLeft, const char* pRight, std::size_t nMax) {
    if (g_bCounting && nMax == static_cast<std::size_t>(INT_MAX)) {
        ++g_nFullComparisons;
    }
    for (std::size_t i = 0; i < nMax; ++i) {
        const auto left = static_cast<unsigned char>(pLeft[i]);
        const auto right = static_cast<unsigned char>(pRight[i]);
        if (left != right || left == 0) {
            return left - right;
        }
    }
    return 0;
}

namespace {

// Texts near the shapes the price follows: tags with attributes (repeated
// names, end tags with attributes, whitespace after '<'), values and texts
// full of references that do and don't decode, and the other node kinds
// holding the same bytes, with now and then a byte dropped or doubled.
class TextMaker {
public:
    explicit TextMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        std::string text = Pick({"", " ", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>"});
        Element(text, 0);
        if (Chance(4)) {
            text += Pick({"<!-- c -->", "<b/>", " ", "\n"});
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
        text += Chance(6) ? " >" : ">";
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

// Reads what the import reads: every attribute value of every element and the
// first child node's text.
void ReadValues(const tinyxml2::XMLElement& element, std::uint64_t& nOpenElements) {
    if (element.ClosingType() == tinyxml2::XMLElement::OPEN) {
        ++nOpenElements;
    }
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        (void)a->Value();
    }
    if (element.FirstChild() != nullptr && element.FirstChild()->ToText() != nullptr) {
        (void)element.FirstChild()->Value();
    }
    for (const tinyxml2::XMLElement* c = element.FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ReadValues(*c, nOpenElements);
    }
}

TEST(ReadCost, MatchesTinyxml2sSearchesAndComparisons) {
    TextMaker maker(20261224);
    int nAccepted = 0;
    std::uint64_t nAllSearches = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = maker.Make();
        ReadCost cost(text);
        cost.Total();

        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        g_nFullComparisons = 0;
        g_bCounting = true;
        const tinyxml2::XMLError eResult = doc.Parse(text.c_str(), text.size());
        g_bCounting = false;
        if (eResult != tinyxml2::XML_SUCCESS) {
            continue;
        }
        ++nAccepted;
        std::uint64_t nOpenElements = 0;
        g_nSearches = 0;
        g_nSearchedBytes = 0;
        g_bCounting = true;
        for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            ReadValues(*e, nOpenElements);
        }
        g_bCounting = false;
        nAllSearches += g_nSearches;

        SCOPED_TRACE(testing::PrintToString(text));
        // Each element closed by an end tag adds one full comparison of its
        // two names.
        ASSERT_EQ(g_nFullComparisons, cost.Comparisons() + nOpenElements);
        ASSERT_EQ(g_nSearches, cost.Searches());
        ASSERT_EQ(g_nSearchedBytes, cost.SearchedBytes());
    }
    EXPECT_GT(nAccepted, 5000);
    EXPECT_GT(nAllSearches, 10000u);
}

}  // namespace
