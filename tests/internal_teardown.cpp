// Teardown when memory runs out: the work list that keeps the teardown of a
// subtree off the call stack can't grow then, and every element must still be
// destroyed without ending the process.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "failing_allocator.h"
#include "zrXMLParser.h"

namespace {

TEST(TeardownWithoutMemory, WholeSubtreeIsStillDestroyed) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so allocation can't be made to fail";
    }
    auto root = std::make_unique<zrXmlElement>();
    // One child with more children than the root's list has room for, so
    // the work list has to grow while the child is taken apart.
    iXmlElement* pChild = root->AddChildElement("c");
    for (int i = 0; i < 8; ++i) {
        pChild->AddChildElement("g")->AddChildElement("h");
    }
    std::vector<std::weak_ptr<zrXmlElement>> watched{root->Children().front()};
    for (const auto& grandchild : root->Children().front()->Children()) {
        watched.push_back(grandchild);
        watched.push_back(grandchild->Children().front());
    }
    {
        FailingAllocation failing;
        root.reset();
    }
    for (const auto& element : watched) {
        EXPECT_TRUE(element.expired());
    }
}

}  // namespace
