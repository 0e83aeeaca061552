// The grammar's end of a document type declaration (see DocTypeRule.h).
#include "xml/DocTypeRule.h"

#include <algorithm>
#include <cstring>

#include "xml/XmlChars.h"

namespace {

// Past the name at p, or null when no name starts there.
const char* SkipName(const char* p, const char* pEnd) {
    // An empty range gives null too, so callers need no check of their own for the text's end.
    if (p == pEnd || !Is(*p, kNameStart)) {
        return nullptr;
    }
    do {
        ++p;
    } while (p < pEnd && Is(*p, kNameChar));
    return p;
}

}  // namespace

const char* zrDocTypeRule::Search::Scan(const char* p, const char* pLimit, const char* pEnd) {
    std::size_t n;
    if (m_bAnyOf) {
        n = std::string_view(p, static_cast<std::size_t>(pLimit - p)).find_first_of(m_Marker);
    } else {
        // A marker that starts before pLimit may end after it.
        const std::size_t nTo = static_cast<std::size_t>(pLimit - p) + m_Marker.size() - 1;
        // With "-->" and a window of 10 bytes, 12 are searched, so a match starts at offset 9 at
        // the latest, still before pLimit. The cap at pEnd keeps the view inside the text.
        n = std::string_view(p, std::min(nTo, static_cast<std::size_t>(pEnd - p))).find(m_Marker);
    }
    // A hit counts only the bytes in front of it, a miss the whole window.
    m_nSearched += n == std::string_view::npos ? static_cast<std::size_t>(pLimit - p) : n;
    return n == std::string_view::npos ? nullptr : p + n;
}

// Answers from the gap around p if there is one; otherwise scans up to the next gap and records
// what that showed. If '>' is known to be next from 100 on, at 200, a question at 40 scans 40 to
// 99; finding none, it widens the gap to start at 40 and answers 200.
const char* zrDocTypeRule::Search::Next(const char* p, const char* pEnd, bool bRemember) {
    if (!bRemember) {
        return Scan(p, pEnd, pEnd);
    }
    // The gaps are disjoint: a scan stops where the next known gap begins.
    auto gap = m_Gaps.lower_bound(p);
    const char* pLimit = pEnd;
    if (gap != m_Gaps.end()) {
        // lower_bound gave the nearest kept marker at or after p, so a gap that starts no later
        // than p holds the answer.
        if (gap->second <= p) {
            return gap->first == pEnd ? nullptr : gap->first;
        }
        pLimit = gap->second;
    }
    const char* pAt = Scan(p, pLimit, pEnd);
    if (pAt != nullptr) {
        // A short gap is not kept: searching it again costs no more than
        // keeping it would, and a text full of markers then keeps few gaps.
        if (pAt - p >= kShortestKept) {
            m_Gaps.emplace_hint(gap, pAt, p);
        }
        return pAt;
    }
    if (gap == m_Gaps.end()) {
        // The text's end as key stands for "no marker from p on"; later lookups turn it back into
        // null.
        m_Gaps.emplace_hint(gap, pEnd, p);
        return nullptr;
    }
    gap->second = p;
    return gap->first == pEnd ? nullptr : gap->first;
}

const char* zrDocTypeRule::End(const char* p) {
    if (!m_bRemember && m_pLast != nullptr && p < m_pReach) {
        // p lies inside what the last declaration's reading looked at: that
        // reading is done again, remembering, and so is every one after it.
        m_bRemember = true;
        // One entry more than the text has bytes, as a subset's reading may stand at m_pEnd, after
        // a comment that closes the text.
        m_Visited.assign(static_cast<std::size_t>(m_pEnd - m_pBegin) + 1, 0);
        // Run only for what it records; its result was already given to the caller.
        Read(m_pLast);
    }
    m_pLast = p;
    m_pReach = p;
    return Read(p);
}

// Relies on the caller for "<!DOCTYPE" at p, which is stepped over unchecked.
const char* zrDocTypeRule::Read(const char* p) {
    const char* q = p + std::string_view("<!DOCTYPE").size();
    const char* s = SkipSpace(q, m_pEnd);
    if (s == q || (q = SkipName(s, m_pEnd)) == nullptr) {
        return nullptr;
    }
    s = SkipSpace(q, m_pEnd);
    const bool bPublic = StartsWith(s, m_pEnd, "PUBLIC");
    if (s > q && (bPublic || StartsWith(s, m_pEnd, "SYSTEM"))) {
        // Both keywords are six bytes long.
        q = s + 6;
        for (int nLiterals = bPublic ? 2 : 1; nLiterals > 0; --nLiterals) {
            s = SkipSpace(q, m_pEnd);
            if (s == q || (q = Literal(s)) == nullptr) {
                return nullptr;
            }
        }
        s = SkipSpace(q, m_pEnd);
    }
    if (s < m_pEnd && *s == '[') {
        if ((q = Subset(s + 1)) == nullptr) {
            return nullptr;
        }
        s = SkipSpace(q, m_pEnd);
    }
    // Points at the '>' itself, while Literal, Subset and MarkupDeclaration return the byte after
    // their last.
    return s < m_pEnd && *s == '>' ? s : nullptr;
}

const char* zrDocTypeRule::Literal(const char* p) {
    if (p == m_pEnd || (*p != '"' && *p != '\'')) {
        return nullptr;
    }
    const char* pClose = Find(*p == '"' ? m_DoubleQuote : m_SingleQuote, p + 1);
    return pClose == nullptr ? nullptr : pClose + 1;
}

// Starts behind the '[' and returns the byte after the ']'. Each item sets p to its end, or to
// null when malformed or unclosed, which ends the loop.
const char* zrDocTypeRule::Subset(const char* p) {
    while (p != nullptr) {
        if (!Visit(p, kBetweenItems)) {
            return nullptr;
        }
        p = SkipSpace(p, m_pEnd);
        if (p == m_pEnd) {
            return nullptr;
        }
        if (*p == ']') {
            return p + 1;
        }
        if (*p == '%') {
            p = SkipName(p + 1, m_pEnd);
            p = p != nullptr && p < m_pEnd && *p == ';' ? p + 1 : nullptr;
        } else if (StartsWith(p, m_pEnd, "<!--")) {
            const char* pClose = Find(m_CommentEnd, p + 4);
            p = pClose == nullptr ? nullptr : pClose + 3;
        } else if (StartsWith(p, m_pEnd, "<?")) {
            const char* pClose = Find(m_InstructionEnd, p + 2);
            p = pClose == nullptr ? nullptr : pClose + 2;
        } else {
            p = MarkupDeclaration(p);
        }
    }
    return nullptr;
}

const char* zrDocTypeRule::MarkupDeclaration(const char* p) {
    const char* q = nullptr;
    for (std::string_view keyword : {"<!ELEMENT", "<!ATTLIST", "<!ENTITY", "<!NOTATION"}) {
        // The whitespace test refuses a longer word such as "<!ELEMENTS".
        if (StartsWith(p, m_pEnd, keyword) && p + keyword.size() < m_pEnd && Is(p[keyword.size()], kSpace)) {
            q = p + keyword.size();
            break;
        }
    }
    // In `<!ENTITY a ">">` the first stop is the quote; the search resumes behind the closing one,
    // so the quoted '>' doesn't end the declaration.
    while (q != nullptr && Visit(q, kInDeclaration)) {
        const char* pStop = Find(m_DeclarationStop, q);
        if (pStop == nullptr || *pStop == '>') {
            return pStop == nullptr ? nullptr : pStop + 1;
        }
        q = Find(*pStop == '"' ? m_DoubleQuote : m_SingleQuote, pStop + 1);
        if (q != nullptr) {
            ++q;
        }
    }
    return nullptr;
}

const char* zrDocTypeRule::Find(Search& search, const char* p) {
    const char* pAt = search.Next(p, m_pEnd, m_bRemember);
    // A failed search has looked at everything, so any later declaration then starts inside this
    // reading.
    Reach(pAt == nullptr ? m_pEnd : pAt + 1);
    return pAt;
}

bool zrDocTypeRule::Visit(const char* p, ReadState state) {
    // Noted before the early return, since End compares against the reach while nothing is
    // remembered yet.
    Reach(p);
    if (!m_bRemember) {
        return true;
    }
    unsigned char& visited = m_Visited[static_cast<std::size_t>(p - m_pBegin)];
    // The states have separate bits: a byte read inside a declaration may still be read between
    // items, where it means something else.
    if ((visited & state) != 0) {
        return false;
    }
    visited |= state;
    return true;
}

void zrDocTypeRule::Reach(const char* p) {
    if (p > m_pReach) {
        m_pReach = p;
    }
}
