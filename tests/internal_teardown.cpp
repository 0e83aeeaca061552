// Teardown when memory runs out: the work list that keeps the teardown of a
// subtree off the call stack can't grow then, and every element must still be
// destroyed without ending the process.
#include <gtest/gtest.h>

#include <memory>

#include "failing_allocator.h"
#include "zrXMLParser.h"

namespace {

TEST(TeardownWithoutMemory, WholeSubtreeIsStillDestroyed) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so allocation can't be made to fail";
    }
    const long nBefore = LiveAllocations();
    auto document = std::make_unique<zrXMLParser>();
    // One child with more children than the root's list has room for, so
    // the work list has to grow while the child is taken apart.
    iXmlElement* pChild = document->GetRootElement()->AddChildElement("c");
    for (int i = 0; i < 8; ++i) {
        pChild->AddChildElement("g")->AddChildElement("h");
    }
    {
        FailingAllocation failing;
        document.reset();
    }
    EXPECT_EQ(LiveAllocations(), nBefore);
}

}  // namespace
