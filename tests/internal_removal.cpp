// A removed child and its whole subtree are destroyed during the removal: the
// library keeps no other owner, so every element and block the subtree took
// goes back to the document's pool at once, and its longer texts to the heap,
// while the sibling's stay.
#include <gtest/gtest.h>

#include "document/XmlDocument.h"
#include "failing_allocator.h"

namespace {

struct Counts {
    std::size_t nElements;
    std::size_t nBlocks;
    long nHeap;  // only where allocation can be counted
};

Counts CountsOf(const zrXMLParser& document) {
    return {document.Pool().LiveElements(), document.Pool().LiveBlocks(), AllocationCanFail() ? LiveAllocations() : 0};
}

struct Watched {
    zrXMLParser document;
    iXmlElement* root = document.GetCreateRootElement("r");
    iXmlElement* child = nullptr;
    Counts without{};

    // root: sibling "s", then child "c" with a grandchild and a
    // great-grandchild, each holding an attribute and a value too long to be
    // kept inside its string.
    Watched() {
        root->AddChildElement("s");
        // Room for a second child, so that the root's list keeps its block.
        root->AddChildElement("room");
        root->RemoveChildElement("room");
        without = CountsOf(document);
        child = root->AddChildElement("c", std::string(40, 'v'));
        child->AddAttribute(std::string(40, 'a'), std::string(40, 'v'));
        child->AddChildElement("g", std::string(40, 'v'))->AddChildElement("h", std::string(40, 'v'));
        const Counts with = CountsOf(document);
        EXPECT_EQ(with.nElements, without.nElements + 3);
        EXPECT_GT(with.nBlocks, without.nBlocks + 3);
    }

    void ExpectSubtreeGone() {
        const Counts now = CountsOf(document);
        EXPECT_EQ(now.nElements, without.nElements);
        EXPECT_EQ(now.nBlocks, without.nBlocks);
        EXPECT_EQ(now.nHeap, without.nHeap);
        EXPECT_EQ(document.GetXml(), "<r>\n    <s/>\n</r>\n");
    }
};

TEST(RemovalDestroys, SubtreeByPointerAndByName) {
    Watched byPointer;
    EXPECT_EQ(byPointer.root->RemoveChildElement(byPointer.child), 1);
    byPointer.ExpectSubtreeGone();

    Watched byName;
    EXPECT_EQ(byName.root->RemoveChildElement("c"), 1);
    byName.ExpectSubtreeGone();
}

}  // namespace
