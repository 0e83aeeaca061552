// A removed child and its whole subtree are destroyed during the removal:
// the library keeps no other owner, so every block the subtree took is given
// back at once, and the sibling's are not.
#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "zrXMLParser.h"

namespace {

struct Watched {
    zrXMLParser document;
    iXmlElement* root = document.GetCreateRootElement("r");
    iXmlElement* child = nullptr;
    long nWithoutSubtree = 0;

    // root: sibling "s", then child "c" with a grandchild and a
    // great-grandchild, each holding an attribute and a value too long to be
    // kept inside its string.
    Watched() {
        root->AddChildElement("s");
        root->AddChildElement("room")->SetElementValue(std::string(40, 'v'));
        root->RemoveChildElement("room");
        nWithoutSubtree = LiveAllocations();
        child = root->AddChildElement("c", std::string(40, 'v'));
        child->AddAttribute(std::string(40, 'a'), std::string(40, 'v'));
        child->AddChildElement("g", std::string(40, 'v'))->AddChildElement("h", std::string(40, 'v'));
    }

    void ExpectSubtreeGone() {
        EXPECT_EQ(LiveAllocations(), nWithoutSubtree);
        EXPECT_EQ(document.GetXml(), "<r>\n    <s/>\n</r>\n");
    }
};

TEST(RemovalDestroys, SubtreeByPointerAndByName) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so blocks can't be counted";
    }
    Watched byPointer;
    EXPECT_GT(LiveAllocations(), byPointer.nWithoutSubtree);
    EXPECT_EQ(byPointer.root->RemoveChildElement(byPointer.child), 1);
    byPointer.ExpectSubtreeGone();

    Watched byName;
    EXPECT_EQ(byName.root->RemoveChildElement("c"), 1);
    byName.ExpectSubtreeGone();
}

}  // namespace
