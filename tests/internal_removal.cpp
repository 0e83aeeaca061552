// A removed child and its whole subtree are destroyed during the removal:
// the library keeps no other owner, so every weak reference expires at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zrXMLParser.h"

namespace {

struct Watched {
    zrXmlElement root;
    iXmlElement* child = nullptr;
    std::vector<std::weak_ptr<zrXmlElement>> subtree;
    std::weak_ptr<zrXmlElement> sibling;

    // root: child "c" with a grandchild and a great-grandchild, then sibling "s".
    Watched() {
        child = root.AddChildElement("c");
        child->AddChildElement("g")->AddChildElement("h");
        root.AddChildElement("s");
        const zrXmlElement* element = root.Children().front().get();
        subtree.push_back(root.Children().front());
        while (!element->Children().empty()) {
            subtree.push_back(element->Children().front());
            element = element->Children().front().get();
        }
        sibling = root.Children().back();
    }

    void ExpectSubtreeGone() const {
        for (const auto& weak : subtree) {
            EXPECT_TRUE(weak.expired());
        }
        EXPECT_FALSE(sibling.expired());
        EXPECT_EQ(root.Children().size(), 1u);
    }
};

TEST(RemovalDestroys, SubtreeByPointerAndByName) {
    Watched byPointer;
    ASSERT_EQ(byPointer.subtree.size(), 3u);
    EXPECT_EQ(byPointer.root.RemoveChildElement(byPointer.child), 1);
    byPointer.ExpectSubtreeGone();

    Watched byName;
    EXPECT_EQ(byName.root.RemoveChildElement("c"), 1);
    byName.ExpectSubtreeGone();
}

}  // namespace
