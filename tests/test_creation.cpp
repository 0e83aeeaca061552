// Child creation: the eight AddChildElement forms, names, and the teardown of
// a tree too deep for any per-level recursion.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

// Checks how new child elements are appended, named, found and torn down. Each test builds its own
// parser, adds children through the root or through a returned child, and then looks at them by
// pointer, by search or in the printed document. Searches by name are stateful: a repeated
// FindChildElement goes on behind its last hit, so the order of the calls matters and a fresh pass
// needs a reset. The last test builds a very deep chain to exercise the destructor.
TEST(ChildCreation, EveryFormAppendsOneChildWithItsTextForm) {
    struct Row {
        const char* form;
        std::function<KQ::iXmlElement*(KQ::iXmlElement*)> add;
        const char* text;
    };
    const SYSTEMTIME st = {2024, 5, 3, 15, 12, 30, 45, 500};
    // Numbers use the same text forms as attributes. At six significant digits 999999.5 rounds up
    // to 1000000, which no longer fits plain notation and prints as "1e+06". The name-only form
    // and an empty string both give empty text.
    const Row rows[] = {
        {"name only", [](KQ::iXmlElement* p) { return p->AddChildElement("new"); }, ""},
        {"String", [](KQ::iXmlElement* p) { return p->AddChildElement("new", std::string(" v ")); }, " v "},
        {"empty String", [](KQ::iXmlElement* p) { return p->AddChildElement("new", std::string()); }, ""},
        {"Int", [](KQ::iXmlElement* p) { return p->AddChildElement("new", INT_MIN); }, "-2147483648"},
        {"DWORD", [](KQ::iXmlElement* p) { return p->AddChildElement("new", UINT_MAX); }, "4294967295"},
        {"Float", [](KQ::iXmlElement* p) { return p->AddChildElement("new", 0.1f); }, "0.1"},
        {"Double", [](KQ::iXmlElement* p) { return p->AddChildElement("new", 999999.5); }, "1e+06"},
        {"ULONGLONG", [](KQ::iXmlElement* p) { return p->AddChildElement("new", ULLONG_MAX); }, "18446744073709551615"},
        {"SYSTEMTIME", [&st](KQ::iXmlElement* p) { return p->AddChildElement("new", st); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r");
        // An earlier sibling makes the position visible: the new child has to print behind it.
        pRoot->AddChildElement("first", 1);
        KQ::iXmlElement* pNew = row.add(pRoot);
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(pNew->GetElementName(), "new");
        EXPECT_EQ(pNew->GetElementString(), row.text);
        EXPECT_TRUE(IsAllZero(pNew->GetElementTIME()));
        EXPECT_EQ(pRoot->FindChildElement("new"), pNew);
        // An element with no text and no children prints as a single self-closing tag, so the rows
        // with empty text expect "<new/>".
        const std::string strNew = *row.text ? std::string("<new>") + row.text + "</new>" : "<new/>";
        EXPECT_EQ(Doc(pRoot), "<r>\n    <first>1</first>\n    " + strNew + "\n</r>\n")
            << "appended last, no attribute, the earlier child unchanged";
    }
}

TEST(ChildCreation, DuplicateNamesGiveSeparateChildrenInCallOrder) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r");
    KQ::iXmlElement* pFirst = pRoot->AddChildElement("a", 1);
    KQ::iXmlElement* pSecond = pRoot->AddChildElement("a", 2);
    ASSERT_NE(pFirst, pSecond);
    // Each search resumes behind the previous hit: the first child, then the second, then null
    // once the list is used up.
    EXPECT_EQ(pRoot->FindChildElement("a"), pFirst);
    EXPECT_EQ(pRoot->FindChildElement("a"), pSecond);
    EXPECT_EQ(pRoot->FindChildElement("a"), nullptr);
    EXPECT_EQ(Doc(pRoot), "<r>\n    <a>1</a>\n    <a>2</a>\n</r>\n");
}

TEST(ChildCreation, CreationLeavesTheSearchCursorsAlone) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    KQ::iXmlElement* pA1 = pRoot->AddChildElement("a");
    KQ::iXmlElement* pA2 = pRoot->AddChildElement("a");
    // Moves the cursor behind the first "a" before the third is added, so the add happens in the
    // middle of a search.
    ASSERT_EQ(pRoot->FindChildElement("a"), pA1);
    KQ::iXmlElement* pA3 = pRoot->AddChildElement("a");
    EXPECT_EQ(pRoot->FindChildElement("a"), pA2);
    // A child appended during the search is still reached, in its place at the end. Had the add
    // reset the cursor, the search before this one would have returned pA1 again.
    EXPECT_EQ(pRoot->FindChildElement("a"), pA3);
    EXPECT_EQ(pRoot->FindChildElement("a"), nullptr);
}

TEST(ChildCreation, NamesAreStoredUnchangedAndMatchAsZeroTerminatedBytes) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    const std::string strEmbedded("ab\0c", 4);
    KQ::iXmlElement* pEmpty = pRoot->AddChildElement("");
    // The whole four-byte name is stored and returned, although a search compares it only up to
    // the zero byte.
    KQ::iXmlElement* pEmbedded = pRoot->AddChildElement(strEmbedded, std::string("zero"));
    KQ::iXmlElement* pUpper = pRoot->AddChildElement("Item");
    KQ::iXmlElement* pOdd = pRoot->AddChildElement("1 <not> a name");

    EXPECT_EQ(pEmpty->GetElementName(), "");
    EXPECT_EQ(pEmbedded->GetElementName(), strEmbedded);
    EXPECT_EQ(pOdd->GetElementName(), "1 <not> a name");

    struct Row {
        std::string search;
        KQ::iXmlElement* pExpected;
    };
    // Names that hit are paired with near misses: a shorter prefix, a longer name, another case
    // and a trailing space all give null.
    const Row rows[] = {
        {"", pEmpty},      {"ab", pEmbedded},  {strEmbedded, pEmbedded}, {std::string("ab\0x", 4), pEmbedded},
        {"abc", nullptr},  {"a", nullptr},     {"Item", pUpper},         {"item", nullptr},
        {"ITEM", nullptr}, {"Item ", nullptr}, {"1 <not> a name", pOdd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("search \"" + row.search + "\"");
        // Without the reset a row would depend on the ones before it: "ab" moves past pEmbedded,
        // so the next row, which expects the same element, would find nothing.
        pRoot->ResetChildElementPos();
        EXPECT_EQ(pRoot->FindChildElement(row.search), row.pExpected);
    }
}

TEST(ChildCreation, ReturnedChildIsAParentAtOnce) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r");
    // Each call works on the child the previous one returned, so the three names nest instead of
    // becoming siblings, and the output indents four spaces further per level.
    pRoot->AddChildElement("a")->AddChildElement("b")->AddChildElement("c", 3);
    EXPECT_EQ(Doc(pRoot), "<r>\n    <a>\n        <b>\n            <c>3</c>\n        </b>\n    </a>\n</r>\n");
}

// A chain a million elements deep, built and destroyed on a thread whose
// stack is 1 MiB: any recursion per level during teardown overflows it.
TEST(HeavyChildCreation, MillionDeepChainTearsDownOnASmallStack) {
    constexpr int kDepth = 1000000;
    // Declared outside the lambda so that the count can be checked after the parser is gone.
    int nBuilt = 0;
    OnSmallStack(1u << 20, [&nBuilt] {
        // Local to the lambda, so its destructor runs on the small stack too. With 1048576 bytes
        // for a million levels there is about one byte per level, far less than any call frame.
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* pElement = parser.GetCreateRootElement("root");
        for (nBuilt = 0; nBuilt < kDepth; ++nBuilt) {
            pElement = pElement->AddChildElement("level");
        }
    });
    // Confirms that the full depth was reached, since a shorter chain would prove little about the
    // teardown.
    EXPECT_EQ(nBuilt, kDepth);
}

}  // namespace
