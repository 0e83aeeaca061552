// Trees far deeper than any call stack could follow: the offspring search,
// the removal and the teardown must not recurse per level. Each test runs on a
// thread with a small stack, so one frame per level would overflow it long
// before the end: 1 MiB for a million levels, and 64 KiB for the quick test of
// twenty thousand.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

constexpr std::size_t kSmallStack = 1u << 20;
constexpr int kChainDepth = 1000000;

// A chain below the root, one element per level; the elements in order from
// the root's child down to the deepest.
std::vector<KQ::iXmlElement*> BuildChain(KQ::iXmlElement* root, int depth, const std::string& name) {
    std::vector<KQ::iXmlElement*> chain;
    chain.reserve(depth);
    KQ::iXmlElement* element = root;
    for (int i = 0; i < depth; ++i) {
        element = element->AddChildElement(name);
        chain.push_back(element);
    }
    return chain;
}

// A chain and a comb (a second child beside each link) removed, and torn
// down with their document.
TEST(DeepTrees, ChainAndCombGoWithoutRecursing) {
    OnSmallStack(64u << 10, [] {
        constexpr int kDepth = 20000;
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetCreateRootElement("r");
        EXPECT_EQ(root->RemoveChildElement(BuildChain(root, kDepth, "n").front()), 1);
        for (KQ::iXmlElement* element : BuildChain(root, kDepth, "n")) {
            element->AddChildElement("leaf");
        }
        EXPECT_EQ(root->RemoveChildElement("n"), 1);
        EXPECT_EQ(parser.GetXml(), "<r/>\n");
        for (KQ::iXmlElement* element : BuildChain(root, kDepth, "n")) {
            element->AddChildElement("leaf");
        }
    });
}

TEST(HeavyDeepTrees, OffspringSearchFindsTheDeepestElement) {
    OnSmallStack(kSmallStack, [] {
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetRootElement();
        std::vector<KQ::iXmlElement*> chain = BuildChain(root, kChainDepth - 1, "link");
        KQ::iXmlElement* deepest = chain.back()->AddChildElement("bottom");
        EXPECT_EQ(root->FindOffspringElement("bottom"), deepest);
        EXPECT_EQ(root->FindOffspringElement("bottom"), nullptr);
        EXPECT_EQ(chain[0]->FindOffspringElement("bottom"), deepest);
    });
}

// Past depth 2147 every global index saturates at the largest int, so a walk
// over one name returns depths 2 to 2148, one element each, and ends.
TEST(HeavyDeepTrees, WalkOverOneNameEnds) {
    OnSmallStack(kSmallStack, [] {
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetRootElement();
        std::vector<KQ::iXmlElement*> chain = BuildChain(root, kChainDepth, "n");
        std::vector<KQ::iXmlElement*> hits;
        std::set<KQ::iXmlElement*> distinct;
        for (KQ::iXmlElement* hit = root->FindOffspringElement("n"); hit != nullptr && hits.size() <= chain.size();
             hit = root->FindOffspringElement("n")) {
            hits.push_back(hit);
            distinct.insert(hit);
        }
        ASSERT_EQ(hits.size(), 2147u);
        EXPECT_EQ(distinct.size(), hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            ASSERT_EQ(hits[i], chain[i]) << "hit " << i;
        }
        EXPECT_EQ(root->FindOffspringElement("n"), nullptr);
    });
}

TEST(HeavyDeepTrees, RemovingADeepChainDoesNotRecurse) {
    OnSmallStack(kSmallStack, [] {
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetCreateRootElement("r");
        KQ::iXmlElement* top = BuildChain(root, kChainDepth, "n").front();
        EXPECT_EQ(root->RemoveChildElement(top), 1);
        BuildChain(root, kChainDepth, "n");
        EXPECT_EQ(root->RemoveChildElement("n"), 1);
        EXPECT_EQ(root->FindOffspringElement("n"), nullptr);
        EXPECT_EQ(parser.GetXml(), "<r/>\n");
        BuildChain(root, kChainDepth, "n");
    });
}

// Every level has a second child behind the one that goes deeper, so the
// teardown has the rest of a list waiting at each of the million levels.
TEST(HeavyDeepTrees, DestroyingADeepCombDoesNotRecurse) {
    OnSmallStack(kSmallStack, [] {
        KQ::KQ_GXMLParser parser;
        for (KQ::iXmlElement* element : BuildChain(parser.GetRootElement(), kChainDepth, "n")) {
            element->AddChildElement("leaf");
        }
    });
}

}  // namespace
