// The typed reads of a named child and the two forms of RemoveChildElement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tree_script.h"

using namespace tree_script;

namespace {

// A typed read takes the first child of that name and looks no further when its text doesn't
// convert: w gives 0 from "not a number", not 5 from the second w. V, a different name by case,
// must not stand in for v.
TEST(ChildReads, FirstMatchOnlyInEveryForm) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetRootElement();
    root->AddChildElement("v", std::string("12"));
    root->AddChildElement("v", std::string("34"));
    root->AddChildElement("w", std::string("not a number"));
    root->AddChildElement("w", std::string("5"));
    root->AddChildElement("d", std::string("2024-01-02 03:04:05"));
    root->AddChildElement("V", std::string("99"));

    struct Row {
        const char* name;
        std::string text;
        int nInt;
        unsigned int nDword;
        float fFloat;
        double dDouble;
        unsigned long long nUlonglong;
    };
    // A text that only begins with digits counts as no number: d reads as 0, not 2024. A name
    // without a child and the empty name give the same empty and zero results.
    const std::vector<Row> rows = {
        {"v", "12", 12, 12u, 12.0f, 12.0, 12ull},
        {"w", "not a number", 0, 0u, 0.0f, 0.0, 0ull},
        {"d", "2024-01-02 03:04:05", 0, 0u, 0.0f, 0.0, 0ull},
        {"missing", "", 0, 0u, 0.0f, 0.0, 0ull},
        {"", "", 0, 0u, 0.0f, 0.0, 0ull},
    };
    // A second pass over the same rows must give the same results, so no read may depend on one
    // made before it.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(root->GetChildElementString(row.name), row.text);
            EXPECT_EQ(root->GetChildElementInt(row.name), row.nInt);
            EXPECT_EQ(root->GetChildElementDWORD(row.name), row.nDword);
            EXPECT_EQ(root->GetChildElementFloat(row.name), row.fFloat);
            EXPECT_EQ(root->GetChildElementDouble(row.name), row.dDouble);
            EXPECT_EQ(root->GetChildElementULONGLONG(row.name), row.nUlonglong);
            EXPECT_TRUE(IsAllZero(root->GetChildElementTIME(row.name)));
        }
    }
}

// Reads of every form between the steps of a walk, on the parent and on
// the child that holds a walk of its own.
TEST(ChildReads, TouchNoCursor) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetRootElement();
    KQ::iXmlElement* v1 = root->AddChildElement("v", std::string("1"));
    KQ::iXmlElement* v2 = root->AddChildElement("v", std::string("2"));
    KQ::iXmlElement* i1 = v1->AddChildElement("i", std::string("7"));
    KQ::iXmlElement* i2 = v1->AddChildElement("i", std::string("8"));
    auto readAll = [](KQ::iXmlElement* pElement, const std::string& name) {
        pElement->GetChildElementString(name);
        pElement->GetChildElementInt(name);
        pElement->GetChildElementDWORD(name);
        pElement->GetChildElementFloat(name);
        pElement->GetChildElementDouble(name);
        pElement->GetChildElementULONGLONG(name);
        pElement->GetChildElementTIME(name);
    };

    // Each of the four walks, by child and by offspring on root and on v1, is moved to its first
    // hit, so that a reset and an extra step would both show afterwards.
    ASSERT_EQ(root->FindChildElement("v"), v1);
    ASSERT_EQ(root->FindOffspringElement("v"), v1);
    ASSERT_EQ(v1->FindChildElement("i"), i1);
    ASSERT_EQ(v1->FindOffspringElement("i"), i1);
    readAll(root, "v");
    // i is no direct child of root, only a descendant, so these reads have no child to match.
    readAll(root, "i");
    readAll(v1, "i");
    readAll(v1, "x");
    EXPECT_EQ(root->GetChildElementString("v"), "1");
    // Had a read reset this cursor, v1 would come back here; had it advanced the cursor, the
    // search would find nothing.
    EXPECT_EQ(root->FindChildElement("v"), v2);
    EXPECT_EQ(root->FindOffspringElement("v"), v2);
    EXPECT_EQ(v1->FindChildElement("i"), i2);
    EXPECT_EQ(v1->FindOffspringElement("i"), i2);
}

TEST(RemoveByPointer, RemovesExactlyThatDirectChild) {
    KQ::KQ_GXMLParser parser;
    KQ::KQ_GXMLParser other;
    KQ::iXmlElement* root = parser.GetRootElement();
    KQ::iXmlElement* a1 = root->AddChildElement("a", std::string("1"));
    KQ::iXmlElement* a2 = root->AddChildElement("a", std::string("2"));
    KQ::iXmlElement* a3 = root->AddChildElement("a", std::string("3"));
    KQ::iXmlElement* grandchild = a1->AddChildElement("a", std::string("g"));
    KQ::iXmlElement* foreign = other.GetRootElement()->AddChildElement("a", std::string("f"));
    const std::vector<std::string> all = {"1", "2", "3"};

    // None of these is a direct child of root, though grandchild and foreign share the name a. The
    // cast gives the braced list a single element type, which a bare nullptr beside the pointers
    // would not.
    for (KQ::iXmlElement* pNotChild :
         {static_cast<KQ::iXmlElement*>(nullptr), root, grandchild, foreign, other.GetRootElement()}) {
        EXPECT_EQ(root->RemoveChildElement(pNotChild), 0);
        EXPECT_EQ(ChildTexts(root), all);
    }
    // This also moves a1's cursor past grandchild, which the searches after the removals rely on.
    EXPECT_EQ(a1->FindChildElement("a"), grandchild);
    EXPECT_EQ(ChildTexts(other.GetRootElement()), std::vector<std::string>{"f"});

    // Identity, not name or place: the middle one of three equal names goes.
    EXPECT_EQ(root->RemoveChildElement(a2), 1);
    EXPECT_EQ(ChildTexts(root), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(root->RemoveChildElement(a3), 1);
    EXPECT_EQ(ChildTexts(root), std::vector<std::string>{"1"});
    EXPECT_EQ(a1->GetElementString(), "1");
    // Removing a1's siblings left its cursor past grandchild, so the search finds nothing until
    // ResetChildElementPos starts it over.
    EXPECT_EQ(a1->FindChildElement("a"), nullptr);
    a1->ResetChildElementPos();
    EXPECT_EQ(a1->FindChildElement("a"), grandchild);
}

TEST(RemoveByName, RemovesEveryMatchAndKeepsTheRestInOrder) {
    struct Row {
        const char* title;
        std::string name;
        // 1 if anything was removed, not the number removed: the name a takes out three children
        // and still gives 1.
        int result;
        std::vector<std::string> left;
    };
    // Children a:1, b:2, a:3, a:4, A:5, ab:6, empty name:7.
    const std::vector<Row> rows = {
        {"adjacent and separate matches", "a", 1, {"2", "5", "6", "7"}},
        {"a single match", "b", 1, {"1", "3", "4", "5", "6", "7"}},
        {"no match", "c", 0, {"1", "2", "3", "4", "5", "6", "7"}},
        {"letter case counts", "B", 0, {"1", "2", "3", "4", "5", "6", "7"}},
        {"a longer name is no prefix match", "ab", 1, {"1", "2", "3", "4", "5", "7"}},
        {"bytes after a zero byte don't count", std::string("a\0b", 3), 1, {"2", "5", "6", "7"}},
        {"the empty name", "", 1, {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetRootElement();
        const char* names[] = {"a", "b", "a", "a", "A", "ab", ""};
        for (int i = 0; i < 7; ++i) {
            // The text is the place counted from 1, so ChildTexts shows which of the equal names
            // are left.
            root->AddChildElement(names[i], std::to_string(i + 1));
        }
        EXPECT_EQ(root->RemoveChildElement(row.name), row.result);
        EXPECT_EQ(ChildTexts(root), row.left);
        // One call takes every match, so a second finds none.
        EXPECT_EQ(root->RemoveChildElement(row.name), 0);
    }
}

TEST(RemoveSubtree, DescendantsGoAndSiblingsStay) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("r");
    KQ::iXmlElement* doomed = root->AddChildElement("doomed");
    KQ::iXmlElement* kept = root->AddChildElement("kept");
    KQ::iXmlElement* keptChild = kept->AddChildElement("k", std::string("deep"));
    KQ::iXmlElement* below = doomed->AddChildElement("k")->AddChildElement("k");
    below->AddAttribute("x", 1);
    below->AddChildElement("k", std::string("deeper"));

    EXPECT_EQ(root->RemoveChildElement(doomed), 1);
    // Three of the four k elements were under doomed; a single hit followed by none shows that
    // they left the offspring search with it.
    EXPECT_EQ(root->FindOffspringElement("k"), keptChild);
    EXPECT_EQ(root->FindOffspringElement("k"), nullptr);
    EXPECT_EQ(parser.GetXml(), "<r>\n    <kept>\n        <k>deep</k>\n    </kept>\n</r>\n");

    // The same again for removal by name, as the pointer form was used above; doomed gets a new
    // element because the old one has been removed.
    doomed = root->AddChildElement("doomed");
    doomed->AddChildElement("k")->AddChildElement("k");
    EXPECT_EQ(root->RemoveChildElement("doomed"), 1);
    EXPECT_EQ(parser.GetXml(), "<r>\n    <kept>\n        <k>deep</k>\n    </kept>\n</r>\n");
}

// Removal renumbers nothing and leaves the parent's cursors where they were.
TEST(RemoveAndCursors, WorkedExamples) {
    // A label holds the name, the depth and the position index, with root at depth 1. A child
    // search returns the next match after the cursor's index, and a new child gets the number of
    // children left plus one. In the second case the cursor stands at 3 when both a are removed;
    // with only b left the new a gets index 2, so the walk passes it by until ResetChild. In the
    // fourth, A is removed and D gets index 3 like C; the walk goes from 2 to 3 and ends without
    // returning D.
    RunCases({
        {"removing the last hit: the walk goes on by index",
         {Add("root", "a", "a(2,1)"), Add("root", "b", "b(2,2)"), Add("root", "a", "a(2,3)"),
          Child("root", "a", "a(2,1)"), RemovePointer("root", "a(2,1)"), Child("root", "a", "a(2,3)"),
          Child("root", "a", "")}},
        {"the cursor outlives the children it counted",
         {Add("root", "a", "a(2,1)"), Add("root", "b", "b(2,2)"), Add("root", "a", "a(2,3)"),
          Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,3)"), RemoveName("root", "a"),
          Add("root", "a", "a(2,2) new"), Child("root", "a", ""), ReadString("root", "a", "a(2,2) new"),
          ResetChild("root"), Child("root", "a", "a(2,2) new")}},
        {"the offspring cursor outlives a removal too",
         {Add("root", "x", "x(2,1)"), Add("x(2,1)", "k", "k(3,1)"), Add("x(2,1)", "k", "k(3,2)"),
          Offspring("root", "k", "k(3,1)"), Offspring("root", "k", "k(3,2)"), RemoveName("x(2,1)", "k"),
          Add("x(2,1)", "k", "k(3,1) new"), Offspring("root", "k", ""), ResetOffspring("root"),
          Offspring("root", "k", "k(3,1) new")}},
        {"siblings keep their indices: an append after a removal repeats one",
         {Add("root", "n", "A(2,1)"), Add("root", "n", "B(2,2)"), Add("root", "n", "C(2,3)"),
          RemovePointer("root", "A(2,1)"), Add("root", "n", "D(2,3)"), Child("root", "n", "B(2,2)"),
          Child("root", "n", "C(2,3)"), Child("root", "n", ""), Offspring("root", "n", "B(2,2)"),
          Offspring("root", "n", "C(2,3)"), Offspring("root", "n", "")}},
        {"a removed child's own walks don't matter to its parent's",
         {Add("root", "a", "a(2,1)"), Add("a(2,1)", "i", "i(3,1)"), Add("root", "a", "a(2,2)"),
          Child("a(2,1)", "i", "i(3,1)"), RemovePointer("root", "a(2,1)"), Child("root", "a", "a(2,2)"),
          Child("root", "a", "")}},
    });
}

}  // namespace
