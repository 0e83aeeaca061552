// Differential test of the printer: random trees are built through the public
// interface and mirrored into a tinyxml2 document, and tinyxml2's own printer
// must produce the same bytes as GetElementDoc.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

constexpr std::uint32_t kRandomStart = 20240611;

struct Node {
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Node>> children;
    iXmlElement* element = nullptr;
};

class TreeMaker {
public:
    explicit TreeMaker(std::uint32_t start) : m_rng(start) {}

    std::unique_ptr<Node> Make(int depth) {
        auto node = std::make_unique<Node>();
        node->name = Name();
        node->value = Value();
        const int nAttributes = Chance(8) ? Between(17, 26) : Between(0, 4);
        for (int i = 0; i < nAttributes; ++i) {
            node->attributes.emplace_back(Name(), Value());
        }
        const int nChildren = depth >= kMaxDepth ? 0 : Between(0, depth == 0 ? 5 : 3);
        for (int i = 0; i < nChildren; ++i) {
            node->children.push_back(Make(depth + 1));
        }
        return node;
    }

private:
    static constexpr int kMaxDepth = 5;

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(int oneIn) { return Between(1, oneIn) == 1; }

    // A small pool, so that names repeat and attributes collide.
    std::string Name() {
        static const std::vector<std::string> names = {"a", "b", "item", "x:y", "_n.1", "\xC3\xA9l", ""};
        std::string name = names[Between(0, static_cast<int>(names.size()) - 2)];
        if (Chance(40)) name = names.back();
        if (Chance(30)) name += std::string(1, '\0') + "tail";
        return name;
    }

    std::string Value() {
        switch (Between(0, 6)) {
            case 0:
            case 1: return std::string();
            case 2: return std::string(static_cast<std::size_t>(Between(1, 4)), " \t\n\r"[Between(0, 3)]);
            default: break;
        }
        static const std::string alphabet = "ab1 &<>\"';\t\n\r\xC3\xA9";
        std::string value;
        const int length = Between(1, 12);
        for (int i = 0; i < length; ++i) {
            value += alphabet[Between(0, static_cast<int>(alphabet.size()) - 1)];
        }
        if (Chance(25)) value.insert(static_cast<std::size_t>(Between(0, length)), 1, '\0');
        return value;
    }

    std::mt19937 m_rng;
};

void Build(Node& node, iXmlElement* element) {
    node.element = element;
    element->SetElementName(node.name);
    element->SetElementValue(node.value);
    for (const auto& attribute : node.attributes) {
        element->AddAttribute(attribute.first, attribute.second);
    }
    for (const auto& child : node.children) {
        Build(*child, element->AddChildElement(child->name));
    }
}

tinyxml2::XMLElement* Mirror(const Node& node, tinyxml2::XMLDocument& doc) {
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

std::string OraclePrint(const Node& node) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.InsertEndChild(Mirror(node, doc));
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Accept(&printer);
    return printer.CStr();
}

void CollectNodes(const Node& node, std::vector<const Node*>& all) {
    all.push_back(&node);
    for (const auto& child : node.children) CollectNodes(*child, all);
}

TEST(PrinterOracle, RandomTreesMatchTinyxml2ByteForByte) {
    TreeMaker maker(kRandomStart);
    std::mt19937 pick(kRandomStart + 1);
    for (int tree = 0; tree < 600; ++tree) {
        std::unique_ptr<Node> model = maker.Make(0);
        KQ_GXMLParser parser;
        Build(*model, parser.GetRootElement());

        ASSERT_EQ(parser.GetXml(), OraclePrint(*model)) << "tree " << tree;

        // Any element printed on its own is the top element of its text.
        std::vector<const Node*> all;
        CollectNodes(*model, all);
        const Node& sub = *all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(pick)];
        std::string text;
        ASSERT_EQ(sub.element->GetElementDoc(text), 1);
        ASSERT_EQ(text, OraclePrint(sub)) << "tree " << tree;
    }
}

}  // namespace
