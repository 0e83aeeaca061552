// Differential test of the printer: random trees are built through the public
// interface and mirrored into a tinyxml2 document, and tinyxml2's own printer
// must produce the same bytes as GetElementDoc.
//
// The oracle is whatever the installed tinyxml2 prints, while the output
// format is the library's own and does not follow tinyxml2 from version to
// version. A tinyxml2 that prints differently makes this test fail without a
// fault in the library; the byte-exact expectations in test_writing.cpp are
// what guards the format.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "random_tree.h"

namespace {

using KQ::KQ_GXMLParser;

constexpr std::uint32_t kRandomStart = 20240611;

tinyxml2::XMLElement* Mirror(const TreeNode& node, tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLElement* element = doc.NewElement(node.name.c_str());
    if (!node.value.empty()) {
        element->InsertFirstChild(doc.NewText(node.value.c_str()));
    }
    for (const auto& attribute : node.attributes) {
        element->SetAttribute(attribute.first.c_str(), attribute.second.c_str());
    }
    for (const auto& child : node.children) {
        element->InsertEndChild(Mirror(*child, doc));
    }
    return element;
}

std::string OraclePrint(const TreeNode& node) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.InsertEndChild(Mirror(node, doc));
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Accept(&printer);
    return printer.CStr();
}

void CollectNodes(const TreeNode& node, std::vector<const TreeNode*>& all) {
    all.push_back(&node);
    for (const auto& child : node.children) CollectNodes(*child, all);
}

TEST(PrinterOracle, RandomTreesMatchTinyxml2ByteForByte) {
    TreeMaker maker(kRandomStart, false);
    std::mt19937 pick(kRandomStart + 1);
    for (int tree = 0; tree < 600; ++tree) {
        std::unique_ptr<TreeNode> model = maker.Make();
        KQ_GXMLParser parser;
        BuildTree(*model, parser.GetRootElement());

        ASSERT_EQ(parser.GetXml(), OraclePrint(*model)) << "tree " << tree;

        // Any element printed on its own is the top element of its text.
        std::vector<const TreeNode*> all;
        CollectNodes(*model, all);
        const TreeNode& sub = *all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(pick)];
        std::string text;
        ASSERT_EQ(sub.element->GetElementDoc(text), 1);
        ASSERT_EQ(text, OraclePrint(sub)) << "tree " << tree;
    }
}

void AllNodes(TreeNode& node, std::vector<TreeNode*>& all) {
    all.push_back(&node);
    for (const auto& child : node.children) AllNodes(*child, all);
}

// A host's string with much room (32 MiB and more) takes the text in place
// when the text fills most of it, and is otherwise replaced by a string of the
// text's size; either way the bytes are tinyxml2's. Each random tree gets a
// long text, as a value or an attribute's value of a random element, with
// bytes to escape strewn through it, so that it prints to more than two
// thirds of the room.
TEST(PrinterOracle, HostStringsWithMuchRoom) {
    constexpr std::size_t kRoom = std::size_t{32} << 20;
    TreeMaker maker(kRandomStart + 2, false);
    std::mt19937 pick(kRandomStart + 3);
    for (int tree = 0; tree < 4; ++tree) {
        std::unique_ptr<TreeNode> model = maker.Make();
        std::vector<TreeNode*> all;
        AllNodes(*model, all);
        TreeNode& holder = *all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(pick)];
        std::string text((std::size_t{22} << 20) + std::size_t(tree) * 1000003, 'p');
        for (int i = 0; i < 2000; ++i) {
            text[std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(pick)] = "&<>\"'"[i % 5];
        }
        if (tree % 2 == 0) {
            holder.value = text;
        } else {
            holder.attributes.emplace_back("long", text);
        }
        KQ_GXMLParser parser;
        BuildTree(*model, parser.GetRootElement());
        const std::string expected = OraclePrint(*model);
        ASSERT_GE(3 * expected.size(), 2 * kRoom);

        std::string host = "text the host had before";
        host.reserve(kRoom);
        const char* pBytes = host.data();
        const std::size_t nRoom = host.capacity();
        ASSERT_EQ(parser.GetXml(host), 1);
        ASSERT_EQ(host, expected) << "tree " << tree;
        EXPECT_EQ(host.data(), pBytes) << "tree " << tree;
        EXPECT_EQ(host.capacity(), nRoom) << "tree " << tree;

        std::string roomy = "text the host had before";
        roomy.reserve(2 * kRoom);
        ASSERT_EQ(parser.GetXml(roomy), 1);
        ASSERT_EQ(roomy, expected) << "tree " << tree;
        EXPECT_EQ(roomy.capacity(), expected.size()) << "tree " << tree;
    }
}

// GetXml by value counts a tree of many elements (from 2^19) before it makes
// the string, and takes the counted size at once for a text of 32 MiB or
// more. Flat trees just below and at that many elements, with short values,
// and at that many with one value long enough to reach 32 MiB, each print
// tinyxml2's bytes; only the long text is reserved exactly.
TEST(PrinterOracle, HeavyTreesOfManyElementsIntoNewStrings) {
    constexpr std::size_t kCounted = std::size_t{1} << 19;
    struct Case {
        std::size_t nChildren;
        std::size_t nLongValue;
    };
    for (const Case& c : {Case{kCounted - 2, 0}, Case{kCounted, 0}, Case{kCounted, std::size_t{32} << 20}}) {
        SCOPED_TRACE("children " + std::to_string(c.nChildren) + ", long value " + std::to_string(c.nLongValue));
        KQ_GXMLParser parser;
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        KQ::iXmlElement* root = parser.GetCreateRootElement("r");
        tinyxml2::XMLElement* mirror = doc.NewElement("r");
        doc.InsertEndChild(mirror);
        for (std::size_t i = 0; i < c.nChildren; ++i) {
            const std::string value = i == c.nChildren / 2 && c.nLongValue != 0 ? std::string(c.nLongValue, 'v') + "&<"
                                                                                : std::to_string(i % 1000) + "&";
            root->AddChildElement("e")->SetElementValue(value);
            mirror->InsertEndChild(doc.NewElement("e"))->ToElement()->InsertFirstChild(doc.NewText(value.c_str()));
        }
        tinyxml2::XMLPrinter printer(nullptr, false);
        doc.Accept(&printer);
        const std::string expected = printer.CStr();

        const std::string text = parser.GetXml();
        ASSERT_EQ(text, expected);
        if (c.nLongValue != 0) {
            EXPECT_EQ(text.capacity(), text.size());
        }
    }
}

// The printer looks for bytes to escape a step of many bytes at a time, with
// the last bytes of a text in a step of their own: one byte to escape, or two,
// at every place of texts of every length up to a few steps, in a value and
// in an attribute, next to the plain text around it.
TEST(PrinterOracle, EscapesAtEveryPlaceOfEveryLength) {
    for (std::size_t nLength = 1; nLength <= 40; ++nLength) {
        for (std::size_t nAt = 0; nAt < nLength; ++nAt) {
            for (const char special : {'&', '<', '>', '"', '\''}) {
                std::string text(nLength, 'a');
                text[nAt] = special;
                text[nLength - 1 - nAt] = text[nLength - 1 - nAt] == 'a' ? '>' : text[nLength - 1 - nAt];
                TreeNode node;
                node.name = "e";
                node.value = text;
                node.attributes.emplace_back("a", text);
                node.attributes.emplace_back("b", "x" + text);
                KQ_GXMLParser parser;
                BuildTree(node, parser.GetRootElement());
                ASSERT_EQ(parser.GetXml(), OraclePrint(node)) << text;
            }
        }
    }
}

// Attribute names that share a name print once; names are compared a few
// bytes a load. Names of every length up to past a load's size, the same but
// for one byte at any place, with the same name again after them.
TEST(PrinterOracle, NamesDifferingInOneByteStaySeparate) {
    for (std::size_t nLength = 1; nLength <= 20; ++nLength) {
        for (std::size_t nAt = 0; nAt < nLength; ++nAt) {
            const std::string name(nLength, 'n');
            std::string other = name;
            other[nAt] = 'm';
            TreeNode node;
            node.name = "e";
            node.attributes = {{name, "1"}, {other, "2"}, {name, "3"}, {other, "4"}};
            KQ_GXMLParser parser;
            BuildTree(node, parser.GetRootElement());
            ASSERT_EQ(parser.GetXml(), OraclePrint(node)) << other;
        }
    }
}

}  // namespace
