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

// Every result of repeated FindChildElement / FindOffspringElement calls until
// the first null.
std::vector<KQ::iXmlElement*> ChildWalk(KQ::iXmlElement* pParent, const std::string& strName) {
    std::vector<KQ::iXmlElement*> hits;
    while (KQ::iXmlElement* pHit = pParent->FindChildElement(strName)) {
        hits.push_back(pHit);
    }
    return hits;
}

std::vector<KQ::iXmlElement*> OffspringWalk(KQ::iXmlElement* pParent, const std::string& strName) {
    std::vector<KQ::iXmlElement*> hits;
    while (KQ::iXmlElement* pHit = pParent->FindOffspringElement(strName)) {
        hits.push_back(pHit);
    }
    return hits;
}

using Hits = std::vector<KQ::iXmlElement*>;

TEST(ElementOwnValue, EverySetterStoresTheTextFormAndReadsBack) {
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
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* pChild = parser.GetCreateRootElement("r")->AddChildElement("e", std::string("previous"));
        EXPECT_EQ(row.set(pChild), 1);
        EXPECT_EQ(pChild->GetElementString(), row.text);
        EXPECT_TRUE(row.readsBack(pChild));
        EXPECT_TRUE(IsAllZero(pChild->GetElementTIME()));
        EXPECT_EQ(pChild->GetElementName(), "e") << "setting the value leaves the name";
    }
}

TEST(ElementOwnValue, TimeSetterKeepsTextAndTimeReadIsAllZero) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    ASSERT_EQ(pRoot->SetElementValue(std::string("2024-05-15")), 1);
    EXPECT_EQ(pRoot->SetElementValue(SomeTime()), 1);
    EXPECT_EQ(pRoot->GetElementString(), "2024-05-15");
    EXPECT_TRUE(IsAllZero(pRoot->GetElementTIME()));

    pRoot->SetElementValue(std::string(""));
    EXPECT_EQ(pRoot->SetElementValue(SomeTime()), 1);
    EXPECT_EQ(pRoot->GetElementString(), "");
}

TEST(ElementOwnValue, ReadsAcrossForms) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();

    pRoot->SetElementValue(-5);
    EXPECT_EQ(pRoot->GetElementString(), "-5");
    EXPECT_EQ(pRoot->GetElementDWORD(), 4294967291u);
    EXPECT_EQ(pRoot->GetElementULONGLONG(), 18446744073709551611ull);
    EXPECT_EQ(pRoot->GetElementDouble(), -5.0);
    EXPECT_EQ(pRoot->GetElementFloat(), -5.0f);

    pRoot->SetElementValue(2.5);
    EXPECT_EQ(pRoot->GetElementInt(), 0);
    EXPECT_EQ(pRoot->GetElementDWORD(), 0u);
    EXPECT_EQ(pRoot->GetElementULONGLONG(), 0u);
    EXPECT_EQ(pRoot->GetElementFloat(), 2.5f);

    pRoot->SetElementValue(std::string("twelve"));
    EXPECT_EQ(pRoot->GetElementInt(), 0);
    EXPECT_EQ(pRoot->GetElementDouble(), 0.0);
    EXPECT_EQ(pRoot->GetElementString(), "twelve") << "a failed read leaves the text";
}

TEST(ElementOwnName, AnyTextIsStoredUnchanged) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    const std::string names[] = {"", "not a name", "<&>\"'", std::string("ab\0c", 4), "x"};
    for (const std::string& strName : names) {
        EXPECT_EQ(pRoot->SetElementName(strName), 1);
        EXPECT_EQ(pRoot->GetElementName(), strName);
    }
}

// Three children appended to the root stand at depth 2, positions 1 to 3; a
// child of the second stands at depth 3, position 1. The offspring walk
// returns them in that order of depth, then position.
TEST(ElementIndices, AppendedChildrenAreNumberedInListOrder) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* p1 = pRoot->AddChildElement("n");
    KQ::iXmlElement* p2 = pRoot->AddChildElement("n");
    KQ::iXmlElement* p3 = pRoot->AddChildElement("n");
    KQ::iXmlElement* pGrandchild = p2->AddChildElement("n");

    EXPECT_EQ(ChildWalk(pRoot, "n"), (Hits{p1, p2, p3}));
    EXPECT_EQ(OffspringWalk(pRoot, "n"), (Hits{p1, p2, p3, pGrandchild}));
}

// Deeper elements come later in the offspring walk whatever their place in
// the tree: here a chain of four levels under the first child, and a second
// child at depth 2 that is found before all of them.
TEST(ElementIndices, DepthIsParentDepthPlusOne) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* pLevel2 = pRoot->AddChildElement("a");
    KQ::iXmlElement* pLevel3 = pLevel2->AddChildElement("n");
    KQ::iXmlElement* pLevel4 = pLevel3->AddChildElement("n");
    KQ::iXmlElement* pLevel5 = pLevel4->AddChildElement("n");
    KQ::iXmlElement* pSecond = pRoot->AddChildElement("n");

    EXPECT_EQ(OffspringWalk(pRoot, "n"), (Hits{pSecond, pLevel3, pLevel4, pLevel5}));
}

// A, B, C at positions 1, 2, 3; removing A and appending D gives D position
// 3, the same as C, so a walk that has returned C passes D over.
TEST(ElementIndices, RemovalRenumbersNobody) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* pA = pRoot->AddChildElement("n");
    KQ::iXmlElement* pB = pRoot->AddChildElement("n");
    KQ::iXmlElement* pC = pRoot->AddChildElement("n");
    ASSERT_EQ(pRoot->RemoveChildElement(pA), 1);
    KQ::iXmlElement* pD = pRoot->AddChildElement("n");

    EXPECT_EQ(ChildWalk(pRoot, "n"), (Hits{pB, pC}));
    EXPECT_EQ(OffspringWalk(pRoot, "n"), (Hits{pB, pC}));
    ASSERT_EQ(pRoot->RemoveChildElement(pC), 1);
    pRoot->ResetChildElementPos();
    EXPECT_EQ(ChildWalk(pRoot, "n"), (Hits{pB, pD}));
}

// a(1), b(2), a(3); removing b and appending a third a gives it position 3
// too: the walk returns the older a(3) and passes the new one over.
TEST(ElementIndices, RemovalThenAppendRepeatsAPosition) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* pA1 = pRoot->AddChildElement("a");
    KQ::iXmlElement* pB = pRoot->AddChildElement("b");
    KQ::iXmlElement* pA3 = pRoot->AddChildElement("a");
    ASSERT_EQ(pRoot->RemoveChildElement(pB), 1);
    pRoot->AddChildElement("a");

    EXPECT_EQ(ChildWalk(pRoot, "a"), (Hits{pA1, pA3}));
}

// A(1), B(2); X inserted in front of B gets the count 3, not its place, so
// the list reads A(1), X(3), B(2) and a walk ends after X.
TEST(ElementIndices, InsertionTakesTheCountNotThePlace) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* pA = pRoot->AddChildElement("n");
    KQ::iXmlElement* pB = pRoot->AddChildElement("n");
    KQ::iXmlElement* pX = pRoot->InsertChildElementBefore("n", pB);

    EXPECT_EQ(ChildWalk(pRoot, "n"), (Hits{pA, pX}));
    pRoot->ResetChildElementPos();
    EXPECT_EQ(pRoot->FindChildElement("n"), pA);
    EXPECT_EQ(pRoot->FindChildElement("n"), pX);
    EXPECT_EQ(pRoot->FindChildElement("n"), nullptr) << "B at position 2 was passed over";
}

// Past depth 2147 the global index no longer fits 32 bits; it then stays at
// the largest int, so a chain is walked down to depth 2147, then one element
// deeper, and the walk ends there.
TEST(ElementIndices, GlobalIndexSaturatesPastTheIntRange) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    std::vector<KQ::iXmlElement*> chain;
    KQ::iXmlElement* pParent = pRoot;
    for (int nDepth = 2; nDepth <= 2160; ++nDepth) {
        pParent = pParent->AddChildElement("d");
        chain.push_back(pParent);
    }
    const Hits hits = OffspringWalk(pRoot, "d");
    // Depths 2 to 2147 in order, then the element at depth 2148.
    ASSERT_EQ(hits.size(), 2147u);
    EXPECT_EQ(hits, Hits(chain.begin(), chain.begin() + 2147));
}

}  // namespace
