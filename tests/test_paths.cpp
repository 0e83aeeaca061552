// Finding elements by location path. pugixml's XPath, on the same text, is
// the oracle for random trees and random paths of the subset; the tables
// cover what it can't judge: the own-value rule, hand-built trees, host
// pointers and the messages of the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

namespace {

// Random trees whose values agree under both meanings: leaves (v, w) hold a
// text and no child, inner elements (a, b, c) children and no text, so a
// value test is only made of a leaf, whose own value is its string-value.
class RandomDocument {
public:
    // The same seed gives the same document everywhere: the output of std::mt19937 is fixed by the
    // standard, and Pick reduces it with a plain remainder instead of a library distribution,
    // whose results may differ between implementations.
    explicit RandomDocument(unsigned nSeed) : m_Random(nSeed) {
        m_strXml = "<a>";
        Children(1);
        m_strXml += "</a>";
    }
    const std::string& Xml() const { return m_strXml; }

private:
    void Children(int nDepth) {
        // An inner element gets 0 to 4 children. From nDepth 6 on, Pick(1) can only give 0, which
        // ends the recursion: with the root as level 1, Children(5) writes level 6 and Children(6)
        // writes nothing.
        const int nChildren = Pick(nDepth > 5 ? 1 : 5);
        for (int i = 0; i < nChildren; ++i) {
            const bool bLeaf = nDepth > 5 || Pick(3) == 0;
            const std::string strName = bLeaf ? (Pick(2) == 0 ? "v" : "w") : std::string(1, "abc"[Pick(3)]);
            m_strXml += "<" + strName;
            if (Pick(2) == 0) {
                // Half of the elements get x and a third get y, each with value 1 or 2, so the
                // attribute predicates of RandomPath meet elements that match, that differ and
                // that lack the attribute.
                m_strXml += std::string(" x='") + "12"[Pick(2)] + "'";
            }
            if (Pick(3) == 0) {
                m_strXml += std::string(" y='") + "12"[Pick(2)] + "'";
            }
            m_strXml += ">";
            if (bLeaf) {
                // Position 2 is the length of "pq", for which substr is valid and returns an empty
                // string. So a third of the leaves are empty and the others hold p or q.
                m_strXml += std::string("pq").substr(Pick(3) == 0 ? 2 : Pick(2), 1);
            } else {
                Children(nDepth + 1);
            }
            m_strXml += "</" + strName + ">";
        }
    }
    // Gives 0 to n - 1. n must be at least 1, since a remainder by zero is undefined.
    int Pick(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }

    std::mt19937 m_Random;
    std::string m_strXml;
};

class RandomPath {
public:
    // One object is a stream of paths: each call of Next continues the same random sequence, so a
    // given path can be reproduced only by drawing those before it as well.
    explicit RandomPath(unsigned nSeed) : m_Random(nSeed) {}

    std::string Next() {
        std::string strPath;
        const int nSteps = 1 + Pick(3);
        for (int i = 0; i < nSteps; ++i) {
            // For the first step, 0 leaves the path relative, 1 makes it start with "/" and 2 with
            // "//". Later steps need a separator, so there 0 and 1 both mean "/".
            const int nSeparator = Pick(3);
            if (i > 0 || nSeparator != 0) {
                strPath += nSeparator == 2 ? "//" : "/";
            }
            strPath += Step();
        }
        return strPath;
    }

private:
    std::string Step() {
        static const char* const kNames[] = {"a", "b", "c", "v", "w", "*", ".", ".."};
        const std::string strName = kNames[Pick(8)];
        // These two steps take no predicates in the path grammar: ".[1]" is among the malformed
        // paths further down. They return before any predicate is added.
        if (strName == "." || strName == "..") {
            return strName;
        }
        // The own-value tests "[.='p']" and "[.!='q']" are added only to v and w. For a, b, c or
        // "*", XPath would compare the joined text of all descendants while our side compares the
        // element's own text, and the two could rightly differ.
        const bool bLeaf = strName == "v" || strName == "w";
        static const char* const kPredicates[] = {"[1]", "[2]", "[last()]", "[@x]",     "[@x='1']",      "[@y!='2']",
                                                  "[a]", "[v]", "[v='p']",  "[w!='q']", "[ @x = \"2\" ]"};
        std::string strStep = strName;
        // Adds 0 to 2 predicates. The 11 passed to Pick is the length of kPredicates, as the 8
        // above is that of kNames; both have to follow when an entry is added or removed.
        for (int n = Pick(3); n > 0; --n) {
            strStep += bLeaf && Pick(4) == 0 ? (Pick(2) == 0 ? "[.='p']" : "[.!='q']") : kPredicates[Pick(11)];
        }
        return strStep;
    }
    int Pick(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }

    std::mt19937 m_Random;
};

// An element named by the offset of its start tag's '<': pugixml points
// behind it, and the root has no position of its own.
std::string Offsets(const KQ_GXMLParser& parser, const std::vector<iXmlElement*>& elements) {
    std::string strOffsets;
    for (const iXmlElement* p : elements) {
        strOffsets += std::to_string(parser.GetElementOffset(p)) + " ";
    }
    return strOffsets;
}

std::string Offsets(const pugi::xpath_node_set& nodes) {
    std::string strOffsets;
    for (const pugi::xpath_node& node : nodes) {
        // A path such as "/" or ".." from the root also selects the document node in pugixml. Our
        // search returns elements only, so that node is left out of the expected list.
        if (node.node().type() == pugi::node_element) {
            // offset_debug points at the element's name, one character behind the '<'. In
            // "<a><v>p</v></a>" the v is at offset 4, which gives 3, the place of its start tag.
            strOffsets += std::to_string(node.node().offset_debug() - 1) + " ";
        }
    }
    return strOffsets;
}

// Our tree holds elements and their values, no text nodes: '//' steps through
// the elements and the document node only, which the oracle is told in full.
std::string OracleForm(const std::string& strPath) {
    std::string strOracle;
    for (std::size_t i = 0; i < strPath.size(); ++i) {
        if (strPath.compare(i, 2, "//") == 0) {
            // In the predicate, self::* holds for elements and not(..) for the document node, the
            // one node without a parent. Plain "//" would step through text nodes too, so "//.."
            // would also return leaves, as parents of their text.
            strOracle += "/descendant-or-self::node()[self::* or not(..)]/";
            ++i;
        } else {
            strOracle += strPath[i];
        }
    }
    return strOracle;
}

// Runs 50 paths on each of 200 documents. Each path goes through CheckPath, FindElementsByPath and
// FindElementByPath, and the results are compared with pugixml's by start tag offsets, since the
// two libraries share no pointers.
TEST(Paths, AgreeWithPugixmlOnRandomTreesAndPaths) {
    RandomPath paths(7);
    for (unsigned nSeed = 1; nSeed <= 200; ++nSeed) {
        const RandomDocument document(nSeed);
        KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser(document.Xml()), 1);
        pugi::xml_document oracle;
        ASSERT_TRUE(oracle.load_string(document.Xml().c_str()));
        // Contexts: the root, and elements anywhere, at the same places in
        // both trees.
        std::vector<iXmlElement*> contexts;
        parser.FindElementsByPath("//*", contexts);
        const pugi::xpath_node_set oracleContexts = oracle.select_nodes("//*");
        // This ties index n of one list to index n of the other. The loop below relies on it when
        // it starts both searches from contexts with the same index.
        ASSERT_EQ(Offsets(parser, contexts), "0 " + Offsets(oracleContexts).substr(2));
        for (int i = 0; i < 50; ++i) {
            const std::string strPath = paths.Next();
            // Even rounds start at the root, odd ones at element i % size, so relative paths and
            // ".." are tried from many places in the tree.
            const std::size_t nContext = i % 2 == 0 ? 0 : static_cast<std::size_t>(i) % contexts.size();
            SCOPED_TRACE(document.Xml() + "\n" + strPath + " from the element at " +
                         std::to_string(nContext == 0 ? 0 : parser.GetElementOffset(contexts[nContext])));
            std::string strMessage;
            // A path refused by the grammar would find nothing, which could pass for a correct
            // empty result. Checking it first keeps the two cases apart.
            ASSERT_EQ(KQ_GXMLParser::CheckPath(strPath, strMessage), 1) << strMessage;
            pugi::xpath_node_set expected = oracleContexts[nContext].node().select_nodes(OracleForm(strPath).c_str());
            // pugixml does not promise document order for a node set until it is sorted, while our
            // result is expected in document order.
            expected.sort();
            // The vector starts with an element in it, so the comparison fails if the search
            // appends to the caller's vector instead of replacing its content.
            std::vector<iXmlElement*> found{contexts[0]};
            const int nFound = parser.FindElementsByPath(strPath, found, contexts[nContext]);
            std::string strExpected = Offsets(expected);
            // The root's offset reads 0 on our side.
            if (strExpected.compare(0, 2, "0 ") != 0 && !found.empty() && found.front() == contexts[0]) {
                strExpected = "0 " + strExpected.substr(2);
            }
            std::string strFound = Offsets(parser, found);
            EXPECT_EQ(strFound, strExpected);
            EXPECT_EQ(nFound, static_cast<int>(found.size()));
            EXPECT_EQ(parser.FindElementByPath(strPath, contexts[nContext]), found.empty() ? nullptr : found[0]);
        }
    }
}

// A tree edited by insertions in front of older children and removals by
// pointer (which leave holes in the child lists) must give what the same tree
// printed and read back gives, element for element by document order.
TEST(Paths, EditedTreesAgreeWithTheirPrintedCopy) {
    RandomPath paths(11);
    std::mt19937 random(3);
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
        KQ_GXMLParser edited;
        ASSERT_EQ(edited.Parser(RandomDocument(nSeed).Xml()), 1);
        // Both lists of pointers are fetched anew for each edit, because a removal takes a whole
        // subtree away and would leave old entries pointing at elements that are gone.
        for (int nEdit = 0; nEdit < 20; ++nEdit) {
            std::vector<iXmlElement*> all;
            if (edited.FindElementsByPath("//*[*]", all) == 0) {
                break;  // a root without children
            }
            iXmlElement* parent = all[random() % all.size()];
            std::vector<iXmlElement*> children;
            edited.FindElementsByPath("*", children, parent);
            iXmlElement* child = children[random() % children.size()];
            // A child is removed only if it has siblings, so a removal never leaves its parent
            // without children. Otherwise a new element goes in front of the child; it gets the
            // highest position index although it is not last, so a search ordered by that index
            // would give a different order.
            if (random() % 2 == 0 && children.size() > 1) {
                parent->RemoveChildElement(child);
            } else {
                parent->InsertChildElementBefore(std::string(1, "abvw"[random() % 4]), child)
                    ->AddAttribute("x", std::string(1, "12"[random() % 2]));
            }
        }
        KQ_GXMLParser copy;
        ASSERT_EQ(copy.Parser(edited.GetXml()), 1);
        std::vector<iXmlElement*> editedOrder;
        std::vector<iXmlElement*> copyOrder;
        edited.FindElementsByPath("//*", editedOrder);
        copy.FindElementsByPath("//*", copyOrder);
        ASSERT_EQ(editedOrder.size(), copyOrder.size());
        // Turns pointers into places in the document order of their own tree. The two trees hold
        // different objects, so these places are what can be compared.
        const auto indices = [](const std::vector<iXmlElement*>& order, const std::vector<iXmlElement*>& found) {
            std::string strIndices;
            for (const iXmlElement* p : found) {
                strIndices += std::to_string(std::find(order.begin(), order.end(), p) - order.begin()) + " ";
            }
            return strIndices;
        };
        // Equal names at every place confirm that the two orders line up before places in them are
        // used as contexts and results.
        for (std::size_t i = 0; i < editedOrder.size(); ++i) {
            ASSERT_EQ(editedOrder[i]->GetElementName(), copyOrder[i]->GetElementName());
        }
        for (int i = 0; i < 50; ++i) {
            const std::string strPath = paths.Next();
            const std::size_t nContext = static_cast<std::size_t>(i) % editedOrder.size();
            SCOPED_TRACE(copy.GetXml() + "\n" + strPath + " from element " + std::to_string(nContext));
            std::vector<iXmlElement*> fromEdited;
            std::vector<iXmlElement*> fromCopy;
            edited.FindElementsByPath(strPath, fromEdited, editedOrder[nContext]);
            copy.FindElementsByPath(strPath, fromCopy, copyOrder[nContext]);
            EXPECT_EQ(indices(editedOrder, fromEdited), indices(copyOrder, fromCopy));
        }
    }
}

// The labels of the elements found: each element's id attribute.
std::string Ids(const std::vector<iXmlElement*>& elements) {
    // Ids are joined in the order found, so an expected text such as "i1 i2" also checks document
    // order and that no element is returned twice. An empty result gives an empty string.
    std::string strIds;
    for (iXmlElement* p : elements) {
        strIds += (strIds.empty() ? "" : " ") + p->GetAttributeString("id");
    }
    return strIds;
}

// The ids name the elements in the expected results. The text holds what the table needs: an item
// inside an item (i3) with text of its own beside a child, an item without sku (i4), a prefixed
// name, a name with a dot and a hyphen, and a value with an apostrophe.
const std::string kInventory =
    "<inv id='r'>"
    "<item id='i1' sku='a1'><name id='n1'>bolt</name><x:item id='p1'/></item>"
    "<item id='i2' sku='a2'><name id='n2'>nut</name><item id='i3' sku='a1'>own<name id='n3'>washer</name></item>"
    "</item>"
    "<box id='b1'><item id='i4'><name id='n4'>it's</name></item><a.b-c id='d1'/></box>"
    "</inv>";

TEST(Paths, Table) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(kInventory), 1);
    iXmlElement* root = parser.GetRootElement();
    iXmlElement* i2 = parser.FindElementByPath("/inv/item[2]");
    // Without a context argument, a relative path starts at the root element, so this finds the
    // box directly under inv.
    iXmlElement* b1 = parser.FindElementByPath("box");
    ASSERT_NE(i2, nullptr);
    ASSERT_NE(b1, nullptr);
    struct Case {
        const char* pPath;
        iXmlElement* pFrom;
        const char* pExpected;
    };
    // Positions count within one parent: "//item[1]" gives i1 (first under inv), i3 (first under
    // i2) and i4 (first under box). Predicates apply from left to right, so "[@sku='a1'][last()]"
    // takes the last of those already filtered: i1 under inv and i3 under i2. Position 0 and a
    // number too large for any integer type match nothing.
    const Case cases[] = {
        {"/", root, ""},  // the document node is no element
        {"/inv", i2, "r"},
        {"/item", root, ""},
        {"inv", root, ""},
        {".", i2, "i2"},
        {"..", root, ""},
        {"../inv", root, "r"},
        {"/inv/..", root, ""},
        {"/inv/../inv/item", root, "i1 i2"},
        {"item", root, "i1 i2"},
        {"//item", b1, "i1 i2 i3 i4"},
        {".//item", b1, "i4"},
        {"//item[1]", root, "i1 i3 i4"},
        {"//item[last()]", root, "i2 i3 i4"},
        {"//item[2]", root, "i2"},
        {"//item[0]", root, ""},
        {"//item[99999999999999999999999999]", root, ""},
        {"//item[@sku]", root, "i1 i2 i3"},
        {"//item[@sku='a1']", root, "i1 i3"},
        {"//item[@sku!='a1']", root, "i2"},  // i4 has no sku to differ
        {"//item[name]", root, "i1 i2 i3 i4"},
        {"//item[name='nut']", root, "i2"},
        {"//item[name!='nut']", root, "i1 i3 i4"},
        {"//item[item]", root, "i2"},
        {"//name[.='washer']", root, "n3"},
        {"//item[.='own']", root, "i3"},  // its own value, not "ownwasher"
        {"//item[.!='own']", root, "i1 i2 i4"},
        {"//item[name=\"it's\"]", root, "i4"},
        {"//item[@sku][2]", root, "i2"},
        {"//item[2][@sku]", root, "i2"},
        {"//item[@sku='a1'][last()]", root, "i1 i3"},
        {"//*[@sku='a1']/name", root, "n1 n3"},
        {"//x:item", root, "p1"},
        {"//item", root, "i1 i2 i3 i4"},  // a prefix is part of the name
        {"//a.b-c", root, "d1"},
        {"  // item [ @sku = 'a2' ] / name ", root, "n2"},
        {"*/*", root, "n1 p1 n2 i3 i4 d1"},
        {"//name/..", root, "i1 i2 i3 i4"},
        {"//name/../..", root, "r i2 b1"},
        {"//..", root, "r i1 i2 i3 b1 i4"},
        {"//.", b1, "r i1 n1 p1 i2 n2 i3 n3 b1 i4 n4 d1"},
        {"//item//item", root, "i3"},
        {"item/item/name", root, "n3"},
        {"//*[name][1]", root, "i1 i3 i4"},
        {"../item[1]/name", i2, "n1"},
        {"/inv/item[@sku='a2']/item[@sku='a1']/name", b1, "n3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pPath);
        std::vector<iXmlElement*> found;
        const int nFound = parser.FindElementsByPath(c.pPath, found, c.pFrom);
        EXPECT_EQ(nFound, static_cast<int>(found.size()));
        // Elements reached by several routes count once: for "//name/../.." the four items have
        // the parents r, r, i2 and b1, and the result is "r i2 b1".
        EXPECT_EQ(Ids(found), c.pExpected);
    }
}

TEST(Paths, HandBuiltTrees) {
    KQ_GXMLParser parser;
    iXmlElement* root = parser.GetCreateRootElement("r");
    iXmlElement* a = root->AddChildElement("a", std::string("x"));
    a->AddChildElement("b", std::string("y"));
    a->AddAttribute("k", std::string("first"));
    a->AddAttribute("k", std::string("second"));
    iXmlElement* empty = root->AddChildElement("");
    iXmlElement* spaced = root->AddChildElement("two words");
    // An attribute's value is that of its first record, as GetAttributeString
    // reads it.
    EXPECT_EQ(parser.FindElementByPath("a[@k='first']"), a);
    // The second record of k is not consulted, so it can't make the equality true, nor does it
    // make the inequality on the next line false.
    EXPECT_EQ(parser.FindElementByPath("a[@k='second']"), nullptr);
    EXPECT_EQ(parser.FindElementByPath("a[@k!='second']"), a);
    EXPECT_EQ(parser.FindElementByPath("/r[a='x']"), root);
    // "xy" is the value XPath would give a, its text joined with that of b. Here only the
    // element's own text "x" counts.
    EXPECT_EQ(parser.FindElementByPath("/r[a='xy']"), nullptr);
    // Names no path can spell are found by '*' and positions.
    EXPECT_EQ(parser.FindElementByPath("*[2]"), empty);
    EXPECT_EQ(parser.FindElementByPath("*[last()]"), spaced);
    // A root with no name is still the document's one child.
    KQ_GXMLParser unnamed;
    EXPECT_EQ(unnamed.FindElementByPath("/*"), unnamed.GetRootElement());
    EXPECT_EQ(unnamed.FindElementByPath("//*"), unnamed.GetRootElement());
}

TEST(Paths, MalformedPathsFindNothingAndSayWhere) {
    // The path is a std::string and not a char pointer because the last case contains a zero byte,
    // at which a C string would end.
    struct Case {
        std::string strPath;
        const char* pMessage;
    };
    // Columns start at 1 and name the character where reading stopped; a path that ends too early
    // gives the column one past its end. So "item/", five characters long, reports column 6, and
    // "a / / b" reports 5, the second slash.
    const Case cases[] = {
        {"", "column 1: expected a step: a name, '*', '.' or '..'"},
        {"//", "column 3: expected a step: a name, '*', '.' or '..'"},
        {"item/", "column 6: expected a step: a name, '*', '.' or '..'"},
        {"a / / b", "column 5: expected a step: a name, '*', '.' or '..'"},
        {"a/@x", "column 3: expected a step: a name, '*', '.' or '..'"},
        {"1a", "column 1: expected a step: a name, '*', '.' or '..'"},
        {"a|b", "column 2: expected '/', '[' or the end of the path"},
        {"child::a", "column 6: expected '/', '[' or the end of the path"},
        {"x:", "column 2: expected '/', '[' or the end of the path"},
        {"last()", "column 5: expected '/', '[' or the end of the path"},
        {".[1]", "column 2: expected '/' or the end of the path"},
        {"..a", "column 3: expected '/' or the end of the path"},
        {"(//a)[1]", "column 1: expected a step: a name, '*', '.' or '..'"},
        {"a[", "column 3: expected a number, last(), '@', '.' or a child's name"},
        {"a[]", "column 3: expected a number, last(), '@', '.' or a child's name"},
        {"a[-1]", "column 3: expected a number, last(), '@', '.' or a child's name"},
        {"a[1", "column 4: expected ']'"},
        {"a[1.5]", "column 4: expected ']'"},
        {"a[@]", "column 4: expected an attribute name"},
        {"a[@*]", "column 4: expected an attribute name"},
        {"a[@x=1]", "column 6: expected a literal in quotes"},
        {"a[@x='1]", "column 9: expected ' to close the literal"},
        {"a[b=\"1]", "column 8: expected \" to close the literal"},
        {"a[@x!1]", "column 6: expected '=' after '!'"},
        {"a[@x='1' or @y]", "column 10: expected ']'"},
        {"a[b c]", "column 5: expected '=', '!=' or ']'"},
        {"a[count(b)]", "column 8: expected '=', '!=' or ']'"},
        {"a[last(]", "column 8: expected ')'"},
        {"a[last()='1']", "column 9: expected ']'"},
        {"a[1]]", "column 5: expected '/', '[' or the end of the path"},
        {std::string("a\0b", 3), "column 2: expected no zero byte"},
    };
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<a><a x='1'><b c='1'>1</b></a></a>"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath);
        // The text set beforehand shows that CheckPath replaces the message on failure. The check
        // after the loop shows that it empties the message for a valid path.
        std::string strMessage = "the host's text";
        EXPECT_EQ(KQ_GXMLParser::CheckPath(c.strPath, strMessage), 0);
        EXPECT_EQ(strMessage, c.pMessage);
        std::vector<iXmlElement*> found{parser.GetRootElement()};
        EXPECT_EQ(parser.FindElementsByPath(c.strPath, found), 0);
        EXPECT_TRUE(found.empty());
        EXPECT_EQ(parser.FindElementByPath(c.strPath), nullptr);
    }
    std::string strMessage = "the host's text";
    EXPECT_EQ(KQ_GXMLParser::CheckPath("//a[@x='1']/b[1]", strMessage), 1);
    EXPECT_EQ(strMessage, "");
}

TEST(Paths, HostPointersAreCheckedNotUsed) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r><a><b/></a><a/></r>"), 1);
    iXmlElement* root = parser.GetRootElement();
    iXmlElement* a = root->FindChildElement("a");
    iXmlElement* b = a->FindChildElement("b");
    KQ_GXMLParser other;
    ASSERT_EQ(other.Parser("<r><a><b/></a></r>"), 1);
    iXmlElement* foreign = other.GetRootElement()->FindChildElement("a");
    // Removes the first a together with its child b, so from here on neither pointer belongs to
    // the tree and neither may be dereferenced.
    ASSERT_EQ(root->RemoveChildElement(a), 1);
    const int nNotAnElement = 0;
    // Each of these must be refused as a context: null, the removed elements, elements of another
    // parser, and the address of an int. An explicit null does not stand for the root; only the
    // calls without a context start there.
    const std::vector<const iXmlElement*> pointers = {
        nullptr, a, b, foreign, other.GetRootElement(), reinterpret_cast<const iXmlElement*>(&nNotAnElement)};
    for (const iXmlElement* p : pointers) {
        // "/r" is absolute and would find the root from any valid element, so a null result shows
        // that the context is checked even where the path does not depend on it.
        EXPECT_EQ(parser.FindElementByPath("/r", p), nullptr);
        std::vector<iXmlElement*> found{root};
        EXPECT_EQ(parser.FindElementsByPath("//*", found, p), 0);
        EXPECT_TRUE(found.empty());
    }
    EXPECT_EQ(parser.FindElementByPath("/r/a"), root->FindChildElement("a"));
}

TEST(Paths, LeaveCursorsTreeAndFaultAsTheyWere) {
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r><a n='1'><a n='2'/></a><a n='3'/></r>"), 1);
    // The second text is malformed and sets the error state. The tree of the first parse stays in
    // place, as the searches below still find its elements.
    ASSERT_EQ(parser.Parser("<r><unclosed></r>"), 0);
    const std::string strTree = parser.GetXml();
    const std::string strFault = parser.GetErrorMessage();
    iXmlElement* root = parser.GetRootElement();
    // These two calls move the child cursor and the offspring cursor onto the first a. The same
    // calls after the path searches must go on from there.
    EXPECT_EQ(root->FindChildElement("a")->GetAttributeString("n"), "1");
    EXPECT_EQ(root->FindOffspringElement("a")->GetAttributeString("n"), "1");
    std::vector<iXmlElement*> found;
    // "//a[1]" gives elements 1 and 2, the first a under r and under element 1. Their parents are
    // r and element 1, whose children named a are 1, 3 and 2, three in all.
    EXPECT_EQ(parser.FindElementsByPath("//a[1]/../a", found), 3);
    EXPECT_NE(parser.FindElementByPath("a[2]"), nullptr);
    EXPECT_EQ(root->FindChildElement("a")->GetAttributeString("n"), "3");
    // The offspring search goes by depth first, so element 3, a child of the root, comes before
    // the deeper element 2.
    EXPECT_EQ(root->FindOffspringElement("a")->GetAttributeString("n"), "3");
    EXPECT_EQ(parser.GetXml(), strTree);
    EXPECT_EQ(parser.GetErrorMessage(), strFault);
}

// Two million levels: every step walks with a stack of its own, on a small
// call stack.
TEST(HeavyPaths, ChainsTwoMillionDeep) {
    constexpr int kDepth = 2000000;
    KQ_GXMLParser parser;
    iXmlElement* p = parser.GetCreateRootElement("a");
    // Starts at 1 because the root already counts as the first level, which makes the chain
    // exactly kDepth elements long.
    for (int i = 1; i < kDepth; ++i) {
        p = p->AddChildElement("a");
    }
    iXmlElement* deepest = p;
    p->AddAttribute("last", 1);
    OnSmallStack(64 * 1024, [&] {
        std::vector<iXmlElement*> found;
        // A match needs two ancestors named a, so the first two levels drop out. Nearly every
        // element is reached by many routes, which must be merged for the count to come out as
        // kDepth - 2.
        EXPECT_EQ(parser.FindElementsByPath("//a//a//a", found), kDepth - 2);
        EXPECT_EQ(found.back(), deepest);
        // The parent of the root is the document node, which is no element, and the deepest
        // element is nobody's parent. That leaves levels 1 to kDepth - 1.
        EXPECT_EQ(parser.FindElementsByPath("//a/..", found), kDepth - 1);
        // Each element is the only one under its parent and so is the last. The step to their
        // children then gives all elements but the root.
        EXPECT_EQ(parser.FindElementsByPath("//a[last()]/a", found), kDepth - 1);
        EXPECT_EQ(parser.FindElementByPath("//a[@last]"), deepest);
        // Goes up two levels from the deepest element and back down two with the child search,
        // which must end at the same element.
        EXPECT_EQ(parser.FindElementByPath("../..", deepest)->FindChildElement("a")->FindChildElement("a"), deepest);
    });
}

}  // namespace
