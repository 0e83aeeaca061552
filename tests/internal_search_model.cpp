// Random operation sequences on the tree, each step repeated on the plain model
// of search_model.h: every search must return the element the model's scan
// from the front returns, and every child list must stay in the model's order
// and keep its rules (zrChildList::Consistent) after every step. Removals by
// pointer, also of the hits of a walk while it goes on, and by name come
// between searches, insertions and reads merged into the root. Names come
// from a tiny pool so that matches, repeats and renames are common.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "document/XmlDocument.h"
#include "search_model.h"

namespace {

using search_model::Node;

struct Shape {
    const char* title;
    unsigned start;
    int nSteps;
    int nRootShare;    // percent of steps made on the root rather than on any element
    int nChain;        // depth of a chain built first, to reach the saturated global index
    int nNameRemoval;  // one removal by name in that many of the steps that could make one
    int nPrefill;      // children appended to the root first, all named b but the last few
};

class Sequence {
public:
    static constexpr int kNamedFreely = 20;

    explicit Sequence(const Shape& shape)
        : m_rng(shape.start), m_nRootShare(shape.nRootShare), m_nNameRemoval(shape.nNameRemoval) {
        m_model.element = &m_root;
        m_live.push_back({&m_root, &m_model});
        m_pForeign = m_other.GetRootElement()->AddChildElement("a");
        std::pair<zrXmlElement*, Node*> bottom = m_live.front();
        for (int i = 0; i < shape.nChain; ++i) {
            auto* pElement = static_cast<zrXmlElement*>(bottom.first->AddChildElement("a"));
            bottom = {pElement, bottom.second->Attach(bottom.second->children.size(), "a", pElement)};
        }
        if (shape.nChain > 0) {
            m_live.push_back(bottom);
        }
        for (int i = 0; i < shape.nPrefill; ++i) {
            const std::string strName = i + kNamedFreely < shape.nPrefill ? "b" : Name();
            auto* pElement = static_cast<zrXmlElement*>(m_root.AddChildElement(strName));
            Keep(pElement, m_model.Attach(m_model.children.size(), strName, pElement));
        }
        // Walks over a very long list stop early, since the model scans it
        // for every hit.
        m_nFinalWalk = shape.nPrefill > 0 ? 60 : -1;
    }

    void Run(int nSteps) {
        for (int nStep = 0; nStep < nSteps && !HasFailure(); ++nStep) {
            SCOPED_TRACE("step " + std::to_string(nStep));
            Step();
        }
        for (const char* name : {"a", "b"}) {
            for (bool bOffspring : {false, true}) {
                Walk(m_root, m_model, name, bOffspring, m_nFinalWalk);
            }
        }
    }

private:
    static bool HasFailure() { return ::testing::Test::HasFailure(); }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    std::string Name() {
        static const std::string names[] = {"a", "b", "", std::string("a\0x", 3)};
        return names[Between(0, 3)];
    }

    std::pair<zrXmlElement*, Node*> Target() {
        if (Between(1, 100) <= m_nRootShare) {
            return m_live.front();
        }
        return m_live[static_cast<std::size_t>(Between(0, static_cast<int>(m_live.size()) - 1))];
    }

    // A direct child, null, any live element (the target itself, a
    // grandchild, a child of another element) or an element of another tree.
    iXmlElement* Reference(const Node& target) {
        switch (Between(0, 5)) {
            case 0: return nullptr;
            case 1: return m_pForeign;
            case 2: return m_live[static_cast<std::size_t>(Between(0, static_cast<int>(m_live.size()) - 1))].first;
            default:
                if (target.children.empty()) {
                    return nullptr;
                }
                return target
                    .children[static_cast<std::size_t>(Between(0, static_cast<int>(target.children.size()) - 1))]
                    ->element;
        }
    }

    void Keep(zrXmlElement* pElement, Node* pNode) { m_live.push_back({pElement, pNode}); }

    // Drops every live entry whose element is no longer in the tree.
    void Forget() {
        std::vector<const Node*> alive;
        std::vector<const Node*> pending{&m_model};
        while (!pending.empty()) {
            const Node* pNode = pending.back();
            pending.pop_back();
            alive.push_back(pNode);
            for (const auto& child : pNode->children) {
                pending.push_back(child.get());
            }
        }
        std::sort(alive.begin(), alive.end());
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                    [&](const std::pair<zrXmlElement*, Node*>& entry) {
                                        return !std::binary_search(alive.begin(), alive.end(), entry.second);
                                    }),
                     m_live.end());
    }

    // The children are the model's, in the model's order, and the list's
    // descents are where its position indices descend.
    void CheckChildren(const zrXmlElement& element, const Node& node) {
        ASSERT_TRUE(element.Children().Consistent(m_document.Pool()));
        ASSERT_EQ(element.Children().size(), node.children.size());
        std::size_t i = 0;
        for (const zrXmlElement& child : element.Children()) {
            ASSERT_EQ(&child, node.children[i]->element) << "child " << i;
            ++i;
        }
    }

    void CheckHit(const iXmlElement* pHit, const Node* pExpected, const char* what) {
        ASSERT_EQ(pHit, pExpected ? pExpected->element : nullptr) << what;
    }

    void Insert(zrXmlElement& element, Node& node, bool bAfter) {
        const std::string strName = Name();
        iXmlElement* pReference = Reference(node);
        std::size_t nSlot = node.SlotOf(pReference);
        if (nSlot == node.children.size()) {
            nSlot = bAfter ? node.children.size() : 0;
        } else if (bAfter) {
            ++nSlot;
        }
        iXmlElement* pNew = bAfter ? element.InsertChildElementAfter(strName, pReference)
                                   : element.InsertChildElementBefore(strName, pReference);
        Keep(static_cast<zrXmlElement*>(pNew), node.Attach(nSlot, strName, pNew));
    }

    // Text holding a small random tree of a and b elements, merged into the
    // root as reading does: the root takes the top name, and each element
    // read becomes a new child of the one it stands in.
    void Merge() {
        struct Text {
            std::string strXml;
            std::vector<std::pair<int, std::string>> elements;  // (parent's entry or -1, name) in document order
        } text;
        const auto write = [&](auto& self, int nParent, int nDepth) -> void {
            const std::string strName = Between(0, 1) ? "a" : "b";
            const int nEntry = static_cast<int>(text.elements.size());
            text.elements.push_back({nParent, strName});
            text.strXml += "<" + strName + ">";
            const int nChildren = nDepth < 3 ? Between(0, nDepth == 0 ? 6 : 2) : 0;
            for (int i = 0; i < nChildren; ++i) {
                self(self, nEntry, nDepth + 1);
            }
            text.strXml += "</" + strName + ">";
        };
        write(write, -1, 0);
        ASSERT_EQ(m_document.Parser(text.strXml), 1);
        m_model.name = text.elements.front().second;
        // Elements are matched with the model by their place: each one read
        // is the last child of its parent at the moment it is attached.
        std::vector<std::pair<zrXmlElement*, Node*>> made{{&m_root, &m_model}};
        // Where each element made stands in its parent's list.
        std::vector<zrChildList::iterator> nextChild{m_root.Children().begin()};
        for (std::size_t n = 0; n < m_model.children.size(); ++n) {
            ++nextChild.front();
        }
        for (std::size_t i = 1; i < text.elements.size(); ++i) {
            const auto nParent = static_cast<std::size_t>(text.elements[i].first);
            auto& parent = made[nParent];
            ASSERT_NE(nextChild[nParent], parent.first->Children().end());
            zrXmlElement* pElement = &*nextChild[nParent];
            ++nextChild[nParent];
            Node* pNode = parent.second->Attach(parent.second->children.size(), text.elements[i].second, pElement);
            made.push_back({pElement, pNode});
            nextChild.push_back(pElement->Children().begin());
            Keep(pElement, pNode);
        }
    }

    // Searches for one name until a miss, as a host walks, or for at most
    // nLimit hits when that is not negative.
    void Walk(zrXmlElement& element, Node& node, const std::string& strName, bool bOffspring, int nLimit) {
        for (int nHits = 0; nHits != nLimit; ++nHits) {
            const iXmlElement* pHit =
                bOffspring ? element.FindOffspringElement(strName) : element.FindChildElement(strName);
            const Node* pExpected = bOffspring ? node.FindOffspring(strName) : node.FindChild(strName);
            CheckHit(pHit, pExpected, "walk");
            if (pHit == nullptr || HasFailure()) {
                break;
            }
        }
    }

    // A walk that removes every nEvery-th hit by pointer as it goes, from
    // the hit's parent, as a host prunes a tree while it walks it.
    void RemovingWalk(zrXmlElement& element, Node& node, const std::string& strName, bool bOffspring) {
        const int nEvery = Between(1, 3);
        for (int nHits = 0; nHits != 60; ++nHits) {
            iXmlElement* pHit = bOffspring ? element.FindOffspringElement(strName) : element.FindChildElement(strName);
            const Node* pExpected = bOffspring ? node.FindOffspring(strName) : node.FindChild(strName);
            CheckHit(pHit, pExpected, "removing walk");
            if (pHit == nullptr || HasFailure()) {
                break;
            }
            if (nHits % nEvery == 0) {
                Node& parent = *pExpected->parent;
                auto& parentElement = *static_cast<zrXmlElement*>(parent.element);
                ASSERT_EQ(parentElement.RemoveChildElement(pHit), 1);
                parent.Remove(pHit);
                Forget();
                CheckChildren(parentElement, parent);
            }
        }
    }

    void Step() {
        auto [pElement, pNode] = Target();
        zrXmlElement& element = *pElement;
        Node& node = *pNode;
        switch (Between(0, 21)) {
            case 0:
            case 1:
            case 2: {
                const std::string strName = Name();
                iXmlElement* pNew = element.AddChildElement(strName);
                Keep(static_cast<zrXmlElement*>(pNew), node.Attach(node.children.size(), strName, pNew));
                break;
            }
            case 3: Insert(element, node, false); break;
            case 4: Insert(element, node, true); break;
            case 5: {
                iXmlElement* pReference = Reference(node);
                const std::size_t nSlot = node.SlotOf(pReference);
                const bool bChild = nSlot < node.children.size();
                ASSERT_EQ(element.RemoveChildElement(pReference), bChild ? 1 : 0);
                if (bChild) {
                    node.Remove(pReference);
                    Forget();
                }
                break;
            }
            case 6: {
                if (Between(1, m_nNameRemoval) != 1) {
                    break;
                }
                const std::string strName = Name();
                const auto nBefore = node.children.size();
                node.children.erase(std::remove_if(node.children.begin(), node.children.end(),
                                                   [&](const std::unique_ptr<Node>& child) {
                                                       return search_model::Match(child->name, strName);
                                                   }),
                                    node.children.end());
                ASSERT_EQ(element.RemoveChildElement(strName), node.children.size() < nBefore ? 1 : 0);
                Forget();
                break;
            }
            case 7:
                if (Between(0, 3) == 0) {
                    Merge();
                }
                break;
            case 8:
            case 9:
            case 10:
            case 11: {
                const std::string strName = Name();
                CheckHit(element.FindChildElement(strName), node.FindChild(strName), "child search");
                break;
            }
            case 12:
            case 13:
            case 14: {
                const std::string strName = Name();
                CheckHit(element.FindOffspringElement(strName), node.FindOffspring(strName), "offspring search");
                break;
            }
            case 15:
                element.ResetChildElementPos();
                node.childCursor = 0;
                break;
            case 16:
                element.ResetOffspringElementPos();
                node.offspringCursor = 0;
                break;
            case 17: {
                const std::string strName = Name();
                element.SetElementName(strName);
                node.name = strName;
                break;
            }
            case 20: RemovingWalk(element, node, Name(), false); break;
            case 21: RemovingWalk(element, node, Name(), true); break;
            default: Walk(element, node, Name(), Between(0, 1) == 0, 60); break;
        }
        CheckChildren(element, node);
        CheckChildren(m_root, m_model);
    }

    zrXMLParser m_document;
    zrXmlElement& m_root = *static_cast<zrXmlElement*>(m_document.GetRootElement());
    zrXMLParser m_other;
    iXmlElement* m_pForeign = nullptr;
    Node m_model;
    std::vector<std::pair<zrXmlElement*, Node*>> m_live;
    std::mt19937 m_rng;
    int m_nRootShare;
    int m_nNameRemoval;
    int m_nFinalWalk = -1;
};

TEST(SearchModel, EverySearchReturnsTheScansHit) {
    std::vector<Shape> shapes;
    for (unsigned start = 1; start <= 300; ++start) {
        shapes.push_back({"small tree", start, 250, 30, 0, 1, 0});
    }
    for (unsigned start = 1; start <= 6; ++start) {
        // The root gathers a few thousand children, among them positional
        // insertions and removals, with walks over all of them.
        shapes.push_back({"wide list", 1000 + start, 12000, 95, 0, 200, 0});
    }
    for (unsigned start = 1; start <= 3; ++start) {
        // A long list pruned by walks that remove their hits: holes build up
        // until they are squeezed out, and the walks go on over them.
        shapes.push_back({"pruned list", 3000 + start, 1500, 95, 0, 100, 2000});
    }
    for (unsigned start = 1; start <= 4; ++start) {
        // Below depth 2147 every global index is held at INT_MAX.
        shapes.push_back({"saturated depth", 2000 + start, 600, 0, 2150, 1, 0});
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::string(shape.title) + ", random start " + std::to_string(shape.start));
        Sequence(shape).Run(shape.nSteps);
        if (HasFailure()) {
            break;
        }
    }
}

// Position indices from 1000000 on reach the global indices of the next
// depth down, and the guess of where the first child above a cursor stands
// has a long way to be wrong after insertions into a million children.
TEST(SearchModel, HeavyPositionsPastAMillion) {
    const Shape shape{"past a million", 7, 300, 90, 0, 100, 1000020};
    Sequence(shape).Run(shape.nSteps);
}

}  // namespace
