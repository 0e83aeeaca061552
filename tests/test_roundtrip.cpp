// Printing a tree and reading the text into a fresh facade gives the same
// tree, except that whitespace-only values are lost, attribute records of one
// name come back as one, and carriage returns come back as line feeds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "random_tree.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

constexpr std::uint32_t kRandomStart = 77031;

// CR LF, LF CR and a lone CR each become one LF.
std::string NormaliseLineEnds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += '\n';
            const char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == pair) ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool WhitespaceOnly(const std::string& text) {
    return !text.empty() && text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The model of what reading the printed text must give.
std::unique_ptr<TreeNode> Expected(const TreeNode& node) {
    auto out = std::make_unique<TreeNode>();
    out->name = node.name;
    out->value = WhitespaceOnly(node.value) ? std::string() : NormaliseLineEnds(node.value);
    for (const auto& attribute : node.attributes) {
        const std::string value = NormaliseLineEnds(attribute.second);
        bool bMerged = false;
        for (auto& earlier : out->attributes) {
            if (earlier.first == attribute.first) {
                earlier.second = value;
                bMerged = true;
            }
        }
        if (!bMerged) out->attributes.emplace_back(attribute.first, value);
    }
    for (const auto& child : node.children) {
        out->children.push_back(Expected(*child));
    }
    return out;
}

// Walks the read tree along the model: names, values and one record per
// attribute name. The printed text already shows the shape; this shows what
// the printer hides, such as a second record of one attribute name.
void ExpectSameTree(const TreeNode& expected, iXmlElement* element) {
    ASSERT_NE(element, nullptr) << expected.name;
    EXPECT_EQ(element->GetElementName(), expected.name);
    EXPECT_EQ(element->GetElementString(), expected.value);
    for (const auto& attribute : expected.attributes) {
        EXPECT_EQ(element->GetAttributeString(attribute.first), attribute.second);
        EXPECT_EQ(element->RemoveAttribute(attribute.first), 1);
        EXPECT_EQ(element->RemoveAttribute(attribute.first), 0) << "second record " << attribute.first;
    }
    // The k-th child of a name is the k-th hit of a fresh search for it.
    for (std::size_t i = 0; i < expected.children.size(); ++i) {
        const std::string& name = expected.children[i]->name;
        element->ResetChildElementPos();
        iXmlElement* child = nullptr;
        for (std::size_t j = 0; j <= i; ++j) {
            if (expected.children[j]->name == name) child = element->FindChildElement(name);
        }
        ExpectSameTree(*expected.children[i], child);
    }
}

TEST(RoundTrip, GeneratedTreesComeBackWithTheKnownExceptions) {
    TreeMaker maker(kRandomStart, true);
    for (int tree = 0; tree < 300; ++tree) {
        SCOPED_TRACE(tree);
        std::unique_ptr<TreeNode> model = maker.Make();
        KQ_GXMLParser original;
        BuildTree(*model, original.GetRootElement());
        const std::string text = original.GetXml();

        KQ_GXMLParser reread;
        ASSERT_EQ(reread.Parser(text), 1) << text;
        std::unique_ptr<TreeNode> expected = Expected(*model);
        KQ_GXMLParser expectedParser;
        BuildTree(*expected, expectedParser.GetRootElement());
        ASSERT_EQ(reread.GetXml(), expectedParser.GetXml());
        ExpectSameTree(*expected, reread.GetRootElement());
        if (HasFailure()) return;
    }
}

TEST(RoundTrip, SampleDocumentIsAFixedPoint) {
    KQ_GXMLParser sample;
    ASSERT_EQ(sample.LoadFromFile(KQ_TEST_DATA_DIR "/../../examples/data/inventory.xml"), 1);
    const std::string text = sample.GetXml();

    KQ_GXMLParser reread;
    ASSERT_EQ(reread.Parser(text), 1);
    EXPECT_EQ(reread.GetXml(), text);

    iXmlElement* root = reread.GetRootElement();
    EXPECT_EQ(root->GetAttributeInt("revision"), 17);
    iXmlElement* location = root->FindChildElement("location");
    ASSERT_NE(location, nullptr);
    iXmlElement* item = location->FindChildElement("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetChildElementString("name"), "Hex bolt M8 \xC3\x97 40 mm");
    EXPECT_EQ(item->GetChildElementString("supplier"), "Keller & Sons");
    EXPECT_EQ(item->GetChildElementInt("quantity"), 1200);
    location = root->FindChildElement("location");
    ASSERT_NE(location, nullptr);
    item = location->FindChildElement("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetChildElementString("note"), "Store reels upright; see <handling> sheet.");
    EXPECT_DOUBLE_EQ(item->GetChildElementDouble("unitPrice"), 47.90);
}

}  // namespace
