// Where an element came from: the line, column and byte offset of its start
// tag's '<' in the text that made it, and the file of LoadFromFile. Every
// read counts from its own text; anything not read from a text, or not an
// element of the facade at all, gives 0.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"
#include "wide_text.h"

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

namespace {

struct Position {
    int nLine;
    int nColumn;
    unsigned long long nOffset;
};

bool operator==(const Position& a, const Position& b) {
    return a.nLine == b.nLine && a.nColumn == b.nColumn && a.nOffset == b.nOffset;
}

std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << "line " << p.nLine << ", column " << p.nColumn << ", offset " << p.nOffset;
}

Position PositionOf(const KQ_GXMLParser& parser, const iXmlElement* pElement) {
    return {parser.GetElementLine(pElement), parser.GetElementColumn(pElement), parser.GetElementOffset(pElement)};
}

// The start tags of text in order, found plainly: a '<' followed by a letter
// (the texts below hold no markup that would hide one), with the line and
// the column counted in code units of the given width (1 for UTF-8 bytes;
// wide texts count characters, a UTF-16 pair as two).
std::vector<Position> StartTags(const std::string& strText, bool bUtf16Units, bool bCharacters) {
    std::vector<Position> tags;
    int nLine = 1;
    int nColumn = 1;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        const auto c = static_cast<unsigned char>(strText[i]);
        if (c == '<' && i + 1 < strText.size() && std::isalpha(static_cast<unsigned char>(strText[i + 1]))) {
            tags.push_back({nLine, nColumn, i});
        }
        if (c == '\n' || (c == '\r' && (i + 1 == strText.size() || strText[i + 1] != '\n'))) {
            ++nLine;
            nColumn = 1;
        } else if (!bCharacters || (c & 0xC0) != 0x80) {
            nColumn += (bUtf16Units && c >= 0xF0) ? 2 : 1;
        }
    }
    return tags;
}

// Elements named e0, e1, ... in document order, so that each is found by
// its name.
const std::string kText =
    "<?xml version='1.0'?>\n"
    "<!-- a comment -->\r\n"
    "<e0 a='1'>\n"
    "  <e1>text</e1>\r"
    "\t<e2 b=\"x\r\ny\"/><e3/>\n\r"
    "  <e4>caf\xC3\xA9 <e5>\xF0\x9F\x98\x80</e5> <e6/></e4>\n"
    "  <![CDATA[cdata\n]]><e7 c='\xE4\xB8\xAD\n'>\n"
    "    <e8/>\n"
    "  </e7>\n"
    "<e9/></e0>";

// Elements behind each edge character of wide_text.h, in names, values and
// attributes too, the lines ended in every way.
std::string EdgeText() {
    std::string strText = "<e0>";
    const char* const lineEnds[] = {"\n", "\r\n", "\r", ""};
    int n = 1;
    for (const char* pCharacter : kEdgeCharacters) {
        const std::string strName = "e" + std::to_string(n);
        strText += std::string(pCharacter) + "<" + strName + " " + pCharacter + "='" + pCharacter + "'>" + pCharacter +
                   "</" + strName + ">" + pCharacter + lineEnds[n % 4];
        ++n;
    }
    return strText + "<e" + std::to_string(n) + "/></e0>";
}

iXmlElement* Numbered(KQ_GXMLParser& parser, int n) {
    parser.GetRootElement()->ResetOffspringElementPos();
    return parser.GetRootElement()->FindOffspringElement("e" + std::to_string(n));
}

}  // namespace

TEST(ElementPositions, EveryElementOfAText) {
    const std::vector<Position> tags = StartTags(kText, false, false);
    ASSERT_EQ(tags.size(), 10u);
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(kText), 1);
    // The top element became the root, which has no position.
    EXPECT_EQ(PositionOf(parser, parser.GetRootElement()), (Position{0, 0, 0}));
    for (int n = 1; n < 10; ++n) {
        SCOPED_TRACE("e" + std::to_string(n));
        iXmlElement* pElement = Numbered(parser, n);
        ASSERT_NE(pElement, nullptr);
        EXPECT_EQ(PositionOf(parser, pElement), tags[static_cast<std::size_t>(n)]);
        EXPECT_EQ(parser.GetElementFileName(pElement), "");
    }
    // Spot checks of the plain count itself.
    EXPECT_EQ(PositionOf(parser, Numbered(parser, 1)), (Position{4, 3, 55}));
    EXPECT_EQ(PositionOf(parser, Numbered(parser, 4)), (Position{8, 3, 93}));
}

TEST(ElementPositions, WideTextsInTheirOwnUnits) {
    for (const std::string& strText : {kText, EdgeText()}) {
        const std::vector<Position> utf8 = StartTags(strText, false, false);
        for (const WideForm form : kWideForms) {
            SCOPED_TRACE(std::string(WideName(form)) + " of " + testing::PrintToString(strText));
            const std::string strWide = Widen(strText, form);
            // The mark is one unit in front of the first line.
            std::vector<Position> expected = StartTags("\xEF\xBB\xBF" + strText, IsWide16(form), true);
            KQ_GXMLParser parser;
            ASSERT_EQ(parser.Parser(strWide), 1);
            for (std::size_t i = 1; i < utf8.size(); ++i) {
                SCOPED_TRACE("e" + std::to_string(i));
                expected[i].nOffset = Widen(strText.substr(0, utf8[i].nOffset), form).size();
                EXPECT_EQ(PositionOf(parser, Numbered(parser, static_cast<int>(i))), expected[i]);
            }
        }
    }
}

// Merged reads count each from its own text, and a file's path is kept.
TEST(ElementPositions, EachReadCountsFromItsOwnText) {
    const std::string strPath = TempPath("positions.xml");
    std::ofstream(strPath, std::ios::binary) << "<f>\n\n  <second/>\n</f>";
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r>\n<first/></r>"), 1);
    ASSERT_EQ(parser.LoadFromFile(strPath), 1);
    ASSERT_EQ(parser.Parser("<t><third/></t>"), 1);
    // A refused read changes no position.
    ASSERT_EQ(parser.Parser("<t>\n\n<x></t>"), 0);
    iXmlElement* pRoot = parser.GetRootElement();
    iXmlElement* pFirst = pRoot->FindChildElement("first");
    iXmlElement* pSecond = pRoot->FindChildElement("second");
    iXmlElement* pThird = pRoot->FindChildElement("third");
    EXPECT_EQ(PositionOf(parser, pFirst), (Position{2, 1, 4}));
    EXPECT_EQ(PositionOf(parser, pSecond), (Position{3, 3, 7}));
    EXPECT_EQ(PositionOf(parser, pThird), (Position{1, 4, 3}));
    EXPECT_EQ(parser.GetElementFileName(pFirst), "");
    EXPECT_EQ(parser.GetElementFileName(pSecond), strPath);
    EXPECT_EQ(parser.GetElementFileName(pThird), "");
    std::remove(strPath.c_str());
}

TEST(ElementPositions, AnythingElseGivesZero) {
    KQ_GXMLParser parser;
    KQ_GXMLParser other;
    ASSERT_EQ(parser.Parser("<r><a/><b><c/></b></r>"), 1);
    ASSERT_EQ(other.Parser("<r><a/></r>"), 1);
    iXmlElement* pRoot = parser.GetRootElement();
    iXmlElement* pBuilt = pRoot->AddChildElement("built", 1);
    iXmlElement* pInserted = pRoot->InsertChildElementBefore("inserted", pRoot->FindChildElement("a"));
    iXmlElement* pB = pRoot->FindChildElement("b");
    iXmlElement* pC = pB->FindChildElement("c");
    ASSERT_EQ(parser.GetElementOffset(pC), 10u);
    ASSERT_EQ(pRoot->RemoveChildElement(pB), 1);
    int nNotAnElement = 0;
    const iXmlElement* const pointers[] = {
        nullptr,
        pRoot,
        pBuilt,
        pInserted,
        pB,  // removed, with its child
        pC,
        other.GetRootElement()->FindChildElement("a"),  // another facade's
        reinterpret_cast<const iXmlElement*>(&nNotAnElement),
    };
    for (const iXmlElement* pElement : pointers) {
        EXPECT_EQ(PositionOf(parser, pElement), (Position{0, 0, 0}));
        EXPECT_EQ(parser.GetElementFileName(pElement), "");
    }
    // A facade with no read yet.
    KQ_GXMLParser fresh;
    EXPECT_EQ(PositionOf(fresh, fresh.GetRootElement()->AddChildElement("x")), (Position{0, 0, 0}));
    // Renaming or changing an element read keeps where it came from.
    iXmlElement* pA = pRoot->FindChildElement("a");
    pA->SetElementName("renamed");
    pA->SetElementValue(2.5);
    EXPECT_EQ(PositionOf(parser, pA), (Position{1, 4, 3}));
}

// Records of reads whose elements are gone are let go, and those of reads
// whose elements stay are kept, however many reads there are.
TEST(ElementPositions, ManyReadsKeepTheirPositions) {
    KQ_GXMLParser parser;
    for (int i = 0; i < 1000; ++i) {
        const std::string strText =
            std::string(static_cast<std::size_t>(i % 7), '\n') + "<r><k" + std::to_string(i) + "/><gone/></r>";
        ASSERT_EQ(parser.Parser(strText), 1);
        ASSERT_EQ(parser.GetRootElement()->RemoveChildElement("gone"), 1);
        if (i % 3 == 0) {
            ASSERT_EQ(parser.GetRootElement()->RemoveChildElement("k" + std::to_string(i)), 1);
        }
    }
    for (int i = 0; i < 1000; ++i) {
        iXmlElement* pKept = parser.GetRootElement()->FindChildElement("k" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(pKept, nullptr);
            continue;
        }
        ASSERT_NE(pKept, nullptr);
        EXPECT_EQ(PositionOf(parser, pKept), (Position{1 + i % 7, 4, static_cast<unsigned long long>(i % 7 + 3)}));
    }
}

// Long texts of random line ends (a CR LF split over any boundary among
// them), text and attribute values holding line ends, against the plain
// count.
TEST(ElementPositions, RandomLineEndsAgainstThePlainCount) {
    std::mt19937 random(20270101);
    const char* const pieces[] = {"\n", "\r\n", "\r", " ", "\t", "text", "\r\r\n\n", "x\ry"};
    for (int nText = 0; nText < 20; ++nText) {
        std::string strText = "<r>";
        const int nElements = 200 + static_cast<int>(random() % 400);
        for (int i = 0; i < nElements; ++i) {
            for (std::uint32_t k = random() % 4; k > 0; --k) {
                strText += pieces[random() % 8];
            }
            strText += "<e" + std::to_string(i) + (random() % 3 == 0 ? " a='1\r\n2\r'" : "") + "/>";
        }
        strText += "</r>";
        SCOPED_TRACE("text " + std::to_string(nText) + " of " + std::to_string(strText.size()) + " bytes");
        const std::vector<Position> tags = StartTags(strText, false, false);
        KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser(strText), 1);
        for (int i = 0; i < nElements; ++i) {
            iXmlElement* pElement = parser.GetRootElement()->FindChildElement("e" + std::to_string(i));
            ASSERT_NE(pElement, nullptr);
            ASSERT_EQ(PositionOf(parser, pElement), tags[static_cast<std::size_t>(i) + 1]) << "e" << i;
        }
    }
}
