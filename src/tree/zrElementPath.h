// Location paths: a subset of XPath 1.0's abbreviated syntax, read once and
// then evaluated over a document's tree.
//
// The subset, as a grammar (white space may stand between any two tokens):
//     path      := '/' steps? | '//' steps | steps
//     steps     := step (('/' | '//') step)*
//     step      := '.' | '..' | (name | '*') predicate*
//     predicate := '[' (number | 'last' '(' ')' | '@' name test? | '.' test?
//                       | name test?) ']'
//     test      := ('=' | '!=') literal
//     literal   := '"' any but '"' '"' | "'" any but "'" "'"
// A name is an XML name with at most one colon, not at either end; it is
// compared with an element's whole name, a prefix included.
//
// What differs from XPath: a value is an element's own text (GetElementString),
// not the text of all its descendants, and an attribute's value is that of its
// first record of the name, as GetAttributeString reads it. The document node
// above the root takes part in the steps (`/` is it, `/..` is nothing) but is
// never a result.
#ifndef ZR_ELEMENT_PATH_H
#define ZR_ELEMENT_PATH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

class zrXmlElement;

class zrElementPath {
public:
    // Reads strPath; a path outside the subset is kept as invalid.
    explicit zrElementPath(const std::string& strPath);

    bool Valid() const { return m_nFaultColumn == 0; }
    // For an invalid path: "column 7: expected ']'", the column in bytes
    // from 1. Empty for a valid one.
    std::string Message() const;

    // Every element the path selects, in document order and each once, from
    // the context element start of the tree under root: appended to hits.
    // Nothing for an invalid path. The tree is only read: no search cursor
    // moves. nVisits counts the elements looked at, for the cost tests.
    // bFirst: only the first in document order is wanted, and the walk may
    // end there; hits then gets at least that one, or nothing.
    void Select(zrXmlElement& root, zrXmlElement& start, std::vector<KQ::iXmlElement*>& hits, std::uint64_t& nVisits,
                bool bFirst = false) const;

    struct Predicate {
        enum Kind {
            Position,   // [n]
            Last,       // [last()]
            Attribute,  // [@a], or with a test [@a='v']
            Child,      // [c], or with a test [c='v']
            Self        // [.], or with a test [.='v']
        };
        Kind kind;
        enum Test { Exists, Equal, NotEqual } test;
        std::string strName;
        std::string strLiteral;
        std::uint64_t nPosition;
    };
    struct Step {
        enum Kind { Name, Any, SelfNode, Parent } kind;
        bool bDescend;     // preceded by '//'
        bool bPositional;  // a predicate counts positions
        std::string strName;
        std::vector<Predicate> predicates;
    };

private:
    class Reader;

    bool m_bAbsolute = false;
    std::vector<Step> m_Steps;
    std::size_t m_nFaultColumn = 0;
    const char* m_pExpected = nullptr;
};

#endif
