// A removed child and its whole subtree are destroyed during the removal: the
// library keeps no other owner, so every element and block the subtree took
// goes back to the document's pool at once, and its longer texts to the heap,
// while the sibling's stay. Removing an attribute moves only the records
// between it and the nearer end of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Removing an attribute moves the records on its shorter side only, so that
// taking many records off the front or the back moves none. The records that
// moved are counted by their addresses after each removal, at n and 4n
// records: work that grows with the list's length shows as a count that grows
// fourfold more than the list does.
TEST(RemovalMoves, NoRecordWhenAttributesLeaveFromEitherEnd) {
    for (const bool bFront : {true, false}) {
        for (const int nRecords : {1000, 4000}) {
            SCOPED_TRACE(std::to_string(nRecords) +
                         (bFront ? " records of one name from the front" : " from the back"));
            zrXMLParser document;
            auto* pRoot = static_cast<zrXmlElement*>(document.GetCreateRootElement("r"));
            for (int i = 0; i < nRecords; ++i) {
                pRoot->AddAttribute(bFront ? "a" : "a" + std::to_string(i), i);
            }
            const zrAttributeList& attributes = pRoot->Attributes();
            std::vector<const zrAttributeRecord*> places;
            for (const zrAttributeRecord& record : attributes) {
                places.push_back(&record);
            }
            long nMoved = 0;
            for (int n = nRecords; n > 0; --n) {
                const std::string strName = bFront ? "a" : "a" + std::to_string(n - 1);
                ASSERT_EQ(pRoot->RemoveAttribute(strName), 1);
                places.erase(bFront ? places.begin() : places.end() - 1);
                for (std::size_t i = 0; i < places.size(); ++i) {
                    nMoved += &attributes[i] != places[i] ? 1 : 0;
                    places[i] = &attributes[i];
                }
            }
            EXPECT_EQ(attributes.size(), 0u);
            EXPECT_LE(nMoved, nRecords);
        }
    }
}

}  // namespace
