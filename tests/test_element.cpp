// The element node: its own name and value in every form, and the depth and
// position indices it is given when attached, observed through the order in
// which the search cursors return elements.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

using Hits = std::vector<KQ::iXmlElement*>;

// A facade with its root at hand, children made in bulk, and the walks that
// show the indices: every result of repeated FindChildElement or
// FindOffspringElement calls until the first null.
class ElementTree : public ::testing::Test {
protected:
    // n children of pParent (the root when null), all named strName, in list
    // order.
    Hits AddChildren(int n, const std::string& strName, KQ::iXmlElement* pParent = nullptr) {
        Hits children;
        for (int i = 0; i < n; ++i) {
            children.push_back((pParent != nullptr ? pParent : m_pRoot)->AddChildElement(strName));
        }
        return children;
    }

    Hits ChildWalk(const std::string& strName) {
        return Walk([&] { return m_pRoot->FindChildElement(strName); });
    }

    Hits OffspringWalk(const std::string& strName) {
        return Walk([&] { return m_pRoot->FindOffspringElement(strName); });
    }

    KQ::KQ_GXMLParser m_parser;
    KQ::iXmlElement* const m_pRoot = m_parser.GetRootElement();

private:
    static Hits Walk(const std::function<KQ::iXmlElement*()>& next) {
        Hits hits;
        while (KQ::iXmlElement* pHit = next()) {
            hits.push_back(pHit);
        }
        return hits;
    }
};

using ElementOwnValue = ElementTree;
using ElementOwnName = ElementTree;
using ElementIndices = ElementTree;

TEST_F(ElementOwnValue, EverySetterStoresTheTextFormAndReadsBack) {
    struct Row {
        const char* form;
        std::function<int(KQ::iXmlElement*)> set;
        const char* text;
        std::function<bool(KQ::iXmlElement*)> readsBack;
    };
    const Row rows[] = {
        {"String", [](KQ::iXmlElement* p) { return p->SetElementValue(std::string(" a <b> ")); }, " a <b> ",
         [](KQ::iXmlElement* p) { return p->GetElementString() == " a <b> "; }},
        {"Int", [](KQ::iXmlElement* p) { return p->SetElementValue(INT_MIN); }, "-2147483648",
         [](KQ::iXmlElement* p) { return p->GetElementInt() == INT_MIN; }},
        {"DWORD", [](KQ::iXmlElement* p) { return p->SetElementValue(UINT_MAX); }, "4294967295",
         [](KQ::iXmlElement* p) { return p->GetElementDWORD() == UINT_MAX; }},
        {"Float", [](KQ::iXmlElement* p) { return p->SetElementValue(0.1f); }, "0.1",
         [](KQ::iXmlElement* p) { return p->GetElementFloat() == 0.1f; }},
        {"Double", [](KQ::iXmlElement* p) { return p->SetElementValue(1234567.0); }, "1.23457e+06",
         [](KQ::iXmlElement* p) { return p->GetElementDouble() == 1234570.0; }},
        {"ULONGLONG", [](KQ::iXmlElement* p) { return p->SetElementValue(ULLONG_MAX); }, "18446744073709551615",
         [](KQ::iXmlElement* p) { return p->GetElementULONGLONG() == ULLONG_MAX; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        KQ::iXmlElement* pChild = m_pRoot->AddChildElement("e", std::string("previous"));
        EXPECT_EQ(row.set(pChild), 1);
        EXPECT_EQ(pChild->GetElementString(), row.text);
        EXPECT_TRUE(row.readsBack(pChild));
        EXPECT_TRUE(IsAllZero(pChild->GetElementTIME()));
        EXPECT_EQ(pChild->GetElementName(), "e") << "setting the value leaves the name";
    }
}

TEST_F(ElementOwnValue, TimeSetterKeepsTextAndTimeReadIsAllZero) {
    ASSERT_EQ(m_pRoot->SetElementValue(std::string("2024-05-15")), 1);
    EXPECT_EQ(m_pRoot->SetElementValue(SomeTime()), 1);
    EXPECT_EQ(m_pRoot->GetElementString(), "2024-05-15");
    EXPECT_TRUE(IsAllZero(m_pRoot->GetElementTIME()));

    m_pRoot->SetElementValue(std::string(""));
    EXPECT_EQ(m_pRoot->SetElementValue(SomeTime()), 1);
    EXPECT_EQ(m_pRoot->GetElementString(), "");
}

TEST_F(ElementOwnValue, ReadsAcrossForms) {
    m_pRoot->SetElementValue(-5);
    EXPECT_EQ(m_pRoot->GetElementString(), "-5");
    EXPECT_EQ(m_pRoot->GetElementDWORD(), 4294967291u);
    EXPECT_EQ(m_pRoot->GetElementULONGLONG(), 18446744073709551611ull);
    EXPECT_EQ(m_pRoot->GetElementDouble(), -5.0);
    EXPECT_EQ(m_pRoot->GetElementFloat(), -5.0f);

    m_pRoot->SetElementValue(2.5);
    EXPECT_EQ(m_pRoot->GetElementInt(), 0);
    EXPECT_EQ(m_pRoot->GetElementDWORD(), 0u);
    EXPECT_EQ(m_pRoot->GetElementULONGLONG(), 0u);
    EXPECT_EQ(m_pRoot->GetElementFloat(), 2.5f);

    m_pRoot->SetElementValue(std::string("twelve"));
    EXPECT_EQ(m_pRoot->GetElementInt(), 0);
    EXPECT_EQ(m_pRoot->GetElementDouble(), 0.0);
    EXPECT_EQ(m_pRoot->GetElementString(), "twelve") << "a failed read leaves the text";
}

TEST_F(ElementOwnName, AnyTextIsStoredUnchanged) {
    const std::string names[] = {"", "not a name", "<&>\"'", std::string("ab\0c", 4), "x"};
    for (const std::string& strName : names) {
        EXPECT_EQ(m_pRoot->SetElementName(strName), 1);
        EXPECT_EQ(m_pRoot->GetElementName(), strName);
    }
}

// Three children appended to the root stand at depth 2, positions 1 to 3; a
// child of the second stands at depth 3, position 1. The offspring walk
// returns them in that order of depth, then position.
TEST_F(ElementIndices, AppendedChildrenAreNumberedInListOrder) {
    const Hits children = AddChildren(3, "n");
    KQ::iXmlElement* pGrandchild = children[1]->AddChildElement("n");

    EXPECT_EQ(ChildWalk("n"), children);
    EXPECT_EQ(OffspringWalk("n"), (Hits{children[0], children[1], children[2], pGrandchild}));
}

// Deeper elements come later in the offspring walk whatever their place in
// the tree: here a chain of four levels under the first child, and a second
// child at depth 2 that is found before all of them.
TEST_F(ElementIndices, DepthIsParentDepthPlusOne) {
    KQ::iXmlElement* pLevel2 = m_pRoot->AddChildElement("a");
    KQ::iXmlElement* pLevel3 = pLevel2->AddChildElement("n");
    KQ::iXmlElement* pLevel4 = pLevel3->AddChildElement("n");
    KQ::iXmlElement* pLevel5 = pLevel4->AddChildElement("n");
    KQ::iXmlElement* pSecond = m_pRoot->AddChildElement("n");

    EXPECT_EQ(OffspringWalk("n"), (Hits{pSecond, pLevel3, pLevel4, pLevel5}));
}

// A, B, C at positions 1, 2, 3; removing A and appending D gives D position
// 3, the same as C, so a walk that has returned C passes D over.
TEST_F(ElementIndices, RemovalRenumbersNobody) {
    const Hits abc = AddChildren(3, "n");
    ASSERT_EQ(m_pRoot->RemoveChildElement(abc[0]), 1);
    KQ::iXmlElement* pD = m_pRoot->AddChildElement("n");

    EXPECT_EQ(ChildWalk("n"), (Hits{abc[1], abc[2]}));
    EXPECT_EQ(OffspringWalk("n"), (Hits{abc[1], abc[2]}));
    ASSERT_EQ(m_pRoot->RemoveChildElement(abc[2]), 1);
    m_pRoot->ResetChildElementPos();
    EXPECT_EQ(ChildWalk("n"), (Hits{abc[1], pD}));
}

// a(1), b(2), a(3); removing b and appending a third a gives it position 3
// too: the walk returns the older a(3) and passes the new one over.
TEST_F(ElementIndices, RemovalThenAppendRepeatsAPosition) {
    KQ::iXmlElement* pA1 = m_pRoot->AddChildElement("a");
    KQ::iXmlElement* pB = m_pRoot->AddChildElement("b");
    KQ::iXmlElement* pA3 = m_pRoot->AddChildElement("a");
    ASSERT_EQ(m_pRoot->RemoveChildElement(pB), 1);
    m_pRoot->AddChildElement("a");

    EXPECT_EQ(ChildWalk("a"), (Hits{pA1, pA3}));
}

// A(1), B(2); X inserted in front of B gets the count 3, not its place, so
// the list reads A(1), X(3), B(2) and a walk ends after X.
TEST_F(ElementIndices, InsertionTakesTheCountNotThePlace) {
    const Hits ab = AddChildren(2, "n");
    KQ::iXmlElement* pX = m_pRoot->InsertChildElementBefore("n", ab[1]);

    EXPECT_EQ(ChildWalk("n"), (Hits{ab[0], pX})) << "B at position 2 was passed over";
}

// Past depth 2147 the global index no longer fits 32 bits; it then stays at
// the largest int, so a chain is walked down to depth 2147, then one element
// deeper, and the walk ends there.
TEST_F(ElementIndices, GlobalIndexSaturatesPastTheIntRange) {
    Hits chain;
    KQ::iXmlElement* pParent = m_pRoot;
    for (int nDepth = 2; nDepth <= 2160; ++nDepth) {
        pParent = pParent->AddChildElement("d");
        chain.push_back(pParent);
    }
    const Hits hits = OffspringWalk("d");
    // Depths 2 to 2147 in order, then the element at depth 2148.
    ASSERT_EQ(hits.size(), 2147u);
    EXPECT_EQ(hits, Hits(chain.begin(), chain.begin() + 2147));
}

}  // namespace
