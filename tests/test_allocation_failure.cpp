// Running out of memory inside an operation. The failure reaches the host as
// std::bad_alloc (only the numeric value setters absorb it, and then store
// no text), and the tree is exactly as it was before the call: it prints the
// same, its searches, cursors and indices answer the same, and no block has
// leaked. Each operation runs again and again on a fresh tree with its 1st,
// 2nd, 3rd ... allocation failing, until it runs through without reaching
// the failing one; once with only that allocation failing and once with every
// allocation from then on failing too.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "KQ_XMLParser.h"
#include "failing_allocator.h"
#include "test_support.h"
#include "wide_text.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

// Names and texts are longer than a short string's inline buffer, so that
// every copy of one needs the heap.
const std::string kItem = "item-with-a-long-name";
const std::string kLeaf = "leaf-with-a-long-name";
const std::string kOther = "other-with-a-long-name";
const std::string kAbsent = "absent-name-long-enough-to-outgrow-every-stored-name";
const std::string kKey = "attribute-with-a-long-name";
const std::string kHostText = "text the host had in its string before";
const std::string kPastPoolBlocks(600, 'p');

// A document with attributes, entities, CDATA, a comment and nesting, read
// into the hand-built tree below (and so merged into its root).
const std::string kDocument =
    "<imported-root-with-a-long-name attribute-with-a-long-name=\"read &amp; merged into the root\" n=\"5\">"
    "text of the imported root element"
    "<item-with-a-long-name a=\"1\" b=\"a value that needs the heap\">first imported item text</item-with-a-long-name>"
    "<!-- a comment that is not imported -->"
    "<item-with-a-long-name><![CDATA[second imported item <in CDATA>]]>"
    "<leaf-with-a-long-name>leaf of the second imported item</leaf-with-a-long-name>"
    "<leaf-with-a-long-name><leaf-with-a-long-name>a leaf two levels deeper</leaf-with-a-long-name>"
    "</leaf-with-a-long-name></item-with-a-long-name>"
    "<other-with-a-long-name/><item-with-a-long-name long=\"" +
    std::string(600, 'v') + "\">" + std::string(600, 't') + "</item-with-a-long-name></imported-root-with-a-long-name>";

// About 3 KB of items, each with attributes and a child: enough for the
// reader's pools and lists to grow while they fill.
std::string ItemsDocument() {
    std::string strXml = "<items-with-a-long-name>";
    for (int i = 0; i < 30; ++i) {
        strXml += "<item-with-a-long-name id=\"" + std::to_string(i) + "\" note=\"a value that needs the heap\">" +
                  "text of item " + std::to_string(i) + "<leaf-with-a-long-name>the leaf of the item" +
                  "</leaf-with-a-long-name></item-with-a-long-name>";
    }
    return strXml + "</items-with-a-long-name>";
}

struct Node {
    iXmlElement* p;
    // The names of the last child and offspring searches on the element.
    std::string strChildSearch;
    std::string strOffspringSearch;
};

// A tree built by hand with the awkward shapes: a removed child, whose place
// is a hole and whose position index is given again, a child inserted in
// front of older ones (a descent), repeated names, one attribute name twice,
// walks stopped halfway, and elements that were never searched.
class Fixture {
public:
    Fixture() {
        root = parser.GetCreateRootElement("root-with-a-long-name");
        root->SetElementValue(std::string("text of the hand-built root"));
        root->AddAttribute(kKey, std::string("first value of the repeated attribute"));
        root->AddAttribute("n", 42);
        root->AddAttribute(kKey, std::string("second value of the repeated attribute"));
        // More than the attribute walks look at pairwise.
        for (int i = 0; i < 6; ++i) {
            root->AddAttribute("r" + std::to_string(i), i);
        }

        iXmlElement* pGone = root->AddChildElement(kOther, std::string("removed again at once"));
        item1 = root->AddChildElement(kItem, std::string("text of the first item"));
        root->RemoveChildElement(pGone);
        item2 = root->AddChildElement(kItem, std::string("text of the second item"));  // position 2 again
        other = root->InsertChildElementBefore(kOther, 7, item1);                      // position 3, in front
        item3 = root->AddChildElement(kItem, 2.5);

        leaf1 = item1->AddChildElement(kLeaf, std::string("a leaf whose text is no number"));
        leaf2 = item1->AddChildElement(kLeaf, 123456789ull);
        deep = leaf2->AddChildElement(kLeaf, std::string("a leaf one level deeper"));
        deeper = deep->AddChildElement(kItem);
        leaf3 = item2->AddChildElement(kLeaf, std::string("the leaf of the second item"));
        // Wider than its parent's list, so that taking item2 apart grows
        // the teardown's work list.
        for (int i = 0; i < 3; ++i) {
            wide.push_back(leaf3->AddChildElement(kOther, i));
        }
        // More attributes than the printer compares pairwise, one name twice.
        for (int i = 0; i < 20; ++i) {
            other->AddAttribute("a" + std::to_string(i % 19), i);
        }
        item2->AddAttribute(kKey, 1.5);
        number = item3->AddChildElement(kLeaf, std::string("-1234567"));

        EXPECT_EQ(root->FindChildElement(kItem), item1);
        EXPECT_EQ(item1->FindChildElement(kLeaf), leaf1);
        EXPECT_EQ(root->FindOffspringElement(kLeaf), leaf1);

        // Children before parents: a hit resets the cursors of the element
        // found, so the cursors of a subtree are read before its parent's.
        postorder = {{leaf1, "", ""}, {deeper, "", ""}, {deep, "", ""}, {leaf2, "", ""}, {item1, kLeaf, ""}};
        for (iXmlElement* p : wide) {
            postorder.push_back({p, "", ""});
        }
        postorder.insert(postorder.end(), {{leaf3, "", ""},
                                           {item2, "", ""},
                                           {other, "", ""},
                                           {number, "", ""},
                                           {item3, "", ""},
                                           {root, kItem, kLeaf}});
    }

    // Elements are named by identity, never through the pointer.
    std::string LabelOf(const iXmlElement* p) const {
        if (p == nullptr) {
            return "-";
        }
        for (std::size_t i = 0; i < postorder.size(); ++i) {
            if (postorder[i].p == p) {
                return std::to_string(i);
            }
        }
        return "new";
    }

    KQ_GXMLParser parser;
    iXmlElement* root;
    iXmlElement* item1;
    iXmlElement* item2;
    iXmlElement* item3;
    iXmlElement* other;
    iXmlElement* leaf1;
    iXmlElement* leaf2;
    iXmlElement* leaf3;
    iXmlElement* deep;
    iXmlElement* deeper;
    iXmlElement* number;
    std::vector<iXmlElement*> wide;
    std::vector<Node> postorder;
};

// What the searches say about the tree, as text: first each walk continued
// where it stopped, which shows every cursor and stored name, then every walk
// from the start for every name, whose order shows the position and depth
// indices.
std::string Probe(Fixture& f) {
    std::string strLog;
    auto log = [&](const iXmlElement* p) {
        strLog += f.LabelOf(p);
        strLog += ' ';
    };
    for (const Node& node : f.postorder) {
        log(node.p->FindChildElement(node.strChildSearch));
        log(node.p->FindChildElement(node.strChildSearch));
        log(node.p->FindOffspringElement(node.strOffspringSearch));
        log(node.p->FindOffspringElement(node.strOffspringSearch));
    }
    for (const Node& node : f.postorder) {
        for (const std::string& strName : {kItem, kLeaf, kOther}) {
            strLog += '|';
            node.p->ResetChildElementPos();
            while (const iXmlElement* p = node.p->FindChildElement(strName)) {
                log(p);
            }
            strLog += '/';
            node.p->ResetOffspringElementPos();
            while (const iXmlElement* p = node.p->FindOffspringElement(strName)) {
                log(p);
            }
        }
    }
    // The walks and the attributes as printed, which must agree with the
    // tree after any call.
    for (const Node& node : f.postorder) {
        strLog += '#';
        for (const iXmlElement* p : {f.parser.GetParentElement(node.p), f.parser.GetFirstChildElement(node.p),
                                     f.parser.GetLastChildElement(node.p), f.parser.GetNextSiblingElement(node.p),
                                     f.parser.GetPreviousSiblingElement(node.p)}) {
            log(p);
        }
        strLog += std::to_string(f.parser.GetChildElementCount(node.p));
        for (int i = 0; i < f.parser.GetAttributeCount(node.p); ++i) {
            strLog += ' ' + f.parser.GetAttributeName(node.p, i) + '=' + f.parser.GetAttributeValue(node.p, i);
        }
    }
    return strLog;
}

// What a facade says about its last fault, taken without allocating, so
// that it can be taken while allocation fails. The message is left out: its
// quoted texts are what an allocation failure may drop.
struct Fault {
    KQ::XmlError code = KQ::XmlError::None;
    int nSystemCode = 0;
    int nLine = 0;
    int nColumn = 0;
    unsigned long long nOffset = 0;
    int nStartLine = 0;
};

Fault FaultOf(const KQ_GXMLParser& parser) {
    return {parser.GetErrorCode(),   parser.GetErrorSystemCode(), parser.GetErrorLine(),
            parser.GetErrorColumn(), parser.GetErrorOffset(),     parser.GetErrorStartLine()};
}

// Everything an operation hands back.
struct Outcome {
    long long nNumber = 0;
    double dReal = 0;
    std::string strText = kHostText;
    const iXmlElement* pElement = nullptr;
    Fault fault;
};

std::string Digest(const Fixture& f, const Outcome& o) {
    char real[64];
    std::snprintf(real, sizeof real, "%a", o.dReal);
    const Fault& e = o.fault;
    return std::to_string(o.nNumber) + "|" + real + "|" + o.strText + "|" + f.LabelOf(o.pElement) + "|" +
           std::to_string(static_cast<int>(e.code)) + "," + std::to_string(e.nSystemCode) + "," +
           std::to_string(e.nLine) + "," + std::to_string(e.nColumn) + "," + std::to_string(e.nOffset) + "," +
           std::to_string(e.nStartLine);
}

using Operation = std::function<void(Fixture&, Outcome&)>;

struct Row {
    std::string title;
    Operation op;
    // What the call amounts to when a numeric value setter absorbed the
    // failure and stored no text; empty when nothing may absorb one.
    Operation absorbed;
    // False when the call destroys elements of the fixture, whose pointers
    // the probe would then follow.
    bool bKeepsElements = true;
};

// The tree after the operation ran untroubled, or with a failure absorbed.
struct State {
    std::string strTree;
    std::string strDigest;
    std::string strProbe;  // empty when the call destroys elements
};

bool operator==(const State& left, const State& right) {
    return left.strTree == right.strTree && left.strDigest == right.strDigest && left.strProbe == right.strProbe;
}

State StateOf(Fixture& f, const Outcome& o, bool bProbe) {
    State state{f.parser.GetXml(), Digest(f, o), {}};
    if (bProbe) {
        state.strProbe = Probe(f);
    }
    return state;
}

struct Expected {
    State before;
    State after;
    State absorbed;
};

State RunUntroubled(const Operation& op, bool bProbe) {
    Fixture f;
    Outcome o;
    op(f, o);
    return StateOf(f, o, bProbe);
}

Expected ExpectedFor(const Row& row) {
    Expected e;
    {
        Fixture f;
        e.before = StateOf(f, Outcome(), true);
    }
    e.after = RunUntroubled(row.op, row.bKeepsElements);
    if (row.absorbed) {
        e.absorbed = RunUntroubled(row.absorbed, row.bKeepsElements);
    }
    return e;
}

struct Attempt {
    bool bReached = false;
    bool bThrew = false;
    bool bOtherException = false;
    bool bAsExpected = false;
    long nLeaked = 0;
};

Attempt Run(const Row& row, const Expected& e, long nFailing, bool bFromThenOn) {
    Attempt a;
    const long nLiveBefore = LiveAllocations();
    {
        Fixture f;
        Outcome o;
        {
            FailNthAllocation failing(nFailing, bFromThenOn);
            try {
                row.op(f, o);
            } catch (const std::bad_alloc&) {
                a.bThrew = true;
            } catch (...) {
                a.bOtherException = true;
            }
            a.bReached = failing.Reached();
        }
        if (a.bThrew) {
            a.bAsExpected = StateOf(f, o, true) == e.before;
        } else {
            const State state = StateOf(f, o, row.bKeepsElements);
            a.bAsExpected = state == e.after || (row.absorbed && state == e.absorbed);
        }
    }
    a.nLeaked = LiveAllocations() - nLiveBefore;
    return a;
}

// Fails the 1st, 2nd, 3rd ... allocation of the operation until it runs
// through without reaching the failing one.
void Sweep(const Row& row) {
    const Expected e = ExpectedFor(row);
    for (const bool bFromThenOn : {false, true}) {
        SCOPED_TRACE(row.title + (bFromThenOn ? ", every allocation failing from the n-th on" : ", n-th failing"));
        constexpr long kMostAllocations = 10000;
        long n = 1;
        for (; n <= kMostAllocations; ++n) {
            const Attempt a = Run(row, e, n, bFromThenOn);
            EXPECT_FALSE(a.bOtherException) << "n = " << n << ": an exception other than std::bad_alloc";
            EXPECT_TRUE(a.bAsExpected) << "n = " << n << ": "
                                       << (a.bThrew ? "the call failed but the tree, the walks or the result changed"
                                                    : "the call returned but left another tree or result");
            EXPECT_EQ(a.nLeaked, 0) << "n = " << n << ": blocks leaked";
            if (!a.bReached) {
                EXPECT_FALSE(a.bThrew) << "n = " << n << ": threw without reaching the failing allocation";
                break;
            }
            if (a.bOtherException || !a.bAsExpected || a.nLeaked != 0) {
                break;  // the first failing allocation of a row is reported, not every later one
            }
        }
        EXPECT_LE(n, kMostAllocations) << "the operation never ran through";
    }
}

void SweepAll(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        Sweep(row);
    }
}

// The rows of one typed form, for the families that take a value: creation,
// insertion, attributes and the element's own value. A number may be
// absorbed by its value setter; text and SYSTEMTIME never are.
template <class T>
void AddValueRows(std::vector<Row>& rows, const std::string& strWord, const T& value) {
    auto unless = [](Operation op) { return std::is_arithmetic<T>::value ? op : Operation(); };
    rows.push_back({"AddChildElement " + strWord,
                    [value](Fixture& f, Outcome& o) { o.pElement = f.item1->AddChildElement(kLeaf, value); },
                    unless([](Fixture& f, Outcome& o) { o.pElement = f.item1->AddChildElement(kLeaf); })});
    rows.push_back(
        {"InsertChildElementBefore " + strWord,
         [value](Fixture& f, Outcome& o) { o.pElement = f.root->InsertChildElementBefore(kItem, value, f.item2); },
         unless([](Fixture& f, Outcome& o) { o.pElement = f.root->InsertChildElementBefore(kItem, f.item2); })});
    rows.push_back(
        {"InsertChildElementAfter " + strWord,
         [value](Fixture& f, Outcome& o) { o.pElement = f.item1->InsertChildElementAfter(kLeaf, value, f.leaf2); },
         unless([](Fixture& f, Outcome& o) { o.pElement = f.item1->InsertChildElementAfter(kLeaf, f.leaf2); })});
    rows.push_back({"AddAttribute " + strWord,
                    [value](Fixture& f, Outcome& o) { o.nNumber = f.item2->AddAttribute(kKey, value); },
                    unless([](Fixture& f, Outcome& o) { o.nNumber = f.item2->AddAttribute(kKey, std::string()); })});
    rows.push_back({"SetElementValue " + strWord,
                    [value](Fixture& f, Outcome& o) { o.nNumber = f.leaf1->SetElementValue(value); },
                    unless([](Fixture&, Outcome& o) { o.nNumber = 1; })});
}

std::vector<Row> ValueRows() {
    std::vector<Row> rows;
    AddValueRows(rows, "String", kSampleText);
    AddValueRows(rows, "Int", kSampleInt);
    AddValueRows(rows, "DWORD", kSampleDword);
    AddValueRows(rows, "Float", kSampleFloat);
    AddValueRows(rows, "Double", kSampleDouble);
    AddValueRows(rows, "ULONGLONG", kSampleUlonglong);
    AddValueRows(rows, "TIME", kSampleTime);
    // Texts too long for the pool's blocks, which come from the heap one by
    // one, so that each of them meets the failing allocation.
    rows.push_back(
        {"AddChildElement, name and text too long for the pool's blocks",
         [](Fixture& f, Outcome& o) { o.pElement = f.item1->AddChildElement(kPastPoolBlocks, kPastPoolBlocks); },
         {}});
    rows.push_back({"AddAttribute, name and text too long for the pool's blocks",
                    [](Fixture& f, Outcome& o) { o.nNumber = f.item2->AddAttribute(kPastPoolBlocks, kPastPoolBlocks); },
                    {}});
    rows.push_back({"SetElementValue, a text too long for the pool's blocks",
                    [](Fixture& f, Outcome& o) { o.nNumber = f.leaf1->SetElementValue(kPastPoolBlocks); },
                    {}});
    // The name-only forms and references that are not direct children.
    rows.push_back({"AddChildElement name only",
                    [](Fixture& f, Outcome& o) { o.pElement = f.deeper->AddChildElement(kItem); },
                    {}});
    rows.push_back({"InsertChildElementBefore a grandchild",
                    [](Fixture& f, Outcome& o) { o.pElement = f.root->InsertChildElementBefore(kLeaf, f.leaf1); },
                    {}});
    rows.push_back({"InsertChildElementAfter null",
                    [](Fixture& f, Outcome& o) { o.pElement = f.root->InsertChildElementAfter(kItem, nullptr); },
                    {}});
    return rows;
}

// The reads of one typed form: attribute, named child and own value. Text is
// read where it is long enough to need the heap when copied, numbers where
// they are numbers.
template <class T>
void AddReadRows(std::vector<Row>& rows, const std::string& strWord, T (iXmlElement::*attribute)(const std::string&),
                 T (iXmlElement::*child)(const std::string&), T (iXmlElement::*own)()) {
    auto keep = [](Outcome& o, const T& value) {
        if constexpr (std::is_same<T, std::string>::value) {
            o.strText = value;
        } else if constexpr (std::is_same<T, SYSTEMTIME>::value) {
            o.nNumber = IsAllZero(value);
        } else if constexpr (std::is_floating_point<T>::value) {
            o.dReal = value;
        } else {
            o.nNumber = static_cast<long long>(value);
        }
    };
    constexpr bool bText = std::is_same<T, std::string>::value;
    rows.push_back({"GetAttribute" + strWord,
                    [=](Fixture& f, Outcome& o) { keep(o, ((bText ? f.root : f.item2)->*attribute)(kKey)); },
                    {}});
    rows.push_back({"GetChildElement" + strWord,
                    [=](Fixture& f, Outcome& o) { keep(o, ((bText ? f.item1 : f.item3)->*child)(kLeaf)); },
                    {}});
    rows.push_back(
        {"GetElement" + strWord, [=](Fixture& f, Outcome& o) { keep(o, ((bText ? f.item1 : f.item3)->*own)()); }, {}});
}

std::vector<Row> ReadRows() {
    std::vector<Row> rows;
    AddReadRows<std::string>(rows, "String", &iXmlElement::GetAttributeString, &iXmlElement::GetChildElementString,
                             &iXmlElement::GetElementString);
    AddReadRows<int>(rows, "Int", &iXmlElement::GetAttributeInt, &iXmlElement::GetChildElementInt,
                     &iXmlElement::GetElementInt);
    AddReadRows<unsigned int>(rows, "DWORD", &iXmlElement::GetAttributeDWORD, &iXmlElement::GetChildElementDWORD,
                              &iXmlElement::GetElementDWORD);
    AddReadRows<float>(rows, "Float", &iXmlElement::GetAttributeFloat, &iXmlElement::GetChildElementFloat,
                       &iXmlElement::GetElementFloat);
    AddReadRows<double>(rows, "Double", &iXmlElement::GetAttributeDouble, &iXmlElement::GetChildElementDouble,
                        &iXmlElement::GetElementDouble);
    AddReadRows<unsigned long long>(rows, "ULONGLONG", &iXmlElement::GetAttributeULONGLONG,
                                    &iXmlElement::GetChildElementULONGLONG, &iXmlElement::GetElementULONGLONG);
    AddReadRows<SYSTEMTIME>(rows, "TIME", &iXmlElement::GetAttributeTIME, &iXmlElement::GetChildElementTIME,
                            &iXmlElement::GetElementTIME);
    rows.push_back({"GetElementName", [](Fixture& f, Outcome& o) { o.strText = f.root->GetElementName(); }, {}});
    return rows;
}

std::vector<Row> TreeRows() {
    return {
        {"SetElementName", [](Fixture& f, Outcome& o) { o.nNumber = f.leaf2->SetElementName(kAbsent); }, {}},
        {"SetElementName, a name too long for the pool's blocks",
         [](Fixture& f, Outcome& o) { o.nNumber = f.leaf2->SetElementName(kPastPoolBlocks); },
         {}},
        {"GetCreateRootElement",
         [](Fixture& f, Outcome& o) { o.pElement = f.parser.GetCreateRootElement("a new name for the root"); },
         {}},
        {"FindChildElement, walk going on",
         [](Fixture& f, Outcome& o) { o.pElement = f.root->FindChildElement(kItem); },
         {}},
        {"FindChildElement, another name",
         [](Fixture& f, Outcome& o) { o.pElement = f.item1->FindChildElement(kAbsent); },
         {}},
        {"FindOffspringElement, walk going on",
         [](Fixture& f, Outcome& o) { o.pElement = f.root->FindOffspringElement(kLeaf); },
         {}},
        {"FindOffspringElement, another name, no match",
         [](Fixture& f, Outcome& o) { o.pElement = f.root->FindOffspringElement(kAbsent); },
         {}},
        {"FindOffspringElement, deep hit",
         [](Fixture& f, Outcome& o) { o.pElement = f.item1->FindOffspringElement(kItem); },
         {}},
        // Elements that were never searched keep no cursors until a hit.
        {"FindChildElement, first search of an element",
         [](Fixture& f, Outcome& o) { o.pElement = f.item2->FindChildElement(kLeaf); },
         {}},
        {"FindOffspringElement, first search of an element, deep hit",
         [](Fixture& f, Outcome& o) { o.pElement = f.leaf2->FindOffspringElement(kItem); },
         {}},
        {"ResetChildElementPos and ResetOffspringElementPos",
         [](Fixture& f, Outcome&) {
             f.root->ResetChildElementPos();
             f.root->ResetOffspringElementPos();
         },
         {}},
        {"RemoveChildElement by name, with subtrees",
         [](Fixture& f, Outcome& o) { o.nNumber = f.root->RemoveChildElement(kItem); },
         {},
         false},
        {"RemoveChildElement by name, none",
         [](Fixture& f, Outcome& o) { o.nNumber = f.item1->RemoveChildElement(kAbsent); },
         {}},
        {"RemoveChildElement by pointer, with subtree",
         [](Fixture& f, Outcome& o) { o.nNumber = f.root->RemoveChildElement(f.item1); },
         {},
         false},
        {"RemoveChildElement by pointer, the last child",
         [](Fixture& f, Outcome& o) { o.nNumber = f.root->RemoveChildElement(f.item3); },
         {},
         false},
        {"RemoveAttribute", [](Fixture& f, Outcome& o) { o.nNumber = f.root->RemoveAttribute(kKey); }, {}},
    };
}

// The host's vector keeps what it held when a search by path fails.
void FindAllByPath(Fixture& f, Outcome& o, const std::string& strPath, const iXmlElement* pFrom) {
    std::vector<iXmlElement*> found{f.item2};
    try {
        o.nNumber = f.parser.FindElementsByPath(strPath, found, pFrom);
    } catch (const std::bad_alloc&) {
        if (found.size() != 1 || found[0] != f.item2) {
            o.strText = "the host's vector changed";
        }
        throw;
    }
    o.strText.clear();
    for (const iXmlElement* p : found) {
        o.strText += f.LabelOf(p) + " ";
    }
}

std::vector<Row> PathRows() {
    return {
        {"FindElementByPath, a name and an attribute's value",
         [](Fixture& f, Outcome& o) {
             o.pElement = f.parser.FindElementByPath("//" + kItem + "[@" + kKey + "='1.5']");
         },
         {}},
        {"FindElementsByPath, positions among nested contexts",
         [](Fixture& f, Outcome& o) { FindAllByPath(f, o, "//*[last()]//*[1]", nullptr); },
         {}},
        {"FindElementsByPath, parents and a child's value from an element",
         [](Fixture& f, Outcome& o) { FindAllByPath(f, o, ".//" + kLeaf + "/../..[" + kLeaf + "]", f.item1); },
         {}},
        {"FindElementsByPath, every element", [](Fixture& f, Outcome& o) { FindAllByPath(f, o, "//.", f.root); }, {}},
        {"CheckPath, malformed",
         [](Fixture&, Outcome& o) {
             o.nNumber = KQ_GXMLParser::CheckPath("//" + kItem + "[@" + kKey + "=", o.strText);
         },
         {}},
    };
}

std::vector<Row> PrintRows(const std::string& strSaved) {
    return {
        {"GetXml into the host's string", [](Fixture& f, Outcome& o) { o.nNumber = f.parser.GetXml(o.strText); }, {}},
        {"GetXml by value", [](Fixture& f, Outcome& o) { o.strText = f.parser.GetXml(); }, {}},
        {"GetElementDoc of a subtree",
         [](Fixture& f, Outcome& o) { o.nNumber = f.item1->GetElementDoc(o.strText); },
         {}},
        {"SaveToFile", [strSaved](Fixture& f, Outcome& o) { o.nNumber = f.parser.SaveToFile(strSaved); }, {}},
    };
}

// The attribute walks of an element with more records than are looked at
// pairwise make an index; one made before an append or a removal is kept up
// or dropped. The walks themselves need no memory.
std::vector<Row> WalkRows() {
    return {
        {"GetAttributeCount of a long list",
         [](Fixture& f, Outcome& o) { o.nNumber = f.parser.GetAttributeCount(f.other); },
         {}},
        {"GetAttributeName and GetAttributeValue of a long list",
         [](Fixture& f, Outcome& o) {
             o.strText = f.parser.GetAttributeName(f.other, 0) + "=" + f.parser.GetAttributeValue(f.other, 0);
         },
         {}},
        {"GetAttributeName of a short list",
         [](Fixture& f, Outcome& o) { o.strText = f.parser.GetAttributeName(f.item2, 0); },
         {}},
        {"AddAttribute to a long list looked at",
         [](Fixture& f, Outcome& o) {
             f.parser.GetAttributeCount(f.other);
             o.nNumber = f.other->AddAttribute("a0", kSampleText);
         },
         {}},
        {"RemoveAttribute from a long list looked at",
         [](Fixture& f, Outcome& o) {
             f.parser.GetAttributeCount(f.other);
             o.nNumber = f.other->RemoveAttribute("a0");
         },
         {}},
        {"Parser into a root looked at",
         [](Fixture& f, Outcome& o) {
             f.parser.GetAttributeCount(f.root);
             o.nNumber = f.parser.Parser(kDocument);
         },
         {}},
        {"walking from an element",
         [](Fixture& f, Outcome& o) {
             o.pElement =
                 f.parser.GetNextSiblingElement(f.parser.GetFirstChildElement(f.parser.GetParentElement(f.leaf1)));
             o.nNumber = f.parser.GetChildElementCount(f.root);
         },
         {}},
    };
}

// Another global locale sends the numbers through Boost.Format and
// Boost.LexicalCast, which need the heap where the classic path does not.
std::locale OtherLocale() { return std::locale(std::locale::classic(), new std::numpunct<char>()); }

class AllocationFailure : public testing::Test {
protected:
    void SetUp() override {
        if (!AllocationCanFail()) {
            GTEST_SKIP() << "a memory checker replaced operator new, so allocation can't be made to fail";
        }
    }
};

TEST_F(AllocationFailure, CreatingInsertingAndSettingValues) {
    SweepAll(ValueRows());
    const GlobalLocale locale(OtherLocale());
    SweepAll(ValueRows());
}

TEST_F(AllocationFailure, TypedReads) {
    SweepAll(ReadRows());
    const GlobalLocale locale(OtherLocale());
    SweepAll(ReadRows());
}

TEST_F(AllocationFailure, NamesSearchesAndRemovals) { SweepAll(TreeRows()); }

TEST_F(AllocationFailure, Walking) { SweepAll(WalkRows()); }

TEST_F(AllocationFailure, Paths) { SweepAll(PathRows()); }

TEST_F(AllocationFailure, PrintingAndSaving) {
    const TempFile saved("saved.xml");
    SweepAll(PrintRows(saved.Path()));
}

// A failed read leaves no partial import: the tree is as it was. A refused
// text is not swept: tinyxml2 itself then loses the buffer in which it
// formats its error message when storing that message fails.
TEST_F(AllocationFailure, Reading) {
    const TempFile file("document.xml");
    const std::string& strPath = file.Path();
    std::ofstream(strPath, std::ios::binary) << kDocument;
    SweepAll({
        {"Parser", [](Fixture& f, Outcome& o) { o.nNumber = f.parser.Parser(kDocument); }, {}},
        {"LoadFromFile", [strPath](Fixture& f, Outcome& o) { o.nNumber = f.parser.LoadFromFile(strPath); }, {}},
        {"Parser of 30 items",
         [strItems = ItemsDocument()](Fixture& f, Outcome& o) { o.nNumber = f.parser.Parser(strItems); },
         {}},
        {"Parser of a UTF-16 text",
         [strWide = Widen(kDocument, WideForm::Utf16LE)](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.Parser(strWide);
         },
         {}},
        {"Parser of a refused UTF-32 text",
         [strWide = Widen("<r>\n  <a></b>\n</r>", WideForm::Utf32BE)](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.Parser(strWide);
             o.fault = FaultOf(f.parser);
         },
         {}},
    });
}

// A refused read or a failed save records why even when the texts its
// message quotes (the path, the names of a mismatched end tag) can't be
// copied: the call returns 0 with the tree untouched, and the code, the
// errno and the position are kept.
TEST_F(AllocationFailure, FailedCallsKeepTheirFault) {
    const std::string strMismatched = "<doc-with-a-long-name>\n  <item-with-a-long-name>\n</doc-with-a-long-name>";
    const TempFile bad("mismatched.xml");
    const std::string& strBad = bad.Path();
    std::ofstream(strBad, std::ios::binary) << strMismatched;
    const std::string strMissing = TempPath("a-folder-that-is-not-there") + "/missing-file-with-a-long-name.xml";
    SweepAll({
        {"LoadFromFile of a missing file",
         [strMissing](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.LoadFromFile(strMissing);
             o.fault = FaultOf(f.parser);
         },
         {}},
        {"LoadFromFile of a mismatched end tag",
         [strBad](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.LoadFromFile(strBad);
             o.fault = FaultOf(f.parser);
         },
         {}},
        {"Parser of only whitespace",
         [](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.Parser(" \n\t ");
             o.fault = FaultOf(f.parser);
         },
         {}},
        {"Parser of a mismatched end tag",
         [strMismatched](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.Parser(strMismatched);
             o.fault = FaultOf(f.parser);
         },
         {}},
        {"SaveToFile into a missing folder",
         [strMissing](Fixture& f, Outcome& o) {
             o.nNumber = f.parser.SaveToFile(strMissing);
             o.fault = FaultOf(f.parser);
         },
         {}},
    });
}

// When memory runs out while the names of a mismatched end tag are copied,
// the message names both tags or neither: one name beside an empty one would
// say something false.
TEST_F(AllocationFailure, MessageNamesBothTagsOrNeither) {
    const std::string strText = "<doc-with-a-long-name>\n  <item-with-a-long-name>\n</doc-with-a-long-name>";
    const std::string strBoth =
        "line 3, column 1: end tag </doc-with-a-long-name> does not match <item-with-a-long-name> opened on line 2";
    const std::string strNeither = "line 3, column 1: end tag does not match its start tag";
    int nNeither = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        KQ_GXMLParser parser;
        int nResult = -1;
        bool bReached = false;
        {
            FailNthAllocation failing(n, false);
            try {
                nResult = parser.Parser(strText);
            } catch (const std::bad_alloc&) {
            }
            bReached = failing.Reached();
        }
        if (nResult == 0) {
            const std::string strMessage = parser.GetErrorMessage();
            EXPECT_TRUE(strMessage == strBoth || strMessage == strNeither) << strMessage;
            nNeither += strMessage == strNeither ? 1 : 0;
        }
        if (!bReached) {
            EXPECT_EQ(nResult, 0);
            break;
        }
    }
    EXPECT_GE(nNeither, 1) << "no allocation of the names failed";
}

// The first position asked for of a read lists the read's lines. When memory
// runs out meanwhile the line is counted from the marks instead, and no part
// of the list is kept: the call gives the right place, and so does the next,
// with memory back. Only the copy of the file's path may throw.
TEST_F(AllocationFailure, PositionsAfterAFailedFirstCall) {
    const std::string strText = "<r>\n<first/>" + std::string(999, '\n') + "  <last/></r>";
    const TempFile file("positions.xml");
    std::ofstream(file.Path(), std::ios::binary) << strText;
    struct Place {
        int nLine;
        int nColumn;
        unsigned long long nOffset;
        std::string strFile;
    };
    const auto placeOf = [](const KQ_GXMLParser& parser, const iXmlElement* pElement) {
        return Place{parser.GetElementLine(pElement), parser.GetElementColumn(pElement),
                     parser.GetElementOffset(pElement), parser.GetElementFileName(pElement)};
    };
    const auto expectPlace = [](const Place& place, int nLine, int nColumn, std::size_t nOffset,
                                const std::string& strFile) {
        EXPECT_EQ(place.nLine, nLine);
        EXPECT_EQ(place.nColumn, nColumn);
        EXPECT_EQ(place.nOffset, nOffset);
        EXPECT_EQ(place.strFile, strFile);
    };
    for (const bool bFromFile : {false, true}) {
        const std::string strFile = bFromFile ? file.Path() : "";
        for (const bool bFromThenOn : {false, true}) {
            for (long n = 1;; ++n) {
                SCOPED_TRACE("n = " + std::to_string(n) + (bFromThenOn ? ", from then on" : "") +
                             (bFromFile ? ", from a file" : ""));
                KQ_GXMLParser parser;
                ASSERT_EQ(bFromFile ? parser.LoadFromFile(file.Path()) : parser.Parser(strText), 1);
                const iXmlElement* pFirst = parser.GetRootElement()->FindChildElement("first");
                const iXmlElement* pLast = parser.GetRootElement()->FindChildElement("last");
                Place last{};
                bool bThrew = false;
                bool bReached = false;
                {
                    FailNthAllocation failing(n, bFromThenOn);
                    try {
                        last = placeOf(parser, pLast);
                    } catch (const std::bad_alloc&) {
                        bThrew = true;
                    }
                    bReached = failing.Reached();
                }
                // Without a path to copy, nothing may throw.
                EXPECT_FALSE(bThrew && !bFromFile);
                if (!bThrew) {
                    expectPlace(last, 1001, 3, strText.size() - 11, strFile);
                }
                expectPlace(placeOf(parser, pLast), 1001, 3, strText.size() - 11, strFile);
                expectPlace(placeOf(parser, pFirst), 2, 1, 4, strFile);
                if (!bReached) {
                    break;
                }
            }
        }
    }
}

// Into a host's string with much room the text is counted first and then
// written over the host's in place: whichever allocation fails, the host's
// string is as it was, and otherwise it holds the text.
TEST_F(AllocationFailure, GetXmlInPlace) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement(kItem);
    iXmlElement* child = root;
    for (int i = 0; i < 40; ++i) {
        child = child->AddChildElement(kLeaf);
        child->AddAttribute(kKey, kSampleText);
    }
    child->SetElementValue(std::string(std::size_t{23} << 20, 'v') + "&<>");
    const std::string expected = parser.GetXml();
    for (const bool bFromThenOn : {false, true}) {
        for (long n = 1;; ++n) {
            SCOPED_TRACE("n = " + std::to_string(n) + (bFromThenOn ? ", from then on" : ""));
            std::string host = kHostText;
            host.reserve(std::size_t{32} << 20);
            bool bThrew = false;
            bool bReached = false;
            {
                FailNthAllocation failing(n, bFromThenOn);
                try {
                    EXPECT_EQ(parser.GetXml(host), 1);
                } catch (const std::bad_alloc&) {
                    bThrew = true;
                }
                bReached = failing.Reached();
            }
            EXPECT_TRUE(bThrew ? host == kHostText : host == expected);
            if (!bReached) {
                EXPECT_FALSE(bThrew);
                break;
            }
        }
    }
}

TEST_F(AllocationFailure, FacadeConstructor) {
    for (const bool bFromThenOn : {false, true}) {
        for (long n = 1;; ++n) {
            SCOPED_TRACE("n = " + std::to_string(n) + (bFromThenOn ? ", from then on" : ""));
            bool bThrew = false;
            bool bReached = false;
            bool bGotRoot = false;
            const long nLiveBefore = LiveAllocations();
            {
                FailNthAllocation failing(n, bFromThenOn);
                try {
                    KQ_GXMLParser parser;
                    iXmlElement* pRoot = parser.GetRootElement();
                    bGotRoot = pRoot != nullptr;
                } catch (const std::bad_alloc&) {
                    bThrew = true;
                }
                bReached = failing.Reached();
            }
            EXPECT_EQ(LiveAllocations(), nLiveBefore);
            EXPECT_NE(bThrew, bGotRoot);
            if (!bReached) {
                EXPECT_FALSE(bThrew);
                break;
            }
        }
    }
}

// A small document read into a new facade, one element looked up, and the
// facade deleted, as a host that reads settings does: its tree, read record
// and scratch fit in the room the document has inside, so the heap gives the
// facade, the document and at most a decoded value that outgrew a short
// string. Reading the same text again into that facade takes no more.
TEST_F(AllocationFailure, SmallDocumentsTakeFewAllocations) {
    const auto Settings = [](int nEntries) {
        std::string text = "<?xml version=\"1.0\"?>\n<settings version=\"1\">\n";
        for (int i = 0; i < nEntries; ++i) {
            text += "  <entry key=\"k" + std::to_string(i) + "\" type=\"int\">" + std::to_string(1000 + 7 * i) +
                    "</entry>\n";
        }
        return text + "  <owner>host &amp; service accts</owner>\n</settings>\n";
    };
    for (const int nEntries : {0, 2, 21}) {
        const std::string text = Settings(nEntries);
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        const long nBefore = g_nAllocations;
        {
            auto pParser = std::make_unique<KQ_GXMLParser>();
            ASSERT_EQ(pParser->Parser(text), 1);
            ASSERT_NE(pParser->GetRootElement()->FindChildElement("owner"), nullptr);
            EXPECT_LE(g_nAllocations - nBefore, 4);
            const long nAgain = g_nAllocations;
            ASSERT_EQ(pParser->Parser(text), 1);
            EXPECT_LE(g_nAllocations - nAgain, 4);
        }
        EXPECT_LE(g_nAllocations - nBefore, 8);
    }
}

}  // namespace
