// Counts what tinyxml2 does with a text: this header puts counting versions of
// strchr and strncmp in front of the C library's (include it in one file of
// an executable only), and CountTinyxml2Calls parses a text and reads what the
// import reads, counting the searches for ';' in values, the bytes they pass,
// and the full comparisons of attribute names.
#ifndef KQ_TESTS_TINYXML2_CALLS_H
#define KQ_TESTS_TINYXML2_CALLS_H

#include <tinyxml2.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool g_bCounting = false;
std::uint64_t g_nSearches = 0;
std::uint64_t g_nSearchedBytes = 0;
std::uint64_t g_nFullComparisons = 0;

}  // namespace

// Plain versions under the C library's names, so that tinyxml2's calls land
// here; they count only while g_bCounting is set.
char* CountingStrchr(const char* pText, int nChar) __asm__("strchr");
char* CountingStrchr(const char* pText, int nChar) {
    const char* p = pText;
    while (*p != static_cast<char>(nChar) && *p != '\0') {
        ++p;
    }
    if (g_bCounting && nChar == ';') {
        ++g_nSearches;
        g_nSearchedBytes += static_cast<std::uint64_t>(p - pText);
    }
    return *p == static_cast<char>(nChar) ? const_cast<char*>(p) : nullptr;
}

int CountingStrncmp(const char* pLeft, const char* pRight, std::size_t nMax) __asm__("strncmp");
int CountingStrncmp(const char* pLeft, const char* pRight, std::size_t nMax) {
    // tinyxml2 compares whole names with the largest int as the limit.
    if (g_bCounting && nMax == static_cast<std::size_t>(INT_MAX)) {
        ++g_nFullComparisons;
    }
    for (std::size_t i = 0; i < nMax; ++i) {
        const auto left = static_cast<unsigned char>(pLeft[i]);
        const auto right = static_cast<unsigned char>(pRight[i]);
        if (left != right || left == 0) {
            return left - right;
        }
    }
    return 0;
}

namespace {

struct Tinyxml2Calls {
    bool bAccepted = false;
    std::uint64_t nComparisons = 0;  // of attribute names
    std::uint64_t nSearches = 0;
    std::uint64_t nSearchedBytes = 0;
};

// Reads what the import reads: every attribute value of every element and the
// first child node's text; counts the elements closed by an end tag.
void ReadValues(const tinyxml2::XMLElement& element, std::uint64_t& nOpenElements) {
    if (element.ClosingType() == tinyxml2::XMLElement::OPEN) {
        ++nOpenElements;
    }
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        (void)a->Value();
    }
    if (element.FirstChild() != nullptr && element.FirstChild()->ToText() != nullptr) {
        (void)element.FirstChild()->Value();
    }
    for (const tinyxml2::XMLElement* c = element.FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ReadValues(*c, nOpenElements);
    }
}

Tinyxml2Calls CountTinyxml2Calls(const std::string& text) {
    Tinyxml2Calls calls;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    g_nFullComparisons = 0;
    g_bCounting = true;
    calls.bAccepted = doc.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
    g_bCounting = false;
    if (!calls.bAccepted) {
        return calls;
    }
    std::uint64_t nOpenElements = 0;
    g_nSearches = 0;
    g_nSearchedBytes = 0;
    g_bCounting = true;
    for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        ReadValues(*e, nOpenElements);
    }
    g_bCounting = false;
    // Each element closed by an end tag adds one full comparison of its two
    // names.
    calls.nComparisons = g_nFullComparisons - nOpenElements;
    calls.nSearches = g_nSearches;
    calls.nSearchedBytes = g_nSearchedBytes;
    return calls;
}

}  // namespace

#endif
