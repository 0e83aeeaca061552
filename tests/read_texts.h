// Random XML texts for the reading tests: texts near the shapes that the
// reader's harder paths follow, valid and broken.
#ifndef KQ_TESTS_READ_TEXTS_H
#define KQ_TESTS_READ_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace read_texts {

// Tags with attributes (repeated names, end tags with attributes, whitespace
// after '<', stray end tags), values and texts full of references that do
// and don't decode, and the other node kinds holding the same bytes, with now
// and then a byte dropped or doubled.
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

}  // namespace read_texts

#endif
