// The input is a program of element-interface calls on one tree. The fuzzer
// keeps the pointers it was handed and drops those whose element was removed,
// with its subtree, so every call gets a live element (or a null reference).
// References passed to insertion and removal are chosen among all live
// elements, so they are direct children only some of the time; walks also
// remove their own hits by pointer as they go. Every step is repeated on the
// plain model of the tests, whose searches scan from the front: every search
// must return the model's hit, and after every step the child lists touched
// hold the model's children, in the walk's steps too, and keep their rules
// (zrChildList::Consistent).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "../tests/search_model.h"
#include "KQ_XMLParser.h"
#include "document/XmlDocument.h"

namespace {

// Bounds the time one input can take: a step may use only a few bytes, while each ends with a full
// comparison of two child lists and each removal rescans the whole tree.
constexpr int kMaxSteps = 400;

// Unlike assert, this still tests when NDEBUG is defined. That matters because many callers pass
// the library call itself as the condition, so it has to run in every build.
void Check(bool bCondition) {
    if (!bCondition) {
        std::abort();
    }
}

// Draws 0 to 4 lead to a second draw from the short table, so names repeat often and searches and
// removals by name have something to hit.
std::string PickName(FuzzedDataProvider& provider) {
    static const char* const kNames[] = {"a", "b", "item", "", "x:y"};
    switch (provider.ConsumeIntegralInRange(0, 6)) {
        // The explicit length keeps the NUL and the four characters after it; built from the bare
        // literal, the string would end after "a".
        case 5: return std::string("a\0tail", 6);
        case 6: return provider.ConsumeRandomLengthString(8);
        default: return kNames[provider.ConsumeIntegralInRange(0, 4)];
    }
}

using search_model::Node;

zrXmlElement* AsNode(iXmlElement* p) { return static_cast<zrXmlElement*>(p); }

// The element's children are the model's, in the model's order, and the
// list's descents are where its position indices descend.
void CheckChildren(const zrPool& pool, iXmlElement* pElement, const Node& node) {
    const zrChildList& children = AsNode(pElement)->Children();
    Check(children.Consistent(pool));
    Check(children.size() == node.children.size());
    std::size_t i = 0;
    for (const zrXmlElement& child : children) {
        Check(&child == node.children[i++]->element);
    }
    // The walk's steps, over the holes at once, give the same from either
    // end, and every child links to its parent.
    const auto at = [&](std::size_t n) -> iXmlElement* {
        return n < node.children.size() ? node.children[n]->element : nullptr;
    };
    Check(children.First() == at(0) &&
          children.Last() == (node.children.empty() ? nullptr : at(node.children.size() - 1)));
    for (std::size_t n = 0; n < node.children.size(); ++n) {
        const zrXmlElement* pChild = AsNode(node.children[n]->element);
        Check(pChild->Parent() == AsNode(pElement));
        Check(children.After(pChild->Slot()) == at(n + 1));
        Check(children.Before(pChild->Slot()) == (n > 0 ? at(n - 1) : nullptr));
    }
}

// Gives the model a node for each child the library read into pElement from
// the nFrom-th on, recursively.
void MirrorRead(zrXmlElement* pElement, Node& node, std::size_t nFrom) {
    std::size_t i = 0;
    for (zrXmlElement& child : pElement->Children()) {
        if (i++ >= nFrom) {
            MirrorRead(&child, *node.Attach(node.children.size(), child.Name().String(), &child), 0);
        }
    }
}

// Walks with its own stack rather than by recursion, so a deep tree does not use up the call
// stack.
std::unordered_set<const iXmlElement*> Subtree(zrXmlElement* pTop, bool bIncludeTop) {
    std::unordered_set<const iXmlElement*> found;
    std::vector<zrXmlElement*> pending{pTop};
    while (!pending.empty()) {
        zrXmlElement* p = pending.back();
        pending.pop_back();
        if (p != pTop || bIncludeTop) {
            found.insert(p);
        }
        for (zrXmlElement& child : p->Children()) {
            pending.push_back(&child);
        }
    }
    return found;
}

class Program {
public:
    explicit Program(FuzzedDataProvider& provider) : m_provider(provider) {
        // The root enters m_live first and stays there: it is nobody's child, so no step removes
        // it, and Forget keeps the order of the survivors. Pick relies on the list never being
        // empty, Forget on the root being in front. The entry points at m_model, so a Program must
        // not be copied or moved.
        m_model.name = "root";
        m_model.element = m_parser.GetCreateRootElement("root");
        m_live.push_back({m_model.element, &m_model});
    }

    void Run() {
        // Once the bytes run out the provider returns only fixed minimum values, so further steps
        // would merely repeat one call.
        for (int nStep = 0; nStep < kMaxSteps && m_provider.remaining_bytes() > 0; ++nStep) {
            Step();
        }
        std::string strXml;
        Check(m_parser.GetXml(strXml) == 1 && !strXml.empty());
        KQ::KQ_GXMLParser reread;
        // The result is not checked; this only exercises the reader on whatever text the random
        // names and values produced.
        reread.Parser(strXml);
    }

private:
    using Live = std::pair<iXmlElement*, Node*>;

    Live Pick() { return m_live[m_provider.ConsumeIntegralInRange<std::size_t>(0, m_live.size() - 1)]; }

    // Any live element or null; a direct child of the target only by chance.
    iXmlElement* PickReference() { return m_provider.ConsumeBool() ? nullptr : Pick().first; }

    void Keep(iXmlElement* p, Node* pNode) {
        Check(p != nullptr);
        m_live.push_back({p, pNode});
    }

    // Must run after a removal and before another element is created, since a new element could
    // take a freed address and make a dead entry look alive. Entries to be dropped may hold
    // dangling pointers, so they are compared by address and never dereferenced.
    void Forget() {
        const auto alive = Subtree(AsNode(m_live.front().first), true);
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                    [&](const Live& entry) { return alive.count(entry.first) == 0; }),
                     m_live.end());
    }

    // The slot the model gives a new child next to pReference.
    static std::size_t InsertionSlot(const Node& node, iXmlElement* pReference, bool bAfter) {
        const std::size_t nSlot = node.SlotOf(pReference);
        if (nSlot == node.children.size()) {
            return bAfter ? nSlot : 0;
        }
        return bAfter ? nSlot + 1 : nSlot;
    }

    void Step() {
        const Live target = Pick();
        iXmlElement* pTarget = target.first;
        Node& node = *target.second;
        const std::string strName = PickName(m_provider);
        const int nCase = m_provider.ConsumeIntegralInRange(0, 18);
        switch (nCase) {
            case 0: {
                iXmlElement* pNew = pTarget->AddChildElement(strName);
                Keep(pNew, node.Attach(node.children.size(), strName, pNew));
                break;
            }
            case 1: {
                iXmlElement* pNew = pTarget->AddChildElement(strName, m_provider.ConsumeIntegral<int>());
                Keep(pNew, node.Attach(node.children.size(), strName, pNew));
                break;
            }
            case 2: {
                iXmlElement* pReference = PickReference();
                const std::size_t nSlot = InsertionSlot(node, pReference, false);
                iXmlElement* pNew =
                    pTarget->InsertChildElementBefore(strName, m_provider.ConsumeFloatingPoint<double>(), pReference);
                Keep(pNew, node.Attach(nSlot, strName, pNew));
                break;
            }
            case 3: {
                iXmlElement* pReference = PickReference();
                const std::size_t nSlot = InsertionSlot(node, pReference, true);
                iXmlElement* pNew =
                    pTarget->InsertChildElementAfter(strName, m_provider.ConsumeRandomLengthString(16), pReference);
                Keep(pNew, node.Attach(nSlot, strName, pNew));
                break;
            }
            case 4: {
                Node* pExpected = node.FindChild(strName);
                Check(pTarget->FindChildElement(strName) == (pExpected ? pExpected->element : nullptr));
                break;
            }
            case 5: {
                Node* pExpected = node.FindOffspring(strName);
                Check(pTarget->FindOffspringElement(strName) == (pExpected ? pExpected->element : nullptr));
                break;
            }
            case 6:
                pTarget->ResetChildElementPos();
                node.childCursor = 0;
                break;
            case 7:
                pTarget->ResetOffspringElementPos();
                node.offspringCursor = 0;
                break;
            case 8: {
                iXmlElement* pReference = PickReference();
                const std::size_t nSlot = node.SlotOf(pReference);
                const bool bChild = nSlot < node.children.size();
                Check(pTarget->RemoveChildElement(pReference) == (bChild ? 1 : 0));
                if (bChild) {
                    node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(nSlot));
                }
                Forget();
                break;
            }
            case 9: {
                const std::size_t nBefore = node.children.size();
                node.children.erase(std::remove_if(node.children.begin(), node.children.end(),
                                                   [&](const std::unique_ptr<Node>& child) {
                                                       return search_model::Match(child->name, strName);
                                                   }),
                                    node.children.end());
                Check(pTarget->RemoveChildElement(strName) == (node.children.size() < nBefore ? 1 : 0));
                Forget();
                break;
            }
            case 10: {
                const std::string strValue = m_provider.ConsumeRandomLengthString(16);
                Check(pTarget->AddAttribute(strName, strValue) == 1);
                break;
            }
            case 11:
                pTarget->GetAttributeULONGLONG(strName);
                pTarget->RemoveAttribute(strName);
                break;
            case 12: pTarget->SetElementValue(m_provider.ConsumeIntegral<unsigned long long>()); break;
            case 13:
                pTarget->SetElementName(strName);
                node.name = strName;
                break;
            case 14:
                pTarget->GetChildElementDouble(strName);
                pTarget->GetElementString();
                break;
            case 15: {
                std::string strXml = "stale";
                Check(pTarget->GetElementDoc(strXml) == 1 && strXml.back() == '\n');
                break;
            }
            case 16: {
                // Reading appends to the root and renames it.
                const std::size_t nBefore = m_model.children.size();
                if (m_parser.Parser(m_provider.ConsumeRandomLengthString(64)) == 1) {
                    m_model.name = m_model.element->GetElementName();
                    MirrorRead(AsNode(m_model.element), m_model, nBefore);
                    for (std::size_t i = nBefore; i < m_model.children.size(); ++i) {
                        KeepSubtree(*m_model.children[i]);
                    }
                }
                break;
            }
            case 17:
            case 18: RemovingWalk(pTarget, node, strName, m_provider.ConsumeIntegralInRange(1, 3), nCase == 18); break;
        }
        CheckChildren(m_parser.Pool(), pTarget, node);
        CheckChildren(m_parser.Pool(), m_model.element, m_model);
    }

    // A walk that removes every nEvery-th hit by pointer, from the hit's
    // parent, while it goes on.
    void RemovingWalk(iXmlElement* pTarget, Node& node, const std::string& strName, int nEvery, bool bOffspring) {
        for (int nHits = 0; nHits < 40; ++nHits) {
            const Node* pExpected = bOffspring ? node.FindOffspring(strName) : node.FindChild(strName);
            iXmlElement* pHit =
                bOffspring ? pTarget->FindOffspringElement(strName) : pTarget->FindChildElement(strName);
            Check(pHit == (pExpected != nullptr ? pExpected->element : nullptr));
            if (pHit == nullptr) {
                return;
            }
            if (nHits % nEvery == 0) {
                // Taken before the removal, because parent.Remove drops the node pExpected points
                // to. In an offspring walk the parent may lie anywhere below the target, beyond
                // the checks that close the step, so its list is compared right here.
                Node& parent = *pExpected->parent;
                Check(parent.element->RemoveChildElement(pHit) == 1);
                parent.Remove(pHit);
                Forget();
                CheckChildren(m_parser.Pool(), parent.element, parent);
            }
        }
    }

    void KeepSubtree(Node& top) {
        std::vector<Node*> pending{&top};
        while (!pending.empty()) {
            Node* pNode = pending.back();
            pending.pop_back();
            Keep(pNode->element, pNode);
            for (const auto& child : pNode->children) {
                pending.push_back(child.get());
            }
        }
    }

    FuzzedDataProvider& m_provider;
    zrXMLParser m_parser;
    Node m_model;
    std::vector<Live> m_live;
};

}  // namespace

// Each input builds its own parser and model, so no state carries over and the same bytes replay
// the same calls. The provider is declared first because Program keeps only a reference to it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    Program(provider).Run();
    return 0;
}
