// Random element trees for the printer and round-trip tests: a plain model of
// each element, and the same tree built through the public interface.
#ifndef KQ_TESTS_RANDOM_TREE_H
#define KQ_TESTS_RANDOM_TREE_H

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "KQ_XMLParser.h"

struct TreeNode {
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<TreeNode>> children;
    KQ::iXmlElement* element = nullptr;
};

// With bReadable set, names are ones the reader accepts and no text holds a
// zero byte; otherwise empty names and zero bytes appear too.
class TreeMaker {
public:
    TreeMaker(std::uint32_t start, bool bReadable) : m_rng(start), m_bReadable(bReadable) {}

    std::unique_ptr<TreeNode> Make(int depth = 0) {
        auto node = std::make_unique<TreeNode>();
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
        static const std::vector<std::string> names = {"a", "b", "item", "x:y", "_n.1", "\xC3\xA9l"};
        std::string name = names[static_cast<std::size_t>(Between(0, static_cast<int>(names.size()) - 1))];
        if (!m_bReadable && Chance(40)) name.clear();
        if (!m_bReadable && Chance(40)) name = "q&<>\"' z";
        if (!m_bReadable && Chance(30)) name += std::string(1, '\0') + "tail";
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
            value += alphabet[static_cast<std::size_t>(Between(0, static_cast<int>(alphabet.size()) - 1))];
        }
        if (!m_bReadable && Chance(25)) value.insert(static_cast<std::size_t>(Between(0, length)), 1, '\0');
        return value;
    }

    std::mt19937 m_rng;
    bool m_bReadable;
};

// Fills element from the model, recording each model node's element.
inline void BuildTree(TreeNode& node, KQ::iXmlElement* element) {
    node.element = element;
    element->SetElementName(node.name);
    element->SetElementValue(node.value);
    for (const auto& attribute : node.attributes) {
        element->AddAttribute(attribute.first, attribute.second);
    }
    for (const auto& child : node.children) {
        BuildTree(*child, element->AddChildElement(child->name));
    }
}

#endif
