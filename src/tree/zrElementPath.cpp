// Reading and evaluating location paths.
//
// A node set is kept in document order without duplicates, and knows whether
// it may hold an element together with one of its descendants (nested). Each
// step makes the next set in one pass:
// - a child step from a set that is not nested looks at the children of each
//   context element; their children are again a set that is not nested;
// - every other step walks the subtrees of the context elements depth first,
//   with a stack of its own. Contexts come in document order, so a context
//   inside the subtree being walked is met in the walk and is not walked
//   again: each element is looked at once per step, however the contexts
//   nest (`//a//a` on a chain of a elements stays linear);
// - `..` walks the tree from the document node down, and takes the parent of
//   each context as the walk meets it, then sorts the parents by the order of
//   the walk.
// The document node is the null element: its one child is the root.
#include "tree/zrElementPath.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "tree/zrXmlElement.h"

using Predicate = zrElementPath::Predicate;
using Step = zrElementPath::Step;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

// The reader of the grammar in the header, a function per rule. No rule
// holds itself (a step holds predicates, which hold no step), so no path,
// however long, makes the reader recurse.
class zrElementPath::Reader {
public:
    Reader(zrElementPath& path, std::string_view text) : m_Path(path), m_Text(text) {}

    void Read() {
        SkipSpace();
        if (Peek() == '/') {
            m_Path.m_bAbsolute = true;
            ++m_nAt;
            bool bDescend = false;
            if (Peek() == '/') {
                ++m_nAt;
                bDescend = true;
            }
            SkipSpace();
            if (AtEnd() && !bDescend) {
                return;  // the document node alone
            }
            if (!ReadStep(bDescend)) {
                return;
            }
        } else if (!ReadStep(false)) {
            return;
        }
        for (;;) {
            SkipSpace();
            if (AtEnd()) {
                return;
            }
            if (Peek() != '/') {
                Fail(m_Path.m_Steps.back().kind == Step::SelfNode || m_Path.m_Steps.back().kind == Step::Parent
                         ? "'/' or the end of the path"
                         : "'/', '[' or the end of the path");
                return;
            }
            ++m_nAt;
            bool bDescend = false;
            if (Peek() == '/') {
                ++m_nAt;
                bDescend = true;
            }
            if (!ReadStep(bDescend)) {
                return;
            }
        }
    }

private:
    bool AtEnd() const { return m_nAt == m_Text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_nAt]; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(m_Text[m_nAt])) {
            ++m_nAt;
        }
    }
    bool Fail(const char* pExpected) {
        if (m_Path.m_nFaultColumn == 0) {
            m_Path.m_nFaultColumn = m_nAt + 1;
            m_Path.m_pExpected = pExpected;
        }
        return false;
    }
    bool Expect(char c, const char* pExpected) {
        SkipSpace();
        if (Peek() != c) {
            return Fail(pExpected);
        }
        ++m_nAt;
        return true;
    }

    // An XML name with at most one colon, which neither starts nor ends it.
    bool ReadName(std::string& strName, const char* pExpected) {
        SkipSpace();
        if (!IsNameStart(Peek())) {
            return Fail(pExpected);
        }
        const std::size_t nStart = m_nAt;
        bool bColon = false;
        while (!AtEnd()) {
            if (IsNameChar(m_Text[m_nAt])) {
                ++m_nAt;
            } else if (m_Text[m_nAt] == ':' && !bColon && m_nAt + 1 < m_Text.size() && IsNameStart(m_Text[m_nAt + 1])) {
                bColon = true;
                ++m_nAt;
            } else {
                break;
            }
        }
        strName.assign(m_Text.substr(nStart, m_nAt - nStart));
        return true;
    }

    bool ReadStep(bool bDescend) {
        SkipSpace();
        Step step{Step::Name, bDescend, false, std::string(), {}};
        if (Peek() == '.') {
            ++m_nAt;
            step.kind = Step::SelfNode;
            if (Peek() == '.') {
                ++m_nAt;
                step.kind = Step::Parent;
            }
            m_Path.m_Steps.push_back(std::move(step));
            return true;
        }
        if (Peek() == '*') {
            ++m_nAt;
            step.kind = Step::Any;
        } else if (!ReadName(step.strName, "a step: a name, '*', '.' or '..'")) {
            return false;
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '[') {
                break;
            }
            ++m_nAt;
            Predicate predicate{Predicate::Position, Predicate::Exists, std::string(), std::string(), 0};
            if (!ReadPredicate(predicate)) {
                return false;
            }
            step.bPositional =
                step.bPositional || predicate.kind == Predicate::Position || predicate.kind == Predicate::Last;
            step.predicates.push_back(std::move(predicate));
        }
        m_Path.m_Steps.push_back(std::move(step));
        return true;
    }

    bool ReadPredicate(Predicate& predicate) {
        SkipSpace();
        const char c = Peek();
        if (c >= '0' && c <= '9') {
            predicate.kind = Predicate::Position;
            constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
            while (Peek() >= '0' && Peek() <= '9') {
                const auto nDigit = static_cast<std::uint64_t>(Peek() - '0');
                predicate.nPosition =
                    predicate.nPosition > (kMost - nDigit) / 10 ? kMost : predicate.nPosition * 10 + nDigit;
                ++m_nAt;
            }
            return Expect(']', "']'");
        }
        bool bTestable = true;
        if (c == '@') {
            ++m_nAt;
            predicate.kind = Predicate::Attribute;
            if (!ReadName(predicate.strName, "an attribute name")) {
                return false;
            }
        } else if (c == '.') {
            ++m_nAt;
            predicate.kind = Predicate::Self;
        } else {
            predicate.kind = Predicate::Child;
            if (!ReadName(predicate.strName, "a number, last(), '@', '.' or a child's name")) {
                return false;
            }
            SkipSpace();
            if (Peek() == '(' && predicate.strName == "last") {
                ++m_nAt;
                predicate.kind = Predicate::Last;
                predicate.strName.clear();
                if (!Expect(')', "')'")) {
                    return false;
                }
                bTestable = false;
            }
        }
        SkipSpace();
        if (bTestable && (Peek() == '=' || Peek() == '!')) {
            predicate.test = Peek() == '=' ? Predicate::Equal : Predicate::NotEqual;
            ++m_nAt;
            if (predicate.test == Predicate::NotEqual && !Expect('=', "'=' after '!'")) {
                return false;
            }
            if (!ReadLiteral(predicate.strLiteral)) {
                return false;
            }
            bTestable = false;
        }
        return Expect(']', bTestable ? "'=', '!=' or ']'" : "']'");
    }

    bool ReadLiteral(std::string& strLiteral) {
        SkipSpace();
        const char quote = Peek();
        if (quote != '\'' && quote != '"') {
            return Fail("a literal in quotes");
        }
        const std::size_t nEnd = m_Text.find(quote, m_nAt + 1);
        if (nEnd == std::string_view::npos) {
            m_nAt = m_Text.size();
            return Fail(quote == '\'' ? "' to close the literal" : "\" to close the literal");
        }
        strLiteral.assign(m_Text.substr(m_nAt + 1, nEnd - m_nAt - 1));
        m_nAt = nEnd + 1;
        return true;
    }

    zrElementPath& m_Path;
    std::string_view m_Text;
    std::size_t m_nAt = 0;
};

zrElementPath::zrElementPath(const std::string& strPath) {
    // A zero byte ends no path: it stands where no token may.
    const std::size_t nZero = strPath.find('\0');
    Reader(*this, std::string_view(strPath).substr(0, nZero)).Read();
    if (Valid() && nZero != std::string::npos) {
        m_nFaultColumn = nZero + 1;
        m_pExpected = "no zero byte";
    }
    if (!Valid()) {
        m_Steps.clear();
    }
}

std::string zrElementPath::Message() const {
    if (Valid()) {
        return std::string();
    }
    return "column " + std::to_string(m_nFaultColumn) + ": expected " + m_pExpected;
}

namespace {

using Element = zrXmlElement*;  // null: the document node
using Children = std::pair<zrChildList::iterator, zrChildList::iterator>;

struct NodeSet {
    std::vector<Element> nodes;
    bool bNested = false;
};

class Evaluator {
public:
    Evaluator(zrXmlElement& root, std::uint64_t& nVisits) : m_RootEntry{&root}, m_nVisits(nVisits) {}

    // bFirst: only the first element of out is wanted.
    void Apply(const Step& step, const NodeSet& in, NodeSet& out, bool bFirst) {
        switch (step.kind) {
            case Step::SelfNode:
                if (step.bDescend) {
                    DescendantsOrSelf(in, out);
                } else {
                    out.nodes = in.nodes;
                    out.bNested = in.bNested;
                }
                return;
            case Step::Parent:
                if (step.bDescend) {
                    NodeSet all;
                    DescendantsOrSelf(in, all);
                    Parents(all, out);
                } else {
                    Parents(in, out);
                }
                return;
            case Step::Name:
            case Step::Any:
                if (!step.bDescend && !in.bNested) {
                    for (const Element context : in.nodes) {
                        SelectChildren(context, step, out.nodes);
                        if (bFirst && !out.nodes.empty()) {
                            out.nodes.resize(1);
                            break;
                        }
                    }
                } else {
                    Walk(step, in, out, bFirst);
                }
                return;
        }
    }

private:
    Children ChildrenOf(Element p) const {
        if (p == nullptr) {
            return {zrChildList::iterator(m_RootEntry, m_RootEntry + 1),
                    zrChildList::iterator(m_RootEntry + 1, m_RootEntry + 1)};
        }
        return {p->Children().begin(), p->Children().end()};
    }

    static bool NameTest(const zrXmlElement& element, const Step& step) {
        return step.kind == Step::Any || NameMatch(element.Name(), step.strName);
    }

    static bool ValueTest(std::string_view value, const Predicate& predicate) {
        return (value == predicate.strLiteral) == (predicate.test == Predicate::Equal);
    }

    // A predicate that counts no position.
    bool Holds(zrXmlElement& element, const Predicate& predicate) {
        switch (predicate.kind) {
            case Predicate::Attribute: {
                const std::size_t i = element.Attributes().Find(predicate.strName);
                return i != zrAttributeList::npos && (predicate.test == Predicate::Exists ||
                                                      ValueTest(element.Attributes()[i].Value().View(), predicate));
            }
            case Predicate::Child:
                for (zrXmlElement& child : element.Children()) {
                    ++m_nVisits;
                    if (NameMatch(child.Name(), predicate.strName) &&
                        (predicate.test == Predicate::Exists || ValueTest(child.Text().View(), predicate))) {
                        return true;
                    }
                }
                return false;
            case Predicate::Self:
                return predicate.test == Predicate::Exists || ValueTest(element.Text().View(), predicate);
            case Predicate::Position:
            case Predicate::Last: break;
        }
        return true;
    }

    bool HoldsAll(zrXmlElement& element, const Step& step) {
        return std::all_of(step.predicates.begin(), step.predicates.end(),
                           [&](const Predicate& predicate) { return Holds(element, predicate); });
    }

    // The children of parent that the step selects, appended to out in order.
    void SelectChildren(Element parent, const Step& step, std::vector<Element>& out) {
        const Children children = ChildrenOf(parent);
        const std::size_t nFirst = out.size();
        for (auto it = children.first; it != children.second; ++it) {
            ++m_nVisits;
            if (NameTest(*it, step) && (step.bPositional || HoldsAll(*it, step))) {
                out.push_back(&*it);
            }
        }
        if (!step.bPositional) {
            return;
        }
        // Each predicate keeps some of what the ones before it kept, and
        // counts positions among those.
        for (const Predicate& predicate : step.predicates) {
            const std::size_t nCount = out.size() - nFirst;
            if (predicate.kind == Predicate::Position || predicate.kind == Predicate::Last) {
                const std::uint64_t nKeep = predicate.kind == Predicate::Last ? nCount : predicate.nPosition;
                if (nKeep == 0 || nKeep > nCount) {
                    out.resize(nFirst);
                } else {
                    out[nFirst] = out[nFirst + nKeep - 1];
                    out.resize(nFirst + 1);
                }
            } else {
                out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(nFirst), out.end(),
                                         [&](Element p) { return !Holds(*p, predicate); }),
                          out.end());
            }
        }
    }

    // A child or descendant step by a walk over the contexts' subtrees. An
    // element of the walk is a parent of the step's candidates when it is a
    // context, or for '//' always; a candidate is taken as the walk meets it,
    // which keeps document order. For a positional step the selection of
    // each parent is made when the walk enters it, and kept on a stack beside
    // the walk's own.
    void Walk(const Step& step, const NodeSet& in, NodeSet& out, bool bFirst) {
        struct Frame {
            Children children;
            bool bParent;
            bool bTaken;             // the frame's element is in out
            std::size_t nSelection;  // the parent's selection, from here in m_Selection
            std::size_t nNext;       // the next of it to meet
        };
        std::vector<Frame> frames;
        std::size_t nOpenTaken = 0;
        const auto open = [&](Element p, bool bParent, bool bTaken) {
            const std::size_t nSelection = m_Selection.size();
            if (bParent && step.bPositional) {
                SelectChildren(p, step, m_Selection);
            }
            frames.push_back(Frame{ChildrenOf(p), bParent, bTaken, nSelection, nSelection});
            nOpenTaken += bTaken ? 1 : 0;
        };
        std::size_t nContext = 0;
        while (nContext < in.nodes.size()) {
            open(in.nodes[nContext++], true, false);
            while (!frames.empty()) {
                Frame& top = frames.back();
                if (top.children.first == top.children.second) {
                    nOpenTaken -= top.bTaken ? 1 : 0;
                    m_Selection.resize(top.nSelection);
                    frames.pop_back();
                    continue;
                }
                zrXmlElement& element = *top.children.first;
                ++top.children.first;
                ++m_nVisits;
                bool bTake = false;
                if (top.bParent) {
                    if (step.bPositional) {
                        bTake = top.nNext < m_Selection.size() && m_Selection[top.nNext] == &element;
                        top.nNext += bTake ? 1 : 0;
                    } else {
                        bTake = NameTest(element, step) && HoldsAll(element, step);
                    }
                }
                if (bTake) {
                    out.bNested = out.bNested || nOpenTaken > 0;
                    out.nodes.push_back(&element);
                    if (bFirst) {
                        m_Selection.clear();
                        return;
                    }
                }
                const bool bContext = nContext < in.nodes.size() && in.nodes[nContext] == &element;
                nContext += bContext ? 1 : 0;
                // Below an element that is neither a parent nor above a
                // context still to come there is nothing to take.
                if (!element.Children().empty() && (step.bDescend || bContext || nContext < in.nodes.size())) {
                    open(&element, step.bDescend || bContext, bTake);
                }
            }
        }
    }

    void DescendantsOrSelf(const NodeSet& in, NodeSet& out) {
        std::vector<Children> stack;
        std::size_t nContext = 0;
        while (nContext < in.nodes.size()) {
            const Element start = in.nodes[nContext++];
            out.nodes.push_back(start);
            stack.push_back(ChildrenOf(start));
            while (!stack.empty()) {
                Children& top = stack.back();
                if (top.first == top.second) {
                    stack.pop_back();
                    continue;
                }
                zrXmlElement& element = *top.first;
                ++top.first;
                ++m_nVisits;
                out.nodes.push_back(&element);
                nContext += nContext < in.nodes.size() && in.nodes[nContext] == &element ? 1 : 0;
                stack.push_back(ChildrenOf(&element));
            }
        }
        out.bNested = out.nodes.size() > 1;
    }

    // The parents, found by a walk from the document node that ends once it
    // has met every context.
    void Parents(const NodeSet& in, NodeSet& out) {
        std::size_t nContext = 0;
        if (!in.nodes.empty() && in.nodes.front() == nullptr) {
            ++nContext;  // the document node has no parent
        }
        struct Frame {
            Children children;
            Element element;
            std::uint64_t nOrder;
            bool bTaken;
        };
        std::vector<Frame> frames;
        std::vector<std::pair<std::uint64_t, Element>> parents;
        std::uint64_t nOrder = 0;
        frames.push_back(Frame{ChildrenOf(nullptr), nullptr, nOrder++, false});
        while (nContext < in.nodes.size() && !frames.empty()) {
            Frame& top = frames.back();
            if (top.children.first == top.children.second) {
                frames.pop_back();
                continue;
            }
            zrXmlElement& element = *top.children.first;
            ++top.children.first;
            ++m_nVisits;
            if (in.nodes[nContext] == &element) {
                ++nContext;
                if (!top.bTaken) {
                    top.bTaken = true;
                    parents.emplace_back(top.nOrder, top.element);
                }
            }
            frames.push_back(Frame{ChildrenOf(&element), &element, nOrder++, false});
        }
        std::sort(parents.begin(), parents.end(),
                  [](const std::pair<std::uint64_t, Element>& left, const std::pair<std::uint64_t, Element>& right) {
                      return left.first < right.first;
                  });
        out.nodes.reserve(parents.size());
        for (const auto& parent : parents) {
            out.nodes.push_back(parent.second);
        }
        out.bNested = out.nodes.size() > 1;
    }

    zrXmlElement* const m_RootEntry[1];
    std::uint64_t& m_nVisits;
    std::vector<Element> m_Selection;
};

}  // namespace

void zrElementPath::Select(zrXmlElement& root, zrXmlElement& start, std::vector<KQ::iXmlElement*>& hits,
                           std::uint64_t& nVisits, bool bFirst) const {
    if (!Valid()) {
        return;
    }
    Evaluator evaluator(root, nVisits);
    NodeSet current;
    current.nodes.push_back(m_bAbsolute ? nullptr : &start);
    for (const Step& step : m_Steps) {
        NodeSet next;
        // The document node, which is no result, comes only from '.' and
        // '..'; a name or '*' can stop at its first element.
        const bool bLast = &step == &m_Steps.back();
        evaluator.Apply(step, current, next, bFirst && bLast && (step.kind == Step::Name || step.kind == Step::Any));
        current = std::move(next);
        if (current.nodes.empty()) {
            return;
        }
    }
    for (const Element p : current.nodes) {
        if (p != nullptr) {
            hits.push_back(p);
        }
    }
}
