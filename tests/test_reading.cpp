// Reading XML text with Parser: what is taken from the text, how it merges
// into the root, and which texts are refused without touching the tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "failing_allocator.h"
#include "refused_texts.h"
#include "test_support.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

// A root with a name, a value, an attribute and two children, so that any
// change made by a refused text shows in the printed tree.
void Populate(KQ_GXMLParser& parser) {
    iXmlElement* root = parser.GetCreateRootElement("keep");
    root->SetElementValue(std::string("old"));
    root->AddAttribute("id", std::string("1"));
    root->AddChildElement("c", std::string("first"));
    root->AddChildElement("c");
}

std::string Nested(int depth, const std::string& inner = std::string()) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

TEST(ReadingMerge, NameReplacedAttributesAndChildrenAppended) {
    KQ_GXMLParser parser;
    Populate(parser);
    ASSERT_EQ(parser.Parser(R"(<new id="2" k="v"><c>x</c><d/></new>)"), 1);

    iXmlElement* root = parser.GetRootElement();
    EXPECT_EQ(root->GetElementName(), "new");
    // The first child node is an element, so the earlier value stays.
    EXPECT_EQ(root->GetElementString(), "old");
    EXPECT_EQ(root->GetAttributeString("id"), "1");
    EXPECT_EQ(root->RemoveAttribute("id"), 1);
    EXPECT_EQ(root->GetAttributeString("id"), "2");
    EXPECT_EQ(root->GetAttributeString("k"), "v");
    EXPECT_EQ(parser.GetXml(),
              "<new id=\"2\" k=\"v\">old<c>first</c>\n"
              "    <c/>\n"
              "    <c>x</c>\n"
              "    <d/>\n"
              "</new>\n");
}

TEST(ReadingMerge, ValueReplacedWhenFirstChildNodeIsText) {
    KQ_GXMLParser parser;
    Populate(parser);
    ASSERT_EQ(parser.Parser("<r>new<x/></r>"), 1);
    EXPECT_EQ(parser.GetRootElement()->GetElementString(), "new");
}

// Imported children take position indices after the existing ones: a child
// search that already passed the second child still finds the imported one.
TEST(ReadingMerge, PositionIndicesContinueAfterExistingChildren) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    root->AddChildElement("a");
    iXmlElement* oldB = root->AddChildElement("b");
    ASSERT_EQ(root->FindChildElement("b"), oldB);

    ASSERT_EQ(parser.Parser("<r><b>new</b><b>newer</b></r>"), 1);
    iXmlElement* next = root->FindChildElement("b");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetElementString(), "new");
    next = root->FindChildElement("b");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetElementString(), "newer");
    EXPECT_EQ(root->FindChildElement("b"), nullptr);
}

// Offspring searches order hits by depth first, so the deeper x is only found
// after the shallow one if the import gave it its parent's depth plus one.
TEST(ReadingMerge, ImportedElementsTakeDepthFromTheirParent) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r><a><b><x>3</x></b><x>2</x></a><x>1</x></r>"), 1);
    iXmlElement* root = parser.GetRootElement();
    for (const char* expected : {"1", "2", "3"}) {
        iXmlElement* hit = root->FindOffspringElement("x");
        ASSERT_NE(hit, nullptr) << expected;
        EXPECT_EQ(hit->GetElementString(), expected);
    }
    EXPECT_EQ(root->FindOffspringElement("x"), nullptr);
}

TEST(ReadingMerge, SameTextTwiceDoublesAttributesAndChildren) {
    KQ_GXMLParser parser;
    const std::string text = R"(<r a="1"><c>v</c></r>)";
    ASSERT_EQ(parser.Parser(text), 1);
    ASSERT_EQ(parser.Parser(text), 1);
    iXmlElement* root = parser.GetRootElement();
    EXPECT_EQ(root->RemoveAttribute("a"), 1);
    EXPECT_EQ(root->RemoveAttribute("a"), 1);
    EXPECT_EQ(root->RemoveAttribute("a"), 0);
    EXPECT_EQ(parser.GetXml(), "<r>\n    <c>v</c>\n    <c>v</c>\n</r>\n");
}

// Which text becomes the root's value, starting from the value "old".
TEST(ReadingValues, FirstTextOrCdataChildOnly) {
    struct Case {
        const char* name;
        std::string xml;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"plain text", "<r>text</r>", "text"},
        {"comment first", "<r><!--c-->text</r>", "old"},
        {"element first", "<r><c/>text</r>", "old"},
        {"text, child, text", "<r>first<c/>second</r>", "first"},
        {"text then comment", "<r>t<!--c-->more</r>", "t"},
        {"empty CDATA clears", "<r><![CDATA[]]></r>", ""},
        {"CDATA kept raw", "<r><![CDATA[&amp; <x> &#65;]]></r>", "&amp; <x> &#65;"},
        {"CDATA line ends", "<r><![CDATA[a\r\nb]]></r>", "a\nb"},
        {"whitespace only", "<r> \n\t </r>", "old"},
        {"whitespace around child", "<r>  <c/>  </r>", "old"},
        {"empty element", "<r/>", "old"},
        {"leading spaces and line end kept", "<r>  a b\n</r>", "  a b\n"},
        {"CR LF, LF CR and lone CR", "<r>a\r\nb\n\rc\rd</r>", "a\nb\nc\nd"},
        {"entities", "<r>&amp;&lt;&gt;&quot;&apos;</r>", "&<>\"'"},
        {"character references", "<r>&#65;&#x42;&#xE9;</r>", "AB\xC3\xA9"},
        {"UTF-8 passes through", "<r>\xE2\x82\xAC 5</r>", "\xE2\x82\xAC 5"},
        {"byte-order mark", "\xEF\xBB\xBF<r>text</r>", "text"},
        {"declaration and comment first", "<?xml version=\"1.0\"?><!--c--><r>text</r>", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        parser.GetRootElement()->SetElementValue(std::string("old"));
        ASSERT_EQ(parser.Parser(c.xml), 1);
        EXPECT_EQ(parser.GetRootElement()->GetElementName(), "r");
        EXPECT_EQ(parser.GetRootElement()->GetElementString(), c.value);
    }
}

TEST(ReadingValues, NestedElementsGetTheirOwnValues) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r>\n  <a>\n    <b> x </b>\n  </a>\n</r>"), 1);
    iXmlElement* a = parser.GetRootElement()->FindChildElement("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetElementString(), "");
    EXPECT_EQ(a->GetChildElementString("b"), " x ");
    EXPECT_EQ(parser.GetRootElement()->GetElementString(), "");
}

TEST(ReadingValues, AttributesDecodedInOrder) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r b=\"x&amp;&#65;&lt;&quot;\" a='  sp\r\n\t' ns:c=\"&apos;\"/>"), 1);
    iXmlElement* root = parser.GetRootElement();
    EXPECT_EQ(root->GetAttributeString("b"), "x&A<\"");
    EXPECT_EQ(root->GetAttributeString("a"), "  sp\n\t");
    EXPECT_EQ(root->GetAttributeString("ns:c"), "'");
    // Order of records is the written order.
    EXPECT_EQ(parser.GetXml(), "<r b=\"x&amp;A&lt;&quot;\" a=\"  sp\n\t\" ns:c=\"&apos;\"/>\n");
}

TEST(ReadingTopLevel, TextWithoutElementChangesNothing) {
    for (const std::string& text :
         {std::string("<?xml version=\"1.0\"?><!-- only a comment -->"), std::string("<!-- c -->"),
          std::string("<?xml version=\"1.0\"?>"), std::string("\xEF\xBB\xBF<!-- c -->"),
          std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n")}) {
        SCOPED_TRACE(text);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.Parser(text), 1);
        EXPECT_EQ(parser.GetXml(), before);
    }
}

// tinyxml2 reads every <?...?> as a declaration, allowed only before
// anything but other declarations.
TEST(ReadingTopLevel, LeadingProcessingInstructionsAreDropped) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<?xml version=\"1.0\"?><?xml-stylesheet href=\"s.css\"?>\n<r>v</r>"), 1);
    EXPECT_EQ(parser.GetXml(), "<r>v</r>\n");
}

TEST(ReadingTopLevel, OnlyFirstTopLevelElementIsImported) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<a x=\"1\">one</a><b y=\"2\"><c/></b>"), 1);
    EXPECT_EQ(parser.GetXml(), "<a x=\"1\">one</a>\n");
}

TEST(ReadingTopLevel, TextEndsAtFirstZeroByte) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(std::string("<r>v</r>\0<<<", 12)), 1);
    EXPECT_EQ(parser.GetXml(), "<r>v</r>\n");
}

TEST(ReadingRefused, BadTextGivesZeroAndLeavesTreeAlone) {
    for (const std::string& text : RefusedTexts()) {
        SCOPED_TRACE(testing::PrintToString(text));
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.Parser(text), 0);
        EXPECT_EQ(parser.GetXml(), before);
        EXPECT_EQ(parser.GetRootElement()->GetAttributeString("id"), "1");
    }
}

TEST(ReadingRefused, FailureAfterSuccessKeepsFirstTree) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(R"(<r a="1">v<c><d>x</d></c></r>)"), 1);
    const std::string before = parser.GetXml();
    EXPECT_EQ(parser.Parser(R"(<r b="2"><e/><f></r>)"), 0);
    EXPECT_EQ(parser.GetXml(), before);
    EXPECT_EQ(parser.GetRootElement()->GetAttributeString("b"), "");
}

// Elements with content read 98 deep, as tinyxml2 9 reads them; one level
// more is refused and leaves the tree alone.
TEST(ReadingDepth, DeepestTextReadOneMoreRefused) {
    const int nDeepest = 98;
    KQ_GXMLParser deepest;
    Populate(deepest);
    ASSERT_EQ(deepest.Parser(Nested(nDeepest - 1, "<leaf>bottom</leaf>")), 1);
    iXmlElement* element = deepest.GetRootElement();
    EXPECT_EQ(element->GetChildElementString("c"), "first");
    for (int level = 2; level < nDeepest; ++level) {
        element = element->FindChildElement("e");
        ASSERT_NE(element, nullptr) << "level " << level;
    }
    EXPECT_EQ(element->GetChildElementString("leaf"), "bottom");
    KQ_GXMLParser again;
    EXPECT_EQ(again.Parser(deepest.GetXml()), 1);

    KQ_GXMLParser tooDeep;
    Populate(tooDeep);
    const std::string before = tooDeep.GetXml();
    EXPECT_EQ(tooDeep.Parser(Nested(nDeepest + 1)), 0);
    EXPECT_EQ(tooDeep.GetXml(), before);
}

// An allocation failure at any point of a read, from a string or a file,
// passes to the caller and leaves the tree exactly as it was; the first read
// that gets all its memory merges as usual. The second text has tags with
// enough attributes to be read in groups aside from the main parse, end tag
// included. The second root has lost its first children, so the first child
// read gets a lower position index than the one in front of it.
TEST(ReadingAllocationFailure, TreeUnchangedUntilTheReadSucceeds) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "operator new is replaced by a memory checker";
    }
    std::string wide;
    for (int i = 0; i < 70; ++i) {
        wide += " a" + std::to_string(i) + "='&#65;" + std::to_string(i) + "'";
    }
    const std::string texts[] = {R"(<new n="1" m="2">text<c a="x">one<d/></c><c>two</c></new>)",
                                 "<new" + wide + ">text<c" + wide + "/></new" + wide + ">"};
    const TempFile file("reading_allocation.xml");
    const std::string& path = file.Path();
    for (const std::string& text : texts) {
        std::ofstream(path, std::ios::binary) << text;
        for (const bool bAfterRemoval : {false, true}) {
            const auto prepare = [bAfterRemoval](KQ_GXMLParser& parser) {
                Populate(parser);
                if (bAfterRemoval) {
                    parser.GetRootElement()->AddChildElement("d");
                    parser.GetRootElement()->RemoveChildElement("c");
                }
            };
            KQ_GXMLParser expected;
            prepare(expected);
            ASSERT_EQ(expected.Parser(text), 1);

            for (const bool bFromFile : {false, true}) {
                SCOPED_TRACE(std::string(bFromFile ? "LoadFromFile" : "Parser") +
                             (bAfterRemoval ? " after a removal" : ""));
                for (long nAllowed = 0;; ++nAllowed) {
                    KQ_GXMLParser parser;
                    prepare(parser);
                    const std::string before = parser.GetXml();
                    int result = -1;
                    try {
                        FailNthAllocation failing(nAllowed + 1, true);
                        result = bFromFile ? parser.LoadFromFile(path) : parser.Parser(text);
                    } catch (const std::bad_alloc&) {
                    }
                    if (result == -1) {
                        ASSERT_EQ(parser.GetXml(), before) << "after " << nAllowed << " allocations";
                        ASSERT_LT(nAllowed, 2000);
                        continue;
                    }
                    ASSERT_EQ(result, 1);
                    EXPECT_EQ(parser.GetXml(), expected.GetXml());
                    // A small read may fit in the room the document has
                    // inside; the wide one can't.
                    EXPECT_TRUE(nAllowed > 0 || text.size() < 1024) << "the wide read allocates";
                    break;
                }
            }
        }
    }
}

}  // namespace
