// Document type declarations one after another in front of the element, each
// beginning inside what the grammar read for the one before: a search for the
// end of a subset, a literal, a comment or an instruction that finds none, or
// finds it far away, would be made again for each of them. For the tests that
// hold reading them to a cost linear in the text.
#ifndef KQ_TESTS_DOCTYPE_CHAINS_H
#define KQ_TESTS_DOCTYPE_CHAINS_H

#include <cstddef>
#include <string>
#include <vector>

struct DocTypeChain {
    std::string strRepeated;
    std::string strTail;
};

// The families of chains for a text of about nBytes.
inline std::vector<DocTypeChain> DocTypeChains(std::size_t nBytes) {
    return {
        {"<!DOCTYPE [>", ""},
        {"<!DOCTYPE[>", ""},
        {"<!DOCTYPE ['>", ""},
        {"<!DOCTYPE [\">", ""},
        {"<!DOCTYPE [<!-->", ""},
        {"<!DOCTYPE [<?>", ""},
        {"<!DOCTYPE r [<!-- >", ""},
        {"<!DOCTYPE r [<? >", ""},
        {"<!DOCTYPE r SYSTEM \"a>", ""},
        {"<!DOCTYPE r [<!ENTITY e '>", ""},
        // Every comment ends at the one "-->" at the end; a subset after it
        // ends badly.
        {"<!DOCTYPE r [<!-- > ", "--> <!-- x -->@"},
        {"<!DOCTYPE r [<!ENTITY e '><!ENTITY e \"'> ", "]@"},
        // Every comment ends at the same "-->", after which each
        // declaration would read the same long subset again.
        {"<!DOCTYPE r [<!-- > ", "-->" + std::string(nBytes / 20, ' ') + "%e;@"},
    };
}

// The chain repeated to nBytes, its tail, and the element: each declaration
// ends at its first '>' as in tinyxml2, and the element reads.
inline std::string DocTypeChainText(const DocTypeChain& chain, std::size_t nBytes) {
    std::string strXml;
    strXml.reserve(nBytes + chain.strRepeated.size() + chain.strTail.size() + 4);
    while (strXml.size() < nBytes) {
        strXml += chain.strRepeated;
    }
    return strXml + chain.strTail + "<r/>";
}

#endif
