// The element node: construction, teardown, its own name and value, and the
// two primitives through which every child enters a child list.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "zrXMLParser.h"

zrXmlElement::zrXmlElement(std::string strName, zrXmlValue ElementValue) : m_ElementValue(std::move(ElementValue)) {
    SetElementName(std::move(strName));
}

// Releasing a child list through shared ownership would recurse once per
// level, so a deep tree would overflow the stack. Instead the subtree is
// taken apart in document order, each element before its children: an
// element's child list is moved out before it dies, so every element dies
// with an empty child list, and the rest of the list it stood in waits on a
// work list (only when there is a rest, so a chain needs none). Document
// order is the order in which reading and appending allocate, so the memory
// is reached and given back in the order it lies.
zrXmlElement::~zrXmlElement() {
    struct Rest {
        ChildList list;
        std::size_t nNext;
    };
    std::vector<Rest> pending;
    ChildList current = std::move(m_vrChildElement);
    std::size_t nNext = 0;
    for (;;) {
        while (nNext < current.size()) {
            std::shared_ptr<zrXmlElement>& child = current[nNext++];
            if (child->m_vrChildElement.empty()) {
                child.reset();
                continue;
            }
            if (nNext < current.size()) {
                // Room is made first, so that the rest of the list never
                // dies in a failed push.
                if (pending.size() == pending.capacity()) {
                    try {
                        pending.reserve(std::max<std::size_t>(8, 2 * pending.size()));
                    } catch (const std::bad_alloc&) {
                        // No memory to grow the work list: this child then
                        // releases its own children, at the cost of one
                        // stack frame for it, rather than ending the process
                        // from inside a destructor.
                        child.reset();
                        continue;
                    }
                }
                pending.push_back({std::move(current), nNext});
            }
            ChildList children = std::move(child->m_vrChildElement);
            child.reset();
            current = std::move(children);
            nNext = 0;
        }
        if (pending.empty()) {
            break;
        }
        current = std::move(pending.back().list);
        nNext = pending.back().nNext;
        pending.pop_back();
    }
}

zrXmlElement& zrXmlElement::AppendReadChild() {
    auto child = std::make_shared<zrXmlElement>();
    zrXmlElement& fresh = *child;
    ReserveAppend(1);
    AddElement(std::move(child));
    return fresh;
}

void zrXmlElement::AppendReadAttribute(std::string_view name, std::string&& strValue) {
    ReserveGrowing(m_vrAttribute, 1);
    m_vrAttribute.emplace_back(std::string(name), zrXmlValue(std::move(strValue)));
}

void zrXmlElement::MergeRead(zrXmlElement&& staged, bool bValue) {
    ReserveGrowing(m_vrAttribute, staged.m_vrAttribute.size());
    ReserveAppend(staged.m_vrChildElement.size());

    static_assert(std::is_nothrow_move_assignable<std::string>::value &&
                      std::is_nothrow_move_constructible<zrAttribute>::value &&
                      std::is_nothrow_move_assignable<zrXmlValue>::value,
                  "the merge is committed with moves that can't throw");
    m_strElementName = std::move(staged.m_strElementName);
    if (bValue) {
        m_ElementValue = std::move(staged.m_ElementValue);
    }
    for (zrAttribute& attribute : staged.m_vrAttribute) {
        m_vrAttribute.push_back(std::move(attribute));
    }
    for (std::shared_ptr<zrXmlElement>& child : staged.m_vrChildElement) {
        AddElement(std::move(child));
    }
    staged.m_vrChildElement.clear();
}

int zrXmlElement::SetElementName(std::string strName) {
    m_strElementName = std::move(strName);
    return 1;
}

std::string zrXmlElement::GetElementName() { return m_strElementName; }

// The value setter's own status is not passed on: a failed conversion keeps
// the old text and still reports 1.
#define ZR_DEFINE_OWN_VALUE_FORM(Type, Word)                      \
    int zrXmlElement::SetElementValue(const Type& ElementValue) { \
        m_ElementValue.SetXmlValue(ElementValue);                 \
        return 1;                                                 \
    }                                                             \
    Type zrXmlElement::GetElement##Word() { return m_ElementValue.GetXmlValue##Word(); }
ZR_VALUE_FORMS(ZR_DEFINE_OWN_VALUE_FORM)
#undef ZR_DEFINE_OWN_VALUE_FORM

int zrXmlElement::AddElement(std::shared_ptr<zrXmlElement> setChildElement) {
    return InsertElement(m_vrChildElement.end(), std::move(setChildElement));
}

int zrXmlElement::InsertElement(ChildList::iterator it, std::shared_ptr<zrXmlElement> setChildElement) {
    zrXmlElement& child = *setChildElement;
    const auto nPlace = static_cast<std::size_t>(it - m_vrChildElement.begin());
    m_vrChildElement.insert(it, std::move(setChildElement));
    child.m_nDepthIndex = m_nDepthIndex + 1;
    child.m_nLengthIndex = static_cast<int>(m_vrChildElement.size());
    try {
        NoteInsertion(nPlace);
    } catch (...) {
        m_vrChildElement.erase(m_vrChildElement.begin() + static_cast<std::ptrdiff_t>(nPlace));
        throw;
    }
    return 1;
}

bool zrXmlElement::IsDescent(std::size_t nPlace) const {
    return nPlace > 0 && nPlace < m_vrChildElement.size() &&
           m_vrChildElement[nPlace]->m_nLengthIndex < m_vrChildElement[nPlace - 1]->m_nLengthIndex;
}

// The new child splits the pair of neighbours it went between and forms a
// pair with each of them; the places behind it move back by one. Memory is
// found first, so that a failure leaves the list of descents as it was.
void zrXmlElement::NoteInsertion(std::size_t nPlace) {
    const bool bBefore = IsDescent(nPlace);
    const bool bAfter = IsDescent(nPlace + 1);
    if (m_pDescents == nullptr) {
        if (!bBefore && !bAfter) {
            return;
        }
        m_pDescents = std::make_unique<std::vector<std::size_t>>();
    }
    std::vector<std::size_t>& descents = *m_pDescents;
    ReserveGrowing(descents, (bBefore ? 1 : 0) + (bAfter ? 1 : 0));
    auto it = std::lower_bound(descents.begin(), descents.end(), nPlace);
    if (it != descents.end() && *it == nPlace) {
        it = descents.erase(it);
    }
    for (auto later = it; later != descents.end(); ++later) {
        ++*later;
    }
    if (bAfter) {
        it = descents.insert(it, nPlace + 1);
    }
    if (bBefore) {
        descents.insert(it, nPlace);
    }
}

// Room for nMore children appended at the end, so that appending them can't
// fail. Of the appended children only the first can have a lower position
// index than the child in front of it, so the descents need one more place
// at most.
void zrXmlElement::ReserveAppend(std::size_t nMore) {
    ReserveGrowing(m_vrChildElement, nMore);
    const auto nNextIndex = static_cast<long long>(m_vrChildElement.size()) + 1;
    if (nMore == 0 || m_vrChildElement.empty() || m_vrChildElement.back()->m_nLengthIndex <= nNextIndex) {
        return;
    }
    if (m_pDescents == nullptr) {
        m_pDescents = std::make_unique<std::vector<std::size_t>>();
    }
    ReserveGrowing(*m_pDescents, 1);
}

// The removed child leaves its two pairs; its neighbours now form one. That
// never adds a descent, so nothing is allocated, and a list without descents
// keeps none.
void zrXmlElement::NoteRemoval(std::size_t nPlace) {
    if (m_pDescents == nullptr) {
        return;
    }
    std::vector<std::size_t>& descents = *m_pDescents;
    auto it = std::lower_bound(descents.begin(), descents.end(), nPlace);
    auto end = it;
    while (end != descents.end() && *end <= nPlace + 1) {
        ++end;
    }
    it = descents.erase(it, end);
    for (auto later = it; later != descents.end(); ++later) {
        --*later;
    }
    if (IsDescent(nPlace)) {
        descents.insert(it, nPlace);
    }
}

// Taking children out never makes more descents than there were, so the list
// is rebuilt in the room it already has.
void zrXmlElement::RecountDescents() {
    if (m_pDescents == nullptr) {
        return;
    }
    m_pDescents->clear();
    for (std::size_t nPlace = 1; nPlace < m_vrChildElement.size(); ++nPlace) {
        if (IsDescent(nPlace)) {
            m_pDescents->push_back(nPlace);
        }
    }
}

// depth × 1000000 + position, computed in 64 bits. Past the 32-bit range
// (depth above 2146, or 2147 with a large position) it saturates at INT_MAX,
// so every such element shares the largest index and a walk ends there.
int zrXmlElement::GetGlobalIndex() const {
    const std::int64_t nGlobal = std::int64_t{m_nDepthIndex} * 1000000 + m_nLengthIndex;
    return nGlobal > INT_MAX ? INT_MAX : static_cast<int>(nGlobal);
}
