// The exported facade: the root element's identity and renaming, and the
// facade's ownership rules.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

// Both checks run at compile time, so a facade that became copyable or assignable would stop the
// build instead of failing a test.
static_assert(!std::is_copy_constructible<KQ::KQ_GXMLParser>::value, "a facade must not be copyable");
static_assert(!std::is_copy_assignable<KQ::KQ_GXMLParser>::value, "a facade must not be assignable");

TEST(FacadeRoot, FreshRootIsEmpty) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetElementName(), "");
    EXPECT_EQ(pRoot->GetElementString(), "");
    EXPECT_EQ(pRoot->GetElementInt(), 0);
    // The root's own name is "" as well, so null here also shows that neither search returns the
    // element it starts from.
    EXPECT_EQ(pRoot->FindChildElement(""), nullptr);
    EXPECT_EQ(pRoot->FindOffspringElement(""), nullptr);
    EXPECT_EQ(pRoot->RemoveAttribute(""), 0);
    pRoot->SetElementName("r");
    EXPECT_EQ(Doc(pRoot), "<r/>\n") << "no attributes, no children, no text";
}

TEST(FacadeRoot, SamePointerBeforeAndAfterOtherCalls) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    EXPECT_EQ(parser.GetCreateRootElement("a"), pRoot);
    pRoot->AddChildElement("child")->AddChildElement("grandchild");
    pRoot->AddAttribute("id", 1);
    // The text is read into the root that already has a child and an attribute. The root is not
    // replaced, so a pointer taken before the call still equals the one returned after it.
    EXPECT_EQ(parser.Parser("<doc><x/></doc>"), 1);
    EXPECT_EQ(parser.GetRootElement(), pRoot);
    EXPECT_EQ(parser.GetCreateRootElement(""), pRoot);
    EXPECT_EQ(parser.GetRootElement(), pRoot);
}

TEST(FacadeRoot, RenameKeepsValueAttributesChildrenAndCursors) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("first");
    pRoot->SetElementValue(std::string("text"));
    pRoot->AddAttribute("id", 7);
    KQ::iXmlElement* pFirstItem = pRoot->AddChildElement("item", 1);
    KQ::iXmlElement* pSecondItem = pRoot->AddChildElement("item", 2);
    // This call moves the child cursor past the first item. Without it, the search after the
    // rename could not tell a kept cursor from a reset one, as both would give the first item.
    ASSERT_EQ(pRoot->FindChildElement("item"), pFirstItem);

    ASSERT_EQ(parser.GetCreateRootElement("second"), pRoot);
    EXPECT_EQ(pRoot->GetElementName(), "second");
    EXPECT_EQ(pRoot->GetElementString(), "text");
    EXPECT_EQ(pRoot->GetAttributeInt("id"), 7);
    EXPECT_EQ(pRoot->FindChildElement("item"), pSecondItem) << "the child search went on where it was";
    EXPECT_EQ(pRoot->FindChildElement("item"), nullptr);

    // An empty name is stored like any other: the root goes from "second" to "", and the attribute
    // stays.
    EXPECT_EQ(parser.GetCreateRootElement(""), pRoot);
    EXPECT_EQ(pRoot->GetElementName(), "");
    EXPECT_EQ(pRoot->GetAttributeInt("id"), 7);
}

TEST(FacadeRoot, RenameAfterParseKeepsWhatWasRead) {
    KQ::KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<doc a=\"1\"><item>x</item></doc>"), 1);
    // Parsing has named the root "doc". The rename replaces that name alone, and the printed start
    // and end tags both take the new one.
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("renamed");
    EXPECT_EQ(pRoot->GetAttributeInt("a"), 1);
    EXPECT_EQ(pRoot->GetChildElementString("item"), "x");
    EXPECT_EQ(parser.GetXml(), "<renamed a=\"1\">\n    <item>x</item>\n</renamed>\n");
}

TEST(FacadeRoot, SeparateFacadesShareNothing) {
    KQ::KQ_GXMLParser first;
    KQ::KQ_GXMLParser second;
    // Both facades are alive here, so different addresses mean two separate root objects.
    ASSERT_NE(first.GetRootElement(), second.GetRootElement());
    first.GetCreateRootElement("one")->AddChildElement("only-in-first");
    second.GetCreateRootElement("two");
    EXPECT_EQ(second.GetRootElement()->FindChildElement("only-in-first"), nullptr);
    // Read after the second root was named "two": a name shared between the facades would show up
    // here as "two" instead of "one".
    EXPECT_EQ(first.GetRootElement()->GetElementName(), "one");
}

}  // namespace
