// What a path search costs, counted rather than timed: the elements the
// evaluation looks at, on trees of n and of 4n elements. Every step of these
// paths starts from many elements that nest, and a step that walked again
// from each of them would count some n² elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/XmlDocument.h"
#include "tree/zrElementPath.h"

namespace {

using KQ::iXmlElement;

// A tree of about n elements, all named a.
using Shape = std::function<void(iXmlElement& root, int n)>;

void Chain(iXmlElement& root, int n) {
    iXmlElement* p = &root;
    for (int i = 1; i < n; ++i) {
        p = p->AddChildElement("a");
    }
}

// A chain of n/2 with a leaf hanging from each of its elements.
void Comb(iXmlElement& root, int n) {
    iXmlElement* p = &root;
    for (int i = 1; i < n / 2; ++i) {
        p->AddChildElement("a");
        p = p->AddChildElement("a");
    }
}

// A chain of n/2 whose last element has n/2 children.
void Broom(iXmlElement& root, int n) {
    iXmlElement* p = &root;
    for (int i = 1; i < n / 2; ++i) {
        p = p->AddChildElement("a");
    }
    for (int i = 0; i < n / 2; ++i) {
        p->AddChildElement("a");
    }
}

std::uint64_t Visits(const Shape& shape, int n, const std::string& strPath) {
    zrXMLParser document;
    shape(*document.GetCreateRootElement("a"), n);
    std::vector<iXmlElement*> hits;
    std::uint64_t nVisits = 0;
    zrElementPath(strPath).Select(document.Root(), document.Root(), hits, nVisits);
    EXPECT_FALSE(hits.empty());
    return nVisits;
}

TEST(PathCost, LinearPerStepHoweverTheContextsNest) {
    const struct {
        const char* title;
        Shape shape;
    } shapes[] = {{"chain", Chain}, {"comb", Comb}, {"broom", Broom}};
    const char* const paths[] = {"//a//a//a",      "//a/a/a", "//a/..", "//a/../..//a", "//*[last()]//a",
                                 "//a[a][1]/a[a]", "//a[a]",  "//.//.", "//a//..",      ".//a[last()]//a[1]"};
    constexpr int n = 20000;
    for (const auto& shape : shapes) {
        for (const char* pPath : paths) {
            SCOPED_TRACE(std::string(shape.title) + ": " + pPath);
            const std::uint64_t nSmall = Visits(shape.shape, n, pPath);
            const std::uint64_t nLarge = Visits(shape.shape, 4 * n, pPath);
            // A path of k steps and predicates looks at each element at most
            // a few times per step.
            EXPECT_LE(nSmall, 3u * 8u * n);
            EXPECT_LE(nLarge, 4 * nSmall + 64);
        }
    }
}

}  // namespace
