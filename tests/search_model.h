// A plain model of the element tree's indices and search cursors: every
// search is the scan from the front, written out as directly as possible, so
// that the library's faster searches can be compared with it hit by hit.
#ifndef KQ_TESTS_SEARCH_MODEL_H
#define KQ_TESTS_SEARCH_MODEL_H

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

namespace search_model {

// Equal as zero-terminated byte strings.
inline bool Match(const std::string& strLeft, const std::string& strRight) {
    return std::strcmp(strLeft.c_str(), strRight.c_str()) == 0;
}

struct Node {
    std::string name;
    int depth = 1;
    int position = 1;
    int childCursor = 0;
    std::string childName;
    int offspringCursor = 0;
    std::string offspringName;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    KQ::iXmlElement* element = nullptr;  // what the library handed out for this node

    // depth × 1000000 + position, held at INT_MAX past the 32-bit range.
    int Global() const {
        const std::int64_t nGlobal = std::int64_t{depth} * 1000000 + position;
        return nGlobal > INT_MAX ? INT_MAX : static_cast<int>(nGlobal);
    }

    void ResetCursors() {
        childCursor = 0;
        offspringCursor = 0;
    }

    Node* Attach(std::size_t nSlot, std::string strName, KQ::iXmlElement* pElement) {
        auto child = std::make_unique<Node>();
        child->name = std::move(strName);
        child->element = pElement;
        child->parent = this;
        child->depth = depth + 1;
        Node* pChild = child.get();
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(nSlot), std::move(child));
        pChild->position = static_cast<int>(children.size());
        return pChild;
    }

    // The list slot of the direct child handed out as pElement, or the
    // number of children.
    std::size_t SlotOf(const KQ::iXmlElement* pElement) const {
        std::size_t nSlot = 0;
        while (nSlot < children.size() && children[nSlot]->element != pElement) {
            ++nSlot;
        }
        return nSlot;
    }

    // Takes the direct child handed out as pElement out of the list.
    void Remove(const KQ::iXmlElement* pElement) {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(SlotOf(pElement)));
    }

    Node* FindChild(const std::string& strName) {
        if (!Match(strName, childName)) {
            childCursor = 0;
        }
        childName = strName;
        for (const auto& child : children) {
            if (child->position > childCursor && Match(child->name, strName)) {
                childCursor = child->position;
                child->ResetCursors();
                return child.get();
            }
        }
        return nullptr;
    }

    Node* FindOffspring(const std::string& strName) {
        if (!Match(strName, offspringName)) {
            offspringCursor = 0;
        }
        offspringName = strName;
        return FindOffspring(offspringCursor, strName);
    }

    Node* FindOffspring(int& nCursor, const std::string& strName) {
        for (const auto& child : children) {
            if (child->Global() > nCursor && Match(child->name, strName)) {
                nCursor = child->Global();
                child->ResetCursors();
                return child.get();
            }
        }
        for (const auto& child : children) {
            if (Node* pHit = child->FindOffspring(nCursor, strName)) {
                return pHit;
            }
        }
        return nullptr;
    }
};

}  // namespace search_model

#endif
