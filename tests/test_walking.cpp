// Walking a tree through the facade: parents, children and siblings, their
// number, and the attributes as printing writes them. A plain model of the
// tree, kept beside it through random programs of appends, insertions,
// removals by pointer (long runs of them too) and by name, attribute changes
// and reads merged into the root, says what every walk must give after every
// step; pointers that are no element of the facade are checked to give
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KQ_XMLParser.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

// A node holds a borrowed pointer to the facade's element and owns its child nodes. Children sit
// behind unique_ptr, so a ModelNode keeps its address while the vector around it grows or shifts,
// and the raw parent pointers stay valid.
struct ModelNode {
    iXmlElement* p = nullptr;
    ModelNode* parent = nullptr;
    std::vector<std::unique_ptr<ModelNode>> children;
    std::vector<std::pair<std::string, std::string>> attributes;  // every record, in order
};

// The attributes as printing writes them, transcribed plainly: each name
// (up to its first zero byte) once, where its first record stands, with the
// value of its last record.
std::vector<std::pair<std::string, std::string>> Printed(const ModelNode& node) {
    // With no zero byte, find gives npos and substr returns the whole name, so ordinary names are
    // their own key.
    const auto key = [](const std::string& strName) { return strName.substr(0, strName.find('\0')); };
    std::vector<std::pair<std::string, std::string>> printed;
    for (std::size_t i = 0; i < node.attributes.size(); ++i) {
        bool bSeen = false;
        for (std::size_t j = 0; j < i; ++j) {
            bSeen = bSeen || key(node.attributes[j].first) == key(node.attributes[i].first);
        }
        if (bSeen) {
            continue;
        }
        // The scan covers the records before and after i and keeps overwriting, so the last match
        // wins. Records a=1, b=2, a=3 give a=3, b=2: a keeps its first place and takes the value
        // 3.
        std::string strValue;
        for (const auto& record : node.attributes) {
            if (key(record.first) == key(node.attributes[i].first)) {
                strValue = record.second;
            }
        }
        // The first record's full name goes out, zero byte and tail included; the shortened key
        // serves for comparing alone.
        printed.emplace_back(node.attributes[i].first, strValue);
    }
    return printed;
}

// Every answer the walks give for one element, against its model node.
void CheckNode(KQ_GXMLParser& parser, const ModelNode& node) {
    // The ASSERT macros return from this function alone, so a caller that must stop on a mismatch
    // wraps the call in ASSERT_NO_FATAL_FAILURE, as Check does.
    const iXmlElement* p = node.p;
    ASSERT_EQ(parser.GetParentElement(p), node.parent != nullptr ? node.parent->p : nullptr);
    ASSERT_EQ(parser.GetChildElementCount(p), static_cast<int>(node.children.size()));
    ASSERT_EQ(parser.GetFirstChildElement(p), node.children.empty() ? nullptr : node.children.front()->p);
    ASSERT_EQ(parser.GetLastChildElement(p), node.children.empty() ? nullptr : node.children.back()->p);
    // Sibling links are checked from the parent's side, in both directions. The two end children
    // must give null outwards. The root is no one's child here, so its missing sibling shows in
    // Check, where the climb has to end at it.
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const iXmlElement* pChild = node.children[i]->p;
        ASSERT_EQ(parser.GetNextSiblingElement(pChild),
                  i + 1 < node.children.size() ? node.children[i + 1]->p : nullptr);
        ASSERT_EQ(parser.GetPreviousSiblingElement(pChild), i > 0 ? node.children[i - 1]->p : nullptr);
    }
    const auto printed = Printed(node);
    ASSERT_EQ(parser.GetAttributeCount(p), static_cast<int>(printed.size()));
    for (std::size_t i = 0; i < printed.size(); ++i) {
        ASSERT_EQ(parser.GetAttributeName(p, static_cast<int>(i)), printed[i].first) << i;
        ASSERT_EQ(parser.GetAttributeValue(p, static_cast<int>(i)), printed[i].second) << i;
    }
    // The nearest index on either side of the valid range and one far beyond it must give empty
    // text. For a node without attributes the second value is 0, so the first index is already
    // outside.
    for (const int nOutside : {-1, static_cast<int>(printed.size()), 1 << 30}) {
        ASSERT_EQ(parser.GetAttributeName(p, nOutside), "");
        ASSERT_EQ(parser.GetAttributeValue(p, nOutside), "");
    }
}

// A pointer that is no element of the facade gives nothing from any walk.
void CheckRefused(KQ_GXMLParser& parser, const iXmlElement* p) {
    // EXPECT rather than ASSERT lets one bad pointer report each walk that answered it, and leaves
    // the caller running.
    EXPECT_EQ(parser.GetParentElement(p), nullptr);
    EXPECT_EQ(parser.GetFirstChildElement(p), nullptr);
    EXPECT_EQ(parser.GetLastChildElement(p), nullptr);
    EXPECT_EQ(parser.GetNextSiblingElement(p), nullptr);
    EXPECT_EQ(parser.GetPreviousSiblingElement(p), nullptr);
    EXPECT_EQ(parser.GetChildElementCount(p), 0);
    EXPECT_EQ(parser.GetAttributeCount(p), 0);
    EXPECT_EQ(parser.GetAttributeName(p, 0), "");
    EXPECT_EQ(parser.GetAttributeValue(p, 0), "");
}

// Drives one facade and its model through the same random edits. Step changes both sides and Check
// compares them, so an edit made on one side alone shows up at the next Check. A second facade
// supplies pointers that are real elements, but not of the facade under test.
class WalkModel {
public:
    explicit WalkModel(std::uint32_t nSeed) : m_rng(nSeed) {
        m_root.p = m_parser.GetRootElement();
        // The foreign element gets a parent and an attribute, so a facade that followed its
        // pointer instead of refusing it would give answers that CheckRefused can tell from
        // nothing.
        m_foreign = m_other.GetRootElement()->AddChildElement("a");
        m_foreign->AddAttribute("a", "1");
    }

    // One random edit at one random node, the root included. Two case labels on an action double
    // its odds out of 13. An ASSERT failing in a helper returns from that helper only; the caller
    // notices it through ASSERT_NO_FATAL_FAILURE around Step.
    void Step() {
        ModelNode& node = *RandomNode();
        switch (Between(0, 12)) {
            case 0:
            case 1: Append(node, Name()); break;
            case 2: {
                for (int i = Between(5, 40); i > 0; --i) {
                    Append(node, Name());
                }
                break;
            }
            case 3: Insert(node, false); break;
            case 4: Insert(node, true); break;
            case 5:
            case 6: RemoveOne(node); break;
            case 7: RemoveRun(node); break;
            case 8: RemoveNamed(node, Name()); break;
            case 9:
            case 10: {
                // One time in four a burst of 5 to 30 records goes to the same element, which
                // makes long lists full of repeated names. A repeated name must still be accepted
                // with 1 and is kept in the model as a further record.
                const int nRecords = Chance(4) ? Between(5, 30) : 1;
                for (int i = 0; i < nRecords; ++i) {
                    const std::string strName = AttributeName();
                    const std::string strValue = std::to_string(Between(0, 99));
                    ASSERT_EQ(node.p->AddAttribute(strName, strValue), 1);
                    node.attributes.emplace_back(strName, strValue);
                }
                break;
            }
            case 11: RemoveAttribute(node, AttributeName()); break;
            default: MergeRead(); break;
        }
    }

    // Compares the whole tree after a step: first node by node against the model, then as one walk
    // in document order, and last with pointers the facade must refuse. It draws from the same
    // generator as Step, so adding or dropping a draw here changes the later edits of a seed.
    void Check() {
        std::vector<const ModelNode*> preorder;
        std::vector<const ModelNode*> pending{&m_root};
        while (!pending.empty()) {
            const ModelNode* pNode = pending.back();
            pending.pop_back();
            preorder.push_back(pNode);
            ASSERT_NO_FATAL_FAILURE(CheckNode(m_parser, *pNode));
            // Children go on the stack in reverse so that the first one is popped next. For
            // children a and b, b is pushed, then a, and a with its subtree comes out before b,
            // which is document order.
            for (auto it = pNode->children.rbegin(); it != pNode->children.rend(); ++it) {
                pending.push_back(it->get());
            }
        }
        // The whole tree in document order by first child and next sibling,
        // climbing through the parents.
        std::vector<const iXmlElement*> walked;
        const iXmlElement* p = m_root.p;
        while (p != nullptr) {
            walked.push_back(p);
            if (const iXmlElement* pChild = m_parser.GetFirstChildElement(p)) {
                p = pChild;
                continue;
            }
            // Climbs until an element has a next sibling. In a root with children a and b, where b
            // holds c, the walk leaves c, finds nothing after c, b or the root, and becomes null
            // at the root's parent, which ends the outer loop.
            while (p != nullptr && m_parser.GetNextSiblingElement(p) == nullptr) {
                p = m_parser.GetParentElement(p);
            }
            p = p != nullptr ? m_parser.GetNextSiblingElement(p) : nullptr;
        }
        // The sizes are compared first because the loop below indexes preorder by positions in
        // walked.
        ASSERT_EQ(walked.size(), preorder.size());
        for (std::size_t i = 0; i < walked.size(); ++i) {
            ASSERT_EQ(walked[i], preorder[i]->p) << i;
        }

        // The removed list keeps growing over a seed's steps, and an old address in it may belong
        // to a live element again. Such an address must be answered, so it is left out of the
        // refusal check.
        std::set<const iXmlElement*> live;
        for (const ModelNode* pNode : preorder) {
            live.insert(pNode->p);
        }
        // A removed element's address may hold a new element by now.
        for (const iXmlElement* pGone : m_removed) {
            if (live.count(pGone) == 0) {
                CheckRefused(m_parser, pGone);
            }
        }
        CheckRefused(m_parser, nullptr);
        CheckRefused(m_parser, m_foreign);
        CheckRefused(m_parser, m_other.GetRootElement());
        const iXmlElement* pAny =
            preorder[static_cast<std::size_t>(Between(0, static_cast<int>(preorder.size()) - 1))]->p;
        // An address eight bytes past a live element's start is not the address the facade handed
        // out, so it must be refused like a foreign one.
        CheckRefused(m_parser, reinterpret_cast<const iXmlElement*>(reinterpret_cast<const char*>(pAny) + 8));
    }

    std::size_t Size() const { return Count(m_root); }

private:
    // Counts the node itself too, so the root alone gives 1.
    static std::size_t Count(const ModelNode& node) {
        std::size_t n = 1;
        for (const auto& child : node.children) {
            n += Count(*child);
        }
        return n;
    }

    // Both ends are included, and nLow must not exceed nHigh, so callers that pick an index make
    // sure the list is not empty before they pass size - 1.
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_rng); }
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }
    // Four names, a to d, make same-named siblings common, so a removal by name often takes
    // several children at once.
    std::string Name() { return std::string(1, static_cast<char>('a' + Between(0, 3))); }
    // Names that share their bytes up to a zero byte print as one.
    std::string AttributeName() {
        static const char* const names[] = {"k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
        // One time in three the choice narrows to k and l, so repeated names turn up often even in
        // short lists.
        std::string strName = names[Between(0, Chance(3) ? 1 : 9)];
        if (Chance(10)) {
            // The zero byte is built by count, because a literal "\0" would convert to an empty
            // string. The result, such as k, zero byte, 1, has the key k and so shares its place
            // with a plain k.
            strName += std::string(1, '\0') + std::to_string(Between(0, 1));
        }
        return strName;
    }

    // Gathers the nodes and picks one with equal chance. The list holds at least the root, so the
    // range is valid. The returned pointer lasts until an edit removes that node or an ancestor of
    // it.
    ModelNode* RandomNode() {
        std::vector<ModelNode*> nodes;
        std::vector<ModelNode*> pending{&m_root};
        while (!pending.empty()) {
            ModelNode* pNode = pending.back();
            pending.pop_back();
            nodes.push_back(pNode);
            for (auto& child : pNode->children) {
                pending.push_back(child.get());
            }
        }
        return nodes[static_cast<std::size_t>(Between(0, static_cast<int>(nodes.size()) - 1))];
    }

    // The new element's pointer is stored without a check; the Check that follows the step
    // compares its place and its parent with the model.
    void Append(ModelNode& node, const std::string& strName) {
        auto child = std::make_unique<ModelNode>();
        child->p = node.p->AddChildElement(strName);
        child->parent = &node;
        node.children.push_back(std::move(child));
    }

    // Next to a child, or with a reference that is none (null, a removed
    // element, another facade's), at the front or the end.
    void Insert(ModelNode& node, bool bAfter) {
        // This is the place used when the reference is no child of the node: the end for an
        // insertion after, the front for one before.
        std::size_t nPlace = bAfter ? node.children.size() : 0;
        iXmlElement* pReference = nullptr;
        if (!node.children.empty() && !Chance(4)) {
            const auto nChild = static_cast<std::size_t>(Between(0, static_cast<int>(node.children.size()) - 1));
            pReference = node.children[nChild]->p;
            // With children x, y, z and y as the reference, nChild is 1: inserting after gives
            // place 2, between y and z, and inserting before gives place 1, which moves y to 2.
            nPlace = bAfter ? nChild + 1 : nChild;
        } else if (Chance(2)) {
            // When no child is chosen, half the cases pass another facade's element and the rest
            // leave the reference null. Both must act as no reference at all.
            pReference = m_foreign;
        }
        auto child = std::make_unique<ModelNode>();
        const std::string strName = Name();
        child->p = bAfter ? node.p->InsertChildElementAfter(strName, pReference)
                          : node.p->InsertChildElementBefore(strName, pReference);
        child->parent = &node;
        node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(nPlace), std::move(child));
    }

    // Removing an element takes its subtree with it, so the descendants' addresses are recorded
    // too. It has to run while the model nodes still exist, since the pointers are read from them.
    void NoteRemoved(const ModelNode& node) {
        m_removed.push_back(node.p);
        for (const auto& child : node.children) {
            NoteRemoved(*child);
        }
    }

    // The order matters: the addresses are noted first, the facade then removes by the pointer the
    // model still holds, and the model node goes last.
    void RemoveAt(ModelNode& node, std::size_t nChild) {
        NoteRemoved(*node.children[nChild]);
        ASSERT_EQ(node.p->RemoveChildElement(node.children[nChild]->p), 1);
        node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(nChild));
    }

    void RemoveOne(ModelNode& node) {
        if (!node.children.empty()) {
            RemoveAt(node, static_cast<std::size_t>(Between(0, static_cast<int>(node.children.size()) - 1)));
        }
    }

    // Neighbours removed one by one in a random order leave runs of holes
    // that join from both sides.
    void RemoveRun(ModelNode& node) {
        if (node.children.size() < 2) {
            return;
        }
        const int nSize = static_cast<int>(node.children.size());
        // Stopping the start at nSize - 2 leaves room for two neighbours at least. With five
        // children and nFirst 3, nLength can only be 2.
        const int nFirst = Between(0, nSize - 2);
        const int nLength = Between(2, nSize - nFirst);
        // The run is kept as pointers, not indexes, because each removal shifts the places of the
        // children behind it.
        std::vector<iXmlElement*> run;
        for (int i = nFirst; i < nFirst + nLength; ++i) {
            run.push_back(node.children[static_cast<std::size_t>(i)]->p);
        }
        std::shuffle(run.begin(), run.end(), m_rng);
        for (iXmlElement* p : run) {
            std::size_t nChild = 0;
            // The search needs no end test: each pointer in the run is distinct and still in the
            // list until its own turn comes.
            while (node.children[nChild]->p != p) {
                ++nChild;
            }
            RemoveAt(node, nChild);
        }
    }

    // Expects a removal by name to take the direct children of that name, however many there are,
    // and to return 1 if there was one and 0 if not. The model is edited first because NameOf
    // reads the name from the element, which must still exist then.
    void RemoveNamed(ModelNode& node, const std::string& strName) {
        bool bAny = false;
        // Going backwards, an erase moves only children already looked at. The test i-- > 0 also
        // ends the loop properly for an unsigned index and for an empty list.
        for (std::size_t i = node.children.size(); i-- > 0;) {
            if (NameOf(*node.children[i]) == strName) {
                NoteRemoved(*node.children[i]);
                node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(i));
                bAny = true;
            }
        }
        ASSERT_EQ(node.p->RemoveChildElement(strName), bAny ? 1 : 0);
    }

    // The model stores no names, so this asks the facade and may be used for live elements only.
    static std::string NameOf(const ModelNode& node) { return node.p->GetElementName(); }

    void RemoveAttribute(ModelNode& node, const std::string& strName) {
        const std::string strKey = strName.substr(0, strName.find('\0'));
        for (auto it = node.attributes.begin(); it != node.attributes.end(); ++it) {
            if (it->first.substr(0, it->first.find('\0')) == strKey) {
                // One record goes, the first with that key. From k=1, l=2, k=3 a removal of k
                // leaves l=2, k=3, so k now prints second. The erase invalidates the iterator,
                // hence the return straight after it.
                node.attributes.erase(it);
                ASSERT_EQ(node.p->RemoveAttribute(strName), 1);
                return;
            }
        }
        ASSERT_EQ(node.p->RemoveAttribute(strName), 0);
    }

    // A read merges its attributes and children into the root.
    void MergeRead() {
        ASSERT_EQ(m_parser.Parser("<r k='read' s='1'><a/><b><c/></b></r>"), 1);
        // The read's attributes are added as new records even if the root already has a k, so k
        // then keeps its first place and prints the value read.
        m_root.attributes.emplace_back("k", "read");
        m_root.attributes.emplace_back("s", "1");
        // The two elements just read are the root's last children, so they are reached from the
        // end: b is the last and a the one before it. This holds however many children the root
        // had before.
        iXmlElement* pA = m_parser.GetLastChildElement(m_root.p);
        iXmlElement* pB = pA;
        pA = m_parser.GetPreviousSiblingElement(pB);
        ASSERT_NE(pA, nullptr);
        for (iXmlElement* p : {pA, pB}) {
            auto child = std::make_unique<ModelNode>();
            child->p = p;
            child->parent = &m_root;
            m_root.children.push_back(std::move(child));
        }
        auto grandchild = std::make_unique<ModelNode>();
        grandchild->p = pB->FindChildElement("c");
        // Finding c moved b's search position, so it is set back.
        pB->ResetChildElementPos();
        // The loop above pushed a and then b, so back() is b's model node, the parent of c.
        grandchild->parent = m_root.children.back().get();
        m_root.children.back()->children.push_back(std::move(grandchild));
    }

    // Shared by Step, Check and the shuffle. A seed replays the same edits with the same standard
    // library; the distributions and std::shuffle may draw differently in another one.
    std::mt19937 m_rng;
    KQ_GXMLParser m_parser;
    KQ_GXMLParser m_other;
    iXmlElement* m_foreign = nullptr;
    ModelNode m_root;
    // Kept as addresses to hand to the walks; the test itself does not read through them.
    std::vector<const iXmlElement*> m_removed;
};

TEST(Walking, RandomEditsAgreeWithAPlainModel) {
    for (std::uint32_t nSeed = 1; nSeed <= 120; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        // A new model per seed means new facades and an empty list of removed elements, so a seed
        // can be run on its own.
        WalkModel model(nSeed);
        for (int nStep = 0; nStep < 150; ++nStep) {
            // A fatal failure ends the whole test, since edits after the two sides part would only
            // report the same difference again.
            ASSERT_NO_FATAL_FAILURE(model.Step());
            ASSERT_NO_FATAL_FAILURE(model.Check());
            // The size limit bounds the cost of checking the whole tree after each step. A step
            // adds at most 40 elements, so a tree stays within 440.
            if (model.Size() > 400) {
                break;
            }
        }
    }
}

// A wide list with a long stretch of children removed by pointer (fewer
// than the children left, so their holes stay), in an order that makes runs
// of holes grow from both ends and join, then insertions at the run's edges:
// every child still finds its neighbours, from either side.
TEST(Walking, SiblingsAcrossLongRunsOfHoles) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetRootElement();
    std::vector<iXmlElement*> children;
    for (int i = 0; i < 1000; ++i) {
        children.push_back(root->AddChildElement("c"));
    }
    // 2 to 498 go, from the middle outwards, so that each removal joins two
    // runs or grows one; then 1 and 0, so that the run reaches the front.
    for (int nOffset = 0; nOffset <= 248; ++nOffset) {
        for (const int i : {250 - nOffset, 251 + nOffset}) {
            // The upper index runs one too far at the last offset: 250 - 248 is 2, but 251 + 248
            // is 499, which has to stay.
            if (i >= 2 && i <= 498) {
                ASSERT_EQ(root->RemoveChildElement(children[static_cast<std::size_t>(i)]), 1);
            }
        }
    }
    // 2 to 498 are 497 children, and 1000 - 497 leaves 503.
    ASSERT_EQ(parser.GetChildElementCount(root), 503);
    EXPECT_EQ(parser.GetNextSiblingElement(children[1]), children[499]);
    EXPECT_EQ(parser.GetPreviousSiblingElement(children[499]), children[1]);
    root->RemoveChildElement(children[1]);
    root->RemoveChildElement(children[0]);
    EXPECT_EQ(parser.GetFirstChildElement(root), children[499]);
    EXPECT_EQ(parser.GetPreviousSiblingElement(children[499]), nullptr);

    // A null reference puts the first new element at the front. The second goes directly before
    // child 499 and the third directly after the first, giving pFront, pAfter, pBefore, then child
    // 499.
    iXmlElement* pFront = root->InsertChildElementBefore("n", nullptr);
    iXmlElement* pBefore = root->InsertChildElementBefore("n", children[499]);
    iXmlElement* pAfter = root->InsertChildElementAfter("n", pFront);
    std::vector<iXmlElement*> expected{pFront, pAfter, pBefore};
    expected.insert(expected.end(), children.begin() + 499, children.end());
    std::vector<iXmlElement*> walked;
    for (iXmlElement* p = parser.GetFirstChildElement(root); p != nullptr; p = parser.GetNextSiblingElement(p)) {
        walked.push_back(p);
    }
    EXPECT_EQ(walked, expected);
    walked.clear();
    for (iXmlElement* p = parser.GetLastChildElement(root); p != nullptr; p = parser.GetPreviousSiblingElement(p)) {
        // Putting each element at the front turns the backward walk into document order, so both
        // directions compare with the same list.
        walked.insert(walked.begin(), p);
    }
    EXPECT_EQ(walked, expected);
}

// Removing while walking: the next sibling is taken before the current
// element goes. Taken after, the walk ends at the removed element.
TEST(Walking, RemovingWhileWalking) {
    for (const bool bNextFirst : {true, false}) {
        KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser("<r><a/><b/><a/><a/><c/></r>"), 1);
        iXmlElement* root = parser.GetRootElement();
        int nVisited = 0;
        // The loop header has no step, because the body decides whether the next element is read
        // before or after the removal.
        for (iXmlElement* p = parser.GetFirstChildElement(root); p != nullptr;) {
            ++nVisited;
            iXmlElement* pNext = bNextFirst ? parser.GetNextSiblingElement(p) : nullptr;
            if (p->GetElementName() == "a") {
                root->RemoveChildElement(p);
            }
            p = bNextFirst ? pNext : parser.GetNextSiblingElement(p);
        }
        if (bNextFirst) {
            // All five children are visited and the three named a are removed, which leaves b and
            // c.
            EXPECT_EQ(nVisited, 5);
            EXPECT_EQ(parser.GetXml(), "<r>\n    <b/>\n    <c/>\n</r>\n");
        } else {
            EXPECT_EQ(nVisited, 1);  // the first element was removed, and a walk from it gives null
            EXPECT_EQ(parser.GetXml(), "<r>\n    <b/>\n    <a/>\n    <a/>\n    <c/>\n</r>\n");
        }
    }
}

// Walks change no cursor, no fault record and no tree.
TEST(Walking, ChangesNothing) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r a='1' a2='2'><i/><j/><i/><i/></r>"), 1);
    iXmlElement* root = parser.GetRootElement();
    // Leaves the search position of the root at the first i, so that the search at the end can
    // show whether the walks moved it.
    iXmlElement* pFirst = root->FindChildElement("i");
    // A read that fails on purpose fills the fault record. The fault and the text are taken after
    // it, so the comparisons below cover the walks alone.
    ASSERT_EQ(parser.Parser("<r>"), 0);
    const KQ::XmlError fault = parser.GetErrorCode();
    const std::string strXml = parser.GetXml();
    for (const iXmlElement* p = parser.GetFirstChildElement(root); p != nullptr; p = parser.GetNextSiblingElement(p)) {
        EXPECT_EQ(parser.GetParentElement(p), root);
        EXPECT_EQ(parser.GetChildElementCount(p), 0);
        EXPECT_EQ(parser.GetAttributeCount(p), 0);
    }
    EXPECT_EQ(parser.GetAttributeCount(root), 2);
    EXPECT_EQ(parser.GetAttributeName(root, 1), "a2");
    EXPECT_EQ(parser.GetErrorCode(), fault);
    EXPECT_EQ(parser.GetXml(), strXml);
    iXmlElement* pSecond = root->FindChildElement("i");
    EXPECT_NE(pSecond, nullptr);
    // Both sides must be j. The search has to go on to the second i; had the walks set it back, it
    // would find the first i, which has nothing before it.
    EXPECT_EQ(parser.GetPreviousSiblingElement(pSecond), parser.GetNextSiblingElement(pFirst));
}

// The attributes as printed, a row per shape; each record is name=value.
TEST(Walking, AttributesAsPrinted) {
    struct Case {
        const char* title;
        std::vector<std::pair<std::string, std::string>> records;
        std::vector<std::pair<std::string, std::string>> printed;
    };
    std::vector<std::pair<std::string, std::string>> many;
    std::vector<std::pair<std::string, std::string>> manyPrinted;
    for (int i = 0; i < 1000; ++i) {
        many.emplace_back(i % 3 == 0 ? "x" : "y" + std::to_string(i % 5), std::to_string(i));
    }
    // Names stand in the order of their first record: 0 is x, 1 is y1, 2 is y2, 4 is y4, 5 is y0
    // and 8 is y3. Each value is the name's last index: for y1 it is 991, because 996 divides by
    // three and went to x.
    manyPrinted = {{"x", "999"}, {"y1", "991"}, {"y2", "997"}, {"y4", "994"}, {"y0", "995"}, {"y3", "998"}};
    // Names with a zero byte need an explicit length, since a string made from a bare literal
    // would end at the zero byte.
    const Case cases[] = {
        {"none", {}, {}},
        {"distinct", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}}},
        {"a name again: the first place, the last value",
         {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}, {"a", "5"}},
         {{"a", "5"}, {"b", "2"}, {"c", "4"}}},
        {"names equal up to a zero byte",
         {{std::string("a\0x", 3), "1"}, {"a", "2"}, {std::string("b\0", 2), "3"}},
         {{std::string("a\0x", 3), "2"}, {std::string("b\0", 2), "3"}}},
        {"the empty name", {{"", "1"}, {"", "2"}}, {{"", "2"}}},
        {"nine records, past the pairwise look",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"a", "6"}, {"f", "7"}, {"g", "8"}, {"b", "9"}},
         {{"a", "6"}, {"b", "9"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "7"}, {"g", "8"}}},
        {"a thousand records, a third of one name", many, manyPrinted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        KQ_GXMLParser parser;
        iXmlElement* root = parser.GetRootElement();
        for (const auto& record : c.records) {
            root->AddAttribute(record.first, record.second);
        }
        ASSERT_EQ(parser.GetAttributeCount(root), static_cast<int>(c.printed.size()));
        for (std::size_t i = 0; i < c.printed.size(); ++i) {
            EXPECT_EQ(parser.GetAttributeName(root, static_cast<int>(i)), c.printed[i].first);
            EXPECT_EQ(parser.GetAttributeValue(root, static_cast<int>(i)), c.printed[i].second);
        }
    }
}

// A long list looked at keeps its index through appends and makes it again
// after a removal; reads merged into the root append to it too.
TEST(Walking, AttributeIndexFollowsChanges) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetRootElement();
    // Gives a0 to a9 twice with the values 0 to 19, so ten names print and a0 shows its second
    // value, 10.
    for (int i = 0; i < 20; ++i) {
        root->AddAttribute("a" + std::to_string(i % 10), i);
    }
    // These looks must come before the two appends below, so that the appends meet a list that has
    // already been looked at.
    ASSERT_EQ(parser.GetAttributeCount(root), 10);
    EXPECT_EQ(parser.GetAttributeValue(root, 0), "10");
    root->AddAttribute("a0", 99);
    root->AddAttribute("new", 1);
    EXPECT_EQ(parser.GetAttributeCount(root), 11);
    EXPECT_EQ(parser.GetAttributeValue(root, 0), "99");
    EXPECT_EQ(parser.GetAttributeName(root, 10), "new");
    root->RemoveAttribute("a0");  // the first record of a0: its place goes to the next
    // The remaining a0 records, 10 and 99, stand after a1 to a9, so a0 drops from place 0 to place
    // 9 and still prints the last value.
    EXPECT_EQ(parser.GetAttributeName(root, 0), "a1");
    EXPECT_EQ(parser.GetAttributeName(root, 9), "a0");
    EXPECT_EQ(parser.GetAttributeValue(root, 9), "99");
    ASSERT_EQ(parser.Parser("<r new='read' z='1'/>"), 1);
    // The read adds a second record for new, which keeps place 10 and takes the value read, and a
    // first one for z, so the count goes from 11 to 12.
    EXPECT_EQ(parser.GetAttributeCount(root), 12);
    EXPECT_EQ(parser.GetAttributeValue(root, 10), "read");
    EXPECT_EQ(parser.GetAttributeName(root, 11), "z");
}

}  // namespace
