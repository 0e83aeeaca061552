// InsertChildElementBefore and InsertChildElementAfter in all value forms.
// List order is read from the printed parent; position and depth indices are
// observed through the walks they decide.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "tree_script.h"

using tree_script::ChildTexts;

namespace {

using Insert = std::function<KQ::iXmlElement*(KQ::iXmlElement* pParent, KQ::iXmlElement* pRef)>;

struct Form {
    const char* title;
    Insert insert;
    std::string text;  // value text the new child must carry
};

// The sixteen operations, all inserting a child named n.
std::vector<Form> Forms(bool bAfter) {
    auto pick = [bAfter](auto before, auto after) -> Insert { return bAfter ? Insert(after) : Insert(before); };
    using E = KQ::iXmlElement*;
    return {
        {"name only",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", r); }),
         ""},
        {"text",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleText, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleText, r); }),
         kSampleText},
        {"int",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleInt, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleInt, r); }),
         kSampleIntText},
        {"DWORD",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleDword, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleDword, r); }),
         kSampleDwordText},
        {"float",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleFloat, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleFloat, r); }),
         kSampleFloatText},
        {"double",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleDouble, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleDouble, r); }),
         kSampleDoubleText},
        {"ULONGLONG",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleUlonglong, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleUlonglong, r); }),
         kSampleUlonglongText},
        {"SYSTEMTIME",
         pick([](E p, E r) { return p->InsertChildElementBefore("n", kSampleTime, r); },
              [](E p, E r) { return p->InsertChildElementAfter("n", kSampleTime, r); }),
         ""},
    };
}

// Parent p (depth 2) with children A(3,1), B(3,2), C(3,3), all named n; B has
// a child of its own. Beside p stands q with a child, and another facade
// holds elements too, so every kind of reference is at hand.
struct Fixture {
    KQ::KQ_GXMLParser parser;
    KQ::KQ_GXMLParser other;
    KQ::iXmlElement* p;
    KQ::iXmlElement* a;
    KQ::iXmlElement* b;
    KQ::iXmlElement* c;
    KQ::iXmlElement* grandchild;
    KQ::iXmlElement* cousin;
    KQ::iXmlElement* foreign;

    Fixture() {
        KQ::iXmlElement* root = parser.GetRootElement();
        p = root->AddChildElement("p");
        a = p->AddChildElement("n", std::string("A"));
        b = p->AddChildElement("n", std::string("B"));
        c = p->AddChildElement("n", std::string("C"));
        grandchild = b->AddChildElement("g");
        cousin = root->AddChildElement("q")->AddChildElement("n", std::string("cousin"));
        foreign = other.GetRootElement()->AddChildElement("n", std::string("foreign"));
    }

    // The texts returned by walking p's children named n from the start.
    std::vector<std::string> ChildWalk() {
        p->ResetChildElementPos();
        return Walk([this] { return p->FindChildElement("n"); });
    }

    // The same walk through the root's offspring search, which orders by
    // depth first: a new child with a wrong depth index would move. The
    // cousin under q shares a global index with A and is never reached.
    std::vector<std::string> OffspringWalk() {
        KQ::iXmlElement* root = parser.GetRootElement();
        root->ResetOffspringElementPos();
        return Walk([root] { return root->FindOffspringElement("n"); });
    }

private:
    static std::vector<std::string> Walk(const std::function<KQ::iXmlElement*()>& next) {
        std::vector<std::string> texts;
        for (KQ::iXmlElement* hit = next(); hit != nullptr && texts.size() < 10; hit = next()) {
            texts.push_back(hit->GetElementString());
        }
        return texts;
    }
};

enum class Ref { A, B, C, Null, Self, Grandchild, Cousin, Foreign };

KQ::iXmlElement* Pick(Fixture& f, Ref ref) {
    switch (ref) {
        case Ref::A: return f.a;
        case Ref::B: return f.b;
        case Ref::C: return f.c;
        case Ref::Null: return nullptr;
        case Ref::Self: return f.p;
        case Ref::Grandchild: return f.grandchild;
        case Ref::Cousin: return f.cousin;
        case Ref::Foreign: return f.foreign;
    }
    return nullptr;
}

struct Placement {
    const char* title;
    Ref ref;
    std::vector<std::string> before;  // list order after Before; "*" is the new child
    std::vector<std::string> after;   // list order after After
};

// The new child always gets position index 4, so a walk that meets it
// skips every older child behind it in the list.
std::vector<std::string> ExpectedWalk(const std::vector<std::string>& order) {
    std::vector<std::string> walk;
    for (const std::string& text : order) {
        walk.push_back(text);
        if (text == "*") {
            break;
        }
    }
    return walk;
}

TEST(Insertion, EveryFormAtEveryKindOfReference) {
    const std::vector<std::string> front = {"*", "A", "B", "C"};
    const std::vector<std::string> back = {"A", "B", "C", "*"};
    const std::vector<Placement> placements = {
        {"reference A", Ref::A, {"*", "A", "B", "C"}, {"A", "*", "B", "C"}},
        {"reference B", Ref::B, {"A", "*", "B", "C"}, {"A", "B", "*", "C"}},
        {"reference C, the last child", Ref::C, {"A", "B", "*", "C"}, back},
        {"null reference", Ref::Null, front, back},
        {"the parent itself", Ref::Self, front, back},
        {"a grandchild", Ref::Grandchild, front, back},
        {"a child of another element", Ref::Cousin, front, back},
        {"an element of another facade", Ref::Foreign, front, back},
    };
    for (bool bAfter : {false, true}) {
        for (const Form& form : Forms(bAfter)) {
            for (const Placement& placement : placements) {
                SCOPED_TRACE(std::string(bAfter ? "After, " : "Before, ") + form.title + ", " + placement.title);
                Fixture f;
                KQ::iXmlElement* x = form.insert(f.p, Pick(f, placement.ref));
                ASSERT_NE(x, nullptr);
                EXPECT_EQ(x->GetElementName(), "n");
                EXPECT_EQ(x->GetElementString(), form.text);

                std::vector<std::string> order = bAfter ? placement.after : placement.before;
                std::vector<std::string> walk = ExpectedWalk(order);
                for (auto* list : {&order, &walk}) {
                    for (std::string& text : *list) {
                        if (text == "*") {
                            text = form.text;
                        }
                    }
                }
                EXPECT_EQ(ChildTexts(f.p), order);
                EXPECT_EQ(f.ChildWalk(), walk);
                EXPECT_EQ(f.OffspringWalk(), walk);
                EXPECT_EQ(ChildTexts(f.other.GetRootElement()), std::vector<std::string>{"foreign"});
                EXPECT_EQ(f.b->FindChildElement("g"), f.grandchild);
            }
        }
    }
}

TEST(Insertion, EmptyParentGetsOneChildAtPositionOne) {
    for (bool bAfter : {false, true}) {
        for (const Form& form : Forms(bAfter)) {
            for (Ref ref : {Ref::Null, Ref::Self, Ref::A}) {
                SCOPED_TRACE(std::string(bAfter ? "After, " : "Before, ") + form.title + ", reference " +
                             std::to_string(static_cast<int>(ref)));
                Fixture f;
                KQ::iXmlElement* empty = f.parser.GetRootElement()->AddChildElement("e");
                KQ::iXmlElement* x = form.insert(empty, ref == Ref::Self ? empty : Pick(f, ref));
                // Position index 1 lets a child appended next, at 2, follow it in a walk.
                KQ::iXmlElement* appended = empty->AddChildElement("n", std::string("next"));
                EXPECT_EQ(empty->FindChildElement("n"), x);
                EXPECT_EQ(empty->FindChildElement("n"), appended);
                EXPECT_EQ(empty->FindChildElement("n"), nullptr);
            }
        }
    }
}

TEST(Insertion, RepeatedInsertionsAndReturnedElementsAsReferences) {
    Fixture f;
    KQ::iXmlElement* x1 = f.p->InsertChildElementBefore("n", std::string("X1"), f.b);
    KQ::iXmlElement* x2 = f.p->InsertChildElementBefore("n", std::string("X2"), f.b);
    EXPECT_EQ(ChildTexts(f.p), (std::vector<std::string>{"A", "X1", "X2", "B", "C"}));
    // Indices 1, 4, 5, 2, 3: the walk rises A, X1, X2 and passes over B and C.
    EXPECT_EQ(f.ChildWalk(), (std::vector<std::string>{"A", "X1", "X2"}));

    KQ::iXmlElement* x3 = f.p->InsertChildElementAfter("n", std::string("X3"), x1);
    KQ::iXmlElement* x0 = f.p->InsertChildElementBefore("n", std::string("X0"), x1);
    EXPECT_EQ(ChildTexts(f.p), (std::vector<std::string>{"A", "X0", "X1", "X3", "X2", "B", "C"}));
    EXPECT_EQ(f.ChildWalk(), (std::vector<std::string>{"A", "X0"}));

    KQ::iXmlElement* grandchild = x2->AddChildElement("n", std::string("under X2"));
    EXPECT_EQ(x2->FindChildElement("n"), grandchild);
    KQ::iXmlElement* underX3 = x3->InsertChildElementAfter("n", std::string("under X3"), x0);
    EXPECT_EQ(x3->FindChildElement("n"), underX3);
    EXPECT_EQ(x3->FindChildElement("n"), nullptr);
}

}  // namespace
