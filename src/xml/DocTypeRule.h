// Where a document type declaration ends by the XML grammar, for the reader.
#ifndef ZR_DOCTYPERULE_H
#define ZR_DOCTYPERULE_H

#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

// Finds the end of each document type declaration of one text by the XML
// grammar, for a declaration that has the grammar's shape:
//
//   "<!DOCTYPE" S Name (S "SYSTEM" S Literal | S "PUBLIC" S Literal S Literal)? S?
//       ("[" Subset "]" S?)? ">"
//
// where S is whitespace, a literal runs from a quote to the next same quote,
// and the internal subset holds only whitespace, parameter-entity references
// ("%name;"), comments, processing instructions and the markup declarations
// "<!ELEMENT", "<!ATTLIST", "<!ENTITY" and "<!NOTATION", each followed by
// whitespace and running to its '>' with quoted literals skipped whole.
//
// The declarations of a text are asked for in the order they stand, and each
// one after the end of the one before. A hostile text can put one behind
// another inside what the grammar read for the one before (a literal, a
// comment), so that every declaration reads on to the end of the text again.
// From the first declaration that starts inside what the one before it read,
// the rule remembers what it found: where each search found its marker, or
// found none, and which bytes of a subset it has read and in which state.
// A later declaration whose reading reaches such a byte is read from there
// as the earlier one was, and that one had no grammar's end (a declaration
// that has one is never read into again), so it has none either. Every byte
// of a subset is then read once, each search reads the bytes of a long gap
// once and a short gap at most once for each byte read, and all the
// declarations of a text cost time linear in it.
class zrDocTypeRule {
public:
    zrDocTypeRule(const char* pBegin, const char* pEnd) : m_pBegin(pBegin), m_pEnd(pEnd) {}

    // The '>' that ends the declaration starting with "<!DOCTYPE" at p, or
    // null when the text from p does not have the grammar's shape or ends
    // first.
    const char* End(const char* p);

    // The bytes the searches for markers have looked at so far, for the
    // tests that hold the rule to its linear cost.
    std::size_t BytesSearched() const {
        return m_DoubleQuote.Searched() + m_SingleQuote.Searched() + m_CommentEnd.Searched() +
               m_InstructionEnd.Searched() + m_DeclarationStop.Searched();
    }

private:
    // The first byte at or after a given one where a marker starts: a
    // string, or any one of a set of bytes. Once it is remembering, each
    // answer is kept as a gap in which the marker does not start, so that
    // no byte is searched twice whatever order the questions come in (but
    // for the bytes of short gaps, which are not kept).
    class Search {
    public:
        Search(std::string_view marker, bool bAnyOf) : m_Marker(marker), m_bAnyOf(bAnyOf) {}
        const char* Next(const char* p, const char* pEnd, bool bRemember);
        std::size_t Searched() const { return m_nSearched; }

    private:
        static constexpr std::ptrdiff_t kShortestKept = 64;

        const char* Scan(const char* p, const char* pLimit, const char* pEnd);

        std::string_view m_Marker;
        bool m_bAnyOf;
        // Keyed by the byte where the marker starts (the text's end for
        // none), the first byte from which it is known to be the next one.
        std::map<const char*, const char*> m_Gaps;
        std::size_t m_nSearched = 0;
    };

    // The states in which a reading of a subset stands at a byte.
    enum ReadState : unsigned char { kBetweenItems = 1, kInDeclaration = 2 };

    const char* Read(const char* p);
    const char* Literal(const char* p);
    const char* Subset(const char* p);
    const char* MarkupDeclaration(const char* p);
    const char* Find(Search& search, const char* p);
    // False when a reading stood at p in the same state before.
    bool Visit(const char* p, ReadState state);
    void Reach(const char* p);

    const char* const m_pBegin;
    const char* const m_pEnd;
    Search m_DoubleQuote{"\"", false};
    Search m_SingleQuote{"'", false};
    Search m_CommentEnd{"-->", false};
    Search m_InstructionEnd{"?>", false};
    Search m_DeclarationStop{">\"'", true};
    bool m_bRemember = false;
    // The declaration read last, and the furthest byte its reading looked at.
    const char* m_pLast = nullptr;
    const char* m_pReach = nullptr;
    // One entry per byte of the text once remembering, the ReadState bits of the
    // states in which a reading stood there.
    std::vector<unsigned char> m_Visited;
};

#endif
