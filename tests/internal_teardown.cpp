// Teardown when memory runs out. A removed subtree is taken apart with a work
// list that keeps it off the call stack; when that list can't grow, every
// element must still be destroyed without ending the process. The document's
// own teardown needs no memory at all.
#include <gtest/gtest.h>

#include <memory>

#include "document/XmlDocument.h"
#include "failing_allocator.h"

namespace {

// One child with more children than its parent's list has room for, so the
// work list has to grow while the child is taken apart.
iXmlElement* AddWideChild(iXmlElement* pParent) {
    iXmlElement* pChild = pParent->AddChildElement("c");
    for (int i = 0; i < 8; ++i) {
        pChild->AddChildElement("g", std::string(40, 'v'))->AddChildElement("h");
    }
    return pChild;
}

TEST(TeardownWithoutMemory, WholeSubtreeIsStillDestroyed) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so allocation can't be made to fail";
    }
    const long nBefore = LiveAllocations();
    auto document = std::make_unique<zrXMLParser>();
    iXmlElement* pRoot = document->GetRootElement();
    pRoot->AddChildElement("kept");
    const std::size_t nKept = document->Pool().LiveElements();
    iXmlElement* pChild = AddWideChild(pRoot);
    AddWideChild(pChild);
    {
        FailingAllocation failing;
        EXPECT_EQ(pRoot->RemoveChildElement(pChild), 1);
    }
    EXPECT_EQ(document->Pool().LiveElements(), nKept);
    AddWideChild(pRoot);
    {
        FailingAllocation failing;
        document.reset();
    }
    EXPECT_EQ(LiveAllocations(), nBefore);
}

}  // namespace
