// Printing a tree as XML text: layout, escapes, empty-element tags, the
// inline layout after element text, duplicate attributes and zero bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

// EXPECT is used because the ASSERT macros only compile in functions returning void. A rejected
// text is therefore reported together with its source, and whatever the parser then holds is still
// printed and handed to the caller's comparison.
std::string Print(const std::string& xml) {
    KQ_GXMLParser parser;
    EXPECT_EQ(parser.Parser(xml), 1) << xml;
    return parser.GetXml();
}

// The tree is built through the interface instead of being parsed, so this also covers numbers
// turned into attribute text and the escaping of a raw & that never went through an XML reader.
TEST(WritingExamples, ConfigWithItemAndEmpty) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("config");
    root->AddAttribute("version", 2);
    iXmlElement* item = root->AddChildElement("item", std::string("a&b"));
    item->AddAttribute("id", 1);
    root->AddChildElement("empty");
    EXPECT_EQ(parser.GetXml(),
              "<config version=\"2\">\n"
              "    <item id=\"1\">a&amp;b</item>\n"
              "    <empty/>\n"
              "</config>\n");
}

// The text x keeps b on the line of a. Once b, which has a value of its own, has ended, c gets a
// new line at eight spaces, and the end tag of a also moves to its own line at four. The sibling d
// shows that nothing of this lasts beyond a.
TEST(WritingExamples, TextLevelException) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    iXmlElement* a = root->AddChildElement("a", std::string("x"));
    a->AddChildElement("b", std::string("y"));
    a->AddChildElement("c");
    root->AddChildElement("d");
    EXPECT_EQ(parser.GetXml(),
              "<r>\n"
              "    <a>x<b>y</b>\n"
              "        <c/>\n"
              "    </a>\n"
              "    <d/>\n"
              "</r>\n");
}

// After an element's text its children follow inline until a valued element
// inside it ends; from there on lines and indentation come back.
TEST(WritingLayout, InlineAfterTextAndBack) {
    struct Case {
        const char* name;
        const char* xml;
        const char* printed;
    };
    // The cases differ in what ends the inline run. An empty child does not end it, so b and c
    // stay on one line; a child with a value does, so the c after it is indented again with its
    // own children. If neither happens, the run stops when the element that holds the text closes,
    // as in the case where c follows a.
    const std::vector<Case> cases = {
        {"value only", "<a>v</a>", "<a>v</a>\n"},
        {"value then empty children", "<a>x<b/><c/></a>", "<a>x<b/><c/></a>\n"},
        {"inline nesting", "<r><a>x<b><c/></b></a></r>", "<r>\n    <a>x<b><c/></b></a>\n</r>\n"},
        {"valued child ends the inline run", "<a>x<b>y</b><c><d/></c></a>",
         "<a>x<b>y</b>\n    <c>\n        <d/>\n    </c>\n</a>\n"},
        {"another text starts a new run", "<r><a>x<b>y</b><c>z<e/></c></a></r>",
         "<r>\n    <a>x<b>y</b>\n        <c>z<e/></c>\n    </a>\n</r>\n"},
        {"run ends at its own element", "<r><a>x<b/></a><c><d/></c></r>",
         "<r>\n    <a>x<b/></a>\n    <c>\n        <d/>\n    </c>\n</r>\n"},
        {"whitespace-only value is text", "<r><a><![CDATA[  ]]></a><b/></r>", "<r>\n    <a>  </a>\n    <b/>\n</r>\n"},
        {"value with line feeds", "<r><a>1\n2</a></r>", "<r>\n    <a>1\n2</a>\n</r>\n"},
    };
    for (const Case& c : cases) {
        // The trace puts the case name into a failure message, since all rows share the one
        // comparison below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Print(c.xml), c.printed);
    }
}

TEST(WritingLayout, EmptyElementTags) {
    // A parser that was never given any text still has a root, whose name is empty, so its
    // empty-element tag shrinks to </>.
    KQ_GXMLParser fresh;
    EXPECT_EQ(fresh.GetXml(), "</>\n");

    KQ_GXMLParser named;
    named.GetCreateRootElement("a");
    EXPECT_EQ(named.GetXml(), "<a/>\n");

    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    // AddChildElement returns the new child, so the second call clears the value just set on it.
    // An element whose text was removed must print like one that never had any.
    root->AddChildElement("cleared", std::string("gone"))->SetElementValue(std::string());
    root->AddChildElement("set", std::string(""));
    root->AddChildElement("attributed")->AddAttribute("k", std::string(""));
    // A SYSTEMTIME with every field zero is stored as no text at all, hence the empty-element tag.
    // The single space in the next child does count as text and gets a start and an end tag.
    root->AddChildElement("time", SYSTEMTIME{});
    root->AddChildElement("space", std::string(" "));
    EXPECT_EQ(parser.GetXml(),
              "<r>\n"
              "    <cleared/>\n"
              "    <set/>\n"
              "    <attributed k=\"\"/>\n"
              "    <time/>\n"
              "    <space> </space>\n"
              "</r>\n");
}

TEST(WritingEscapes, TextAndAttributeValues) {
    struct Case {
        const char* name;
        std::string value;
        std::string inText;
        std::string inAttribute;
    };
    // Quotes and apostrophes are escaped in attribute values only, which is why each row has two
    // expected texts. The printer does not look for entities that are already there: the & of
    // &amp; is escaped again, so reading the output back gives the original five characters.
    const std::vector<Case> cases = {
        {"the five characters", "&<>\"'", "&amp;&lt;&gt;\"'", "&amp;&lt;&gt;&quot;&apos;"},
        {"entity already written", "&amp;", "&amp;amp;", "&amp;amp;"},
        {"control bytes unchanged", "\t\n\r\x01\x7f", "\t\n\r\x01\x7f", "\t\n\r\x01\x7f"},
        {"UTF-8 unchanged", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"between letters", "a>b<c", "a&gt;b&lt;c", "a&gt;b&lt;c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        // The same value is stored as text and as attribute, so a single print checks both sets of
        // rules side by side.
        parser.GetCreateRootElement("e")->SetElementValue(c.value);
        parser.GetRootElement()->AddAttribute("a", c.value);
        EXPECT_EQ(parser.GetXml(), "<e a=\"" + c.inAttribute + "\">" + c.inText + "</e>\n");
    }
}

// Escaping applies to values, while names go out byte for byte. The expected text is not
// well-formed XML, so it can only be compared as text, not parsed back.
TEST(WritingEscapes, NamesAreWrittenAsGiven) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("a<&\"b");
    root->AddAttribute("x>'y", std::string("1"));
    root->AddChildElement("");
    EXPECT_EQ(parser.GetXml(), "<a<&\"b x>'y=\"1\">\n    </>\n</a<&\"b>\n");
}

// Records of one name print once, where the first stands, with the last value.
// Up to 16 records and beyond take different paths through the printer.
TEST(WritingAttributes, DuplicateNamesCollapse) {
    KQ_GXMLParser shortList;
    iXmlElement* root = shortList.GetCreateRootElement("e");
    root->AddAttribute("a", 1);
    root->AddAttribute("b", 2);
    root->AddAttribute("a", 3);
    // Both names end at their zero byte when printed, so they count as one name z. It keeps the
    // place of the first record, before c, and takes the value 5 of the second.
    root->AddAttribute(std::string("z\0p", 3), 4);
    root->AddAttribute(std::string("z\0q", 3), 5);
    root->AddAttribute("c", 6);
    root->AddAttribute("b", 7);
    EXPECT_EQ(shortList.GetXml(), "<e a=\"3\" b=\"7\" z=\"5\" c=\"6\"/>\n");

    KQ_GXMLParser longList;
    root = longList.GetCreateRootElement("e");
    // With i % 7 each name comes back three times: a0 gets 0, 7 and 14 and prints 14. The three
    // records added afterwards bring the list to 24, beyond the limit of 16, and raise a3 from 17
    // to 31.
    for (int i = 0; i < 21; ++i) {
        root->AddAttribute("a" + std::to_string(i % 7), i);
    }
    root->AddAttribute(std::string("z\0p", 3), 30);
    root->AddAttribute("a3", 31);
    root->AddAttribute(std::string("z\0q", 3), 32);
    EXPECT_EQ(longList.GetXml(),
              "<e a0=\"14\" a1=\"15\" a2=\"16\" a3=\"31\" a4=\"18\" a5=\"19\" a6=\"20\" z=\"32\"/>\n");
}

// Long lists against the rule written out pairwise: names that share their
// first eight bytes, differ only after them or only after a zero byte, and
// repeat in any order.
TEST(WritingAttributes, LongListsCollapseLikeThePairwiseRule) {
    // The explicit lengths keep the bytes after the zero byte, which a plain literal would lose.
    // The 11 entries print as only 8 different names: the two with a zero byte after a prefix
    // match the entry without it, and the last zero-byte entry matches the empty name.
    const std::vector<std::string> pool = {"a",
                                           "b",
                                           "prefix12",
                                           "prefix123",
                                           "prefix12345678A",
                                           "prefix12345678B",
                                           std::string("prefix12\0x", 10),
                                           std::string("prefix12345678A\0y", 17),
                                           "",
                                           std::string("\0z", 2),
                                           "\xC3\xA9l\xFF"};
    // The fixed seed makes every run draw the same lists with a given standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20261224);
    for (int round = 0; round < 300; ++round) {
        // The lower bound of 17 keeps every round on the path for lists of more than 16 records.
        const int nRecords = std::uniform_int_distribution<int>(17, 80)(random);
        std::vector<std::string> names;
        KQ_GXMLParser parser;
        iXmlElement* root = parser.GetCreateRootElement("e");
        for (int i = 0; i < nRecords; ++i) {
            names.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)]);
            // The value is the record's index, so the printed number tells which record won.
            root->AddAttribute(names.back(), i);
        }
        // Going through c_str() cuts the name at its first zero byte, which is the form in which
        // names are compared and printed.
        const auto cText = [](const std::string& name) { return std::string(name.c_str()); };
        std::string expected = "<e";
        for (int i = 0; i < nRecords; ++i) {
            bool bSeen = false;
            int nLast = i;
            // The inner loop runs to the end without stopping at a match, because nLast must
            // finish on the last equal name. For the names a, b, a the first record prints a="2",
            // and the third is skipped since an equal name stands before it.
            for (int j = 0; j < nRecords; ++j) {
                if (cText(names[j]) == cText(names[i])) {
                    bSeen = bSeen || j < i;
                    nLast = j;
                }
            }
            if (!bSeen) {
                expected += " " + cText(names[i]) + "=\"" + std::to_string(nLast) + "\"";
            }
        }
        ASSERT_EQ(parser.GetXml(), expected + "/>\n") << "round " << round;
    }
}

// Each string is built with its length, as the constructor without one would stop at the zero byte
// and the test would store nothing behind it.
TEST(WritingZeroBytes, NamesAndValuesEndAtZeroByte) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement(std::string("ro\0ot", 5));
    root->AddAttribute(std::string("k\0ey", 4), std::string("v\0alue", 6));
    root->AddChildElement(std::string("c\0hild", 6), std::string("x\0y", 3));
    // A value starting with a zero byte is not empty, so the element gets an
    // (empty) text: start and end tag instead of an empty-element tag, and
    // its children follow inline.
    iXmlElement* hidden = root->AddChildElement("hidden", std::string("\0x", 2));
    hidden->AddChildElement("inner");
    root->AddChildElement("after");
    EXPECT_EQ(parser.GetXml(),
              "<ro k=\"v\">\n"
              "    <c>x</c>\n"
              "    <hidden><inner/></hidden>\n"
              "    <after/>\n"
              "</ro>\n");
}

// The printed element sits two levels below the root, yet its tag starts without indentation and
// its leaf has four spaces, so levels count from the element asked for. Neither its parent nor the
// root's other child may appear.
TEST(WritingTargets, ElementDocPrintsSubtreeAtLevelZero) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    iXmlElement* deep = root->AddChildElement("a")->AddChildElement("b");
    root->AddChildElement("sibling");
    deep->AddAttribute("n", 3);
    deep->AddChildElement("leaf", std::string("v"));
    std::string text = "previous content";
    EXPECT_EQ(deep->GetElementDoc(text), 1);
    EXPECT_EQ(text, "<b n=\"3\">\n    <leaf>v</leaf>\n</b>\n");
}

TEST(WritingTargets, GetXmlReplacesAndChangesNothing) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    root->AddChildElement("c", 1);
    root->AddChildElement("c", 2);
    // This search moves the root's child cursor onto the first c. The search after printing must
    // go on to the second, with value 2; a print that reset the cursor would give 1 again.
    ASSERT_NE(root->FindChildElement("c"), nullptr);

    std::string text = "<old>text that must go</old>\n";
    EXPECT_EQ(parser.GetXml(text), 1);
    EXPECT_EQ(text, "<r>\n    <c>1</c>\n    <c>2</c>\n</r>\n");
    EXPECT_EQ(parser.GetXml(), text);
    // Printing left the child cursor where it was.
    iXmlElement* second = root->FindChildElement("c");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetElementInt(), 2);
}

// Bytes of a chain of d elements named e: the first d-1 start tags on their
// own lines, the innermost as an empty-element tag, then d-1 end tags, each
// line indented four spaces per level.
std::size_t ChainBytes(std::size_t d) { return 4 * (d - 1) * (d - 2) + 13 * d - 8; }

TEST(WritingLayout, ChainBytesFormula) {
    // Depth 1 is the edge case: d - 2 wraps around in the unsigned type but is multiplied by zero,
    // leaving 13 - 8 = 5 bytes, the size of <e/> and its line feed.
    for (int depth : {1, 2, 3, 7}) {
        KQ_GXMLParser parser;
        iXmlElement* element = parser.GetCreateRootElement("e");
        for (int i = 1; i < depth; ++i) element = element->AddChildElement("e");
        EXPECT_EQ(parser.GetXml().size(), ChainBytes(depth)) << depth;
    }
    // This ties the formula to a text written by hand, 4 + 9 + 5 = 18 bytes, independent of the
    // printer.
    EXPECT_EQ(ChainBytes(2), std::string("<e>\n    <e/>\n</e>\n").size());
}

// Chains up to 40 deep, byte for byte: the indentation is written in pieces of
// 16 levels, so the depths around 16 and 32 are the ones to get right.
TEST(WritingLayout, DeepChainsIndentFourSpacesALevel) {
    KQ_GXMLParser parser;
    iXmlElement* element = parser.GetCreateRootElement("e");
    for (std::size_t nDepth = 2; nDepth <= 40; ++nDepth) {
        element = element->AddChildElement("e");
        std::string strExpected;
        for (std::size_t nLevel = 0; nLevel + 1 < nDepth; ++nLevel) {
            strExpected += std::string(4 * nLevel, ' ') + "<e>\n";
        }
        strExpected += std::string(4 * (nDepth - 1), ' ') + "<e/>\n";
        for (std::size_t nLevel = nDepth - 1; nLevel-- > 0;) {
            strExpected += std::string(4 * nLevel, ' ') + "</e>\n";
        }
        EXPECT_EQ(parser.GetXml(), strExpected) << nDepth;
    }
}

// Building, printing and destroying a 3,000-level chain fits a 256 KiB stack.
TEST(HeavyDeepPrinting, ChainOf3000OnSmallStack) {
    std::string text;
    // The parser lives inside the body, so its destructor also runs on the small stack. The text
    // is captured by reference and outlives the thread, which is joined before the helper returns.
    OnSmallStack(256 * 1024, [&text] {
        KQ_GXMLParser parser;
        iXmlElement* element = parser.GetCreateRootElement("e");
        for (int i = 1; i < 3000; ++i) element = element->AddChildElement("e");
        text = parser.GetXml();
    });

    // The size is 36,003,000 bytes. This must be an ASSERT: a failure inside the helper only
    // leaves the helper, and with an empty text the subtraction in the last check would wrap and
    // substr would throw.
    ASSERT_EQ(text.size(), ChainBytes(3000));
    EXPECT_EQ(text.compare(0, 13, "<e>\n    <e>\n "), 0);
    // The innermost element is at level 2999 and its parent's end tag at level 2998. The leading
    // line feed makes the match cover the whole indentation, so extra spaces would be noticed.
    const std::string innermost = "\n" + std::string(4 * 2999, ' ') + "<e/>\n" + std::string(4 * 2998, ' ') + "</e>\n";
    EXPECT_NE(text.find(innermost), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), "\n    </e>\n</e>\n");
}

}  // namespace
