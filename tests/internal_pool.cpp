// The document's pool: released blocks are handed out again, an address is
// told to be a live element of the pool without being read, the memory
// checkers see released blocks as freed memory, an operation whose pool block
// can't be had changes nothing, and a document that keeps creating and
// removing elements, reading and removing texts, or setting one value does not
// grow.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KQ_XMLParser.h"
#include "document/XmlDocument.h"
#include "failing_allocator.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_TEST_ASAN 1
#endif
#endif
#if defined(ZR_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
#include <valgrind/memcheck.h>
#endif

namespace {

TEST(Pool, ReleasedBlocksAreHandedOutAgain) {
    zrPool pool;
    void* pSmall = pool.Allocate(40);
    void* pOther = pool.Allocate(200);
    void* pLarge = pool.Allocate(5000);
    EXPECT_EQ(pool.LiveBlocks(), 3u);
    pool.Release(pSmall, 40);
    pool.Release(pLarge, 5000);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    // A block of the same size class comes back; one of another class does not.
    void* pSame = pool.Allocate(36);
    EXPECT_EQ(pSame, pSmall);
    void* pLarger = pool.Allocate(48);
    EXPECT_NE(pLarger, pSmall);
    for (void* p : {pSame, pLarger, pOther}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(void*), 0u);
    }
    pool.Release(pSame, 36);
    pool.Release(pLarger, 48);
    pool.Release(pOther, 200);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// Once a document has outgrown the pool's first chunks, the blocks of child
// lists lie one after another, whatever is allocated between them. When the
// list chunk can't be had, the throw leaves both kinds of carving as they
// were: the other blocks go on where they stood, the lists in a new chunk.
TEST(Pool, ListBlocksOfALargeDocumentLieTogether) {
    constexpr std::size_t kBlock = 64;
    zrPool pool;
    std::vector<void*> blocks;
    for (std::size_t nBytes = 0; nBytes < 256 * 1024; nBytes += kBlock) {
        blocks.push_back(pool.Allocate(kBlock));
    }
    std::vector<void*> lists;
    const auto expectTogether = [&lists](std::size_t nFrom) {
        for (std::size_t i = nFrom + 1; i < lists.size(); ++i) {
            EXPECT_EQ(static_cast<unsigned char*>(lists[i - 1]) + kBlock, lists[i]) << "list block " << i;
        }
    };
    for (int i = 0; i < 100; ++i) {
        lists.push_back(pool.AllocateListBlock(kBlock));
        blocks.push_back(pool.Allocate(kBlock));
    }
    expectTogether(0);
    if (AllocationCanFail()) {
        void* pLastBlock = blocks.back();
        // Room for a whole chunk of list blocks, so that only the pool fails.
        lists.reserve(lists.size() + 64 * 1024 / kBlock);
        bool bThrew = false;
        {
            FailingAllocation failing;
            try {
                for (;;) {
                    lists.push_back(pool.AllocateListBlock(kBlock));
                }
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        EXPECT_TRUE(bThrew);
        const std::size_t nAfter = lists.size();
        for (int i = 0; i < 100; ++i) {
            lists.push_back(pool.AllocateListBlock(kBlock));
            blocks.push_back(pool.Allocate(kBlock));
        }
        expectTogether(nAfter);
        EXPECT_EQ(static_cast<unsigned char*>(pLastBlock) + kBlock, blocks[blocks.size() - 100]);
    }
    EXPECT_EQ(pool.LiveBlocks(), blocks.size() + lists.size());
    for (void* p : blocks) {
        pool.Release(p, kBlock);
    }
    for (void* p : lists) {
        pool.Release(p, kBlock);
    }
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// Every address a host could pass for an element: only the live elements of
// the document's own tree are held; the root, a removed child, another
// document's element, an address inside an element and addresses that are no
// element at all are not, and none of them is read to find out.
TEST(Pool, LiveElementsAreToldWithoutReadingThem) {
    zrXMLParser document;
    zrXMLParser other;
    const zrPool& pool = document.Pool();
    iXmlElement* root = document.GetRootElement();
    std::vector<iXmlElement*> children;
    for (int i = 0; i < 100; ++i) {
        children.push_back(root->AddChildElement("c")->AddChildElement("g"));
    }
    for (iXmlElement* p : children) {
        EXPECT_TRUE(pool.HoldsElement(p));
    }
    EXPECT_EQ(pool.LiveElements(), 200u);
    const iXmlElement* live = children[50];
    ASSERT_EQ(static_cast<zrXmlElement*>(root)->Children().begin()->RemoveChildElement(children[0]), 1);
    EXPECT_FALSE(pool.HoldsElement(children[0]));
    EXPECT_TRUE(pool.HoldsElement(live));
    const int nLocal = 0;
    const iXmlElement* notElements[] = {nullptr,
                                        root,
                                        other.GetRootElement()->AddChildElement("c"),
                                        reinterpret_cast<const iXmlElement*>(reinterpret_cast<const char*>(live) + 8),
                                        reinterpret_cast<const iXmlElement*>(&nLocal),
                                        reinterpret_cast<const iXmlElement*>(&pool)};
    for (const iXmlElement* p : notElements) {
        EXPECT_FALSE(pool.HoldsElement(p));
    }
}

// Elements made by reading are noted live as their blocks are carved, over
// several chunks, and as they take the blocks of removed elements again; each
// list a read makes keeps its rules. A second read appends to the first.
TEST(Pool, ReadElementsAreToldLive) {
    zrXMLParser document;
    const zrPool& pool = document.Pool();
    std::string strXml = "<r>";
    for (int i = 0; i < 300; ++i) {
        strXml += "<c n='" + std::to_string(i) + "'><g/></c>";
    }
    strXml += "</r>";
    auto* root = static_cast<zrXmlElement*>(document.GetRootElement());
    const auto countHeld = [&] {
        std::size_t nHeld = 0;
        std::vector<const zrXmlElement*> pending{root};
        while (!pending.empty()) {
            const zrXmlElement* p = pending.back();
            pending.pop_back();
            EXPECT_TRUE(p->Children().Consistent(pool));
            for (const zrXmlElement& child : p->Children()) {
                EXPECT_TRUE(pool.HoldsElement(&child));
                ++nHeld;
                pending.push_back(&child);
            }
        }
        return nHeld;
    };
    ASSERT_EQ(document.Parser(strXml), 1);
    EXPECT_EQ(countHeld(), 600u);
    EXPECT_EQ(pool.LiveElements(), 600u);
    std::vector<iXmlElement*> removed;
    std::size_t n = 0;
    for (zrXmlElement& child : root->Children()) {
        if (n++ % 3 == 0) {
            removed.push_back(&child);
            removed.push_back(&*child.Children().begin());
        }
    }
    for (std::size_t i = 0; i < removed.size(); i += 2) {
        ASSERT_EQ(root->RemoveChildElement(removed[i]), 1);
    }
    for (const iXmlElement* p : removed) {
        EXPECT_FALSE(pool.HoldsElement(p));
    }
    EXPECT_EQ(countHeld(), 400u);
    ASSERT_EQ(document.Parser(strXml), 1);
    EXPECT_EQ(countHeld(), 1000u);
    EXPECT_EQ(pool.LiveElements(), 1000u);
}

// The checkers are asked, without an error being reported, whether a block
// may be touched: ASan whether it is poisoned, valgrind whether its bytes are
// addressable.
bool Fenced(const void* p) {
#if defined(ZR_TEST_ASAN)
    return __asan_address_is_poisoned(p) != 0;
#elif defined(KQ_XMLPARSER_VALGRIND)
    unsigned char bits[8];
    return VALGRIND_GET_VBITS(p, bits, sizeof bits) == 3;
#else
    static_cast<void>(p);
    return false;
#endif
}

bool UnderChecker() {
#if defined(ZR_TEST_ASAN)
    return true;
#elif defined(KQ_XMLPARSER_VALGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

TEST(Pool, ReleasedBlocksAreFencedForTheCheckers) {
    if (!UnderChecker()) {
        GTEST_SKIP() << "neither AddressSanitizer nor valgrind is watching";
    }
    zrXMLParser document;
    iXmlElement* root = document.GetRootElement();
    iXmlElement* child = root->AddChildElement("c", std::string("value"));
    child->AddAttribute("a", 1);
    EXPECT_FALSE(Fenced(child));
    ASSERT_EQ(root->RemoveChildElement(child), 1);
    EXPECT_TRUE(Fenced(child));
    // The block is handed out again to the next element.
    iXmlElement* next = root->AddChildElement("n");
    EXPECT_EQ(next, child);
    EXPECT_FALSE(Fenced(next));

    zrPool pool;
    auto* p = static_cast<unsigned char*>(pool.Allocate(64));
    EXPECT_FALSE(Fenced(p + 56));
    EXPECT_TRUE(Fenced(p + 64)) << "the rest of the chunk is not handed out";
    pool.Release(p, 64);
    EXPECT_TRUE(Fenced(p));
    EXPECT_TRUE(Fenced(p + 56));
}

// A text's block is fenced from the byte behind its text on, and the whole
// block once a new text replaced it; the memory of the replaced text serves
// the next text of its size.
TEST(Pool, TextBlocksAreFencedForTheCheckers) {
    if (!UnderChecker()) {
        GTEST_SKIP() << "neither AddressSanitizer nor valgrind is watching";
    }
    zrXMLParser document;
    auto* child = static_cast<zrXmlElement*>(document.GetRootElement()->AddChildElement("c", std::string(20, 'v')));
    const char* pText = child->Text().View().data();
    EXPECT_FALSE(Fenced(pText + 12));
    EXPECT_TRUE(Fenced(pText + 20)) << "the bytes behind a text are not its own";
    child->SetElementValue(std::string(40, 'w'));
    EXPECT_TRUE(Fenced(pText));
    child->SetElementName(std::string(20, 'n'));
    EXPECT_EQ(child->Name().View().data(), pText);
    EXPECT_FALSE(Fenced(pText));
}

// A name or value set over another holds no more blocks than if it had been
// set alone: the old text's block is given back, or kept for a new text that
// fits it, whatever their lengths (empty, inside the word, a pooled block of
// either size, a heap block).
TEST(Pool, ReplacedTextsGiveTheirBlocksBack) {
    const std::size_t lengths[] = {0, 5, 7, 8, 20, 40, 600, 700};
    for (const std::size_t nOld : lengths) {
        for (const std::size_t nNew : lengths) {
            SCOPED_TRACE(std::to_string(nOld) + " bytes, then " + std::to_string(nNew));
            const std::string strOld(nOld, 'o');
            const std::string strNew(nNew, 'n');
            zrXMLParser alone;
            iXmlElement* pAlone = alone.GetRootElement()->AddChildElement(strNew, strNew);
            zrXMLParser replaced;
            iXmlElement* pReplaced = replaced.GetRootElement()->AddChildElement(strOld, strOld);
            for (int nRound = 0; nRound < 3; ++nRound) {
                pReplaced->SetElementName(strNew);
                pReplaced->SetElementValue(strNew);
                EXPECT_EQ(replaced.Pool().LiveBlocks(), alone.Pool().LiveBlocks());
                pReplaced->SetElementName(strOld);
                pReplaced->SetElementValue(strOld);
            }
            EXPECT_EQ(pAlone->GetElementString(), strNew);
        }
    }
}

// A tree with a hole in the root's list, a child inserted in front of older
// ones (a descent), a child with attributes and a grandchild, cursors on the
// root and on that grandchild only, which a first search of its parent
// returns and so resets, and a last child with a long text.
struct Fixture {
    zrXMLParser document;
    iXmlElement* root = document.GetCreateRootElement("r");
    iXmlElement* first = nullptr;
    iXmlElement* third = nullptr;
    iXmlElement* grandchild = nullptr;
    iXmlElement* leaf = nullptr;

    Fixture() {
        first = root->AddChildElement("a");
        iXmlElement* second = root->AddChildElement("a");
        third = root->AddChildElement("a");
        root->AddChildElement("b");
        root->RemoveChildElement(second);
        root->InsertChildElementBefore("b", third);
        third->AddAttribute("x", 1);
        grandchild = third->AddChildElement("a");
        grandchild->AddChildElement("b");
        grandchild->FindChildElement("b");
        root->FindChildElement("a");
        leaf = root->AddChildElement("c", std::string(100, 'v'));
    }

    // The tree as printed, its number of live elements, and the walks: first the two searched last, which
    // go on where they stand, then every walk on every element, as it stands
    // and from the start, with the hits named by their place in the tree.
    std::string Probe() {
        std::vector<iXmlElement*> elements;
        std::vector<zrXmlElement*> pending{static_cast<zrXmlElement*>(root)};
        while (!pending.empty()) {
            zrXmlElement* p = pending.back();
            pending.pop_back();
            elements.push_back(p);
            for (zrXmlElement& child : p->Children()) {
                pending.push_back(&child);
            }
        }
        const auto label = [&](const iXmlElement* p) {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (elements[i] == p) {
                    return std::to_string(i) + " ";
                }
            }
            return std::string("- ");
        };
        // An element left behind outside the tree would be counted.
        std::string strProbe = document.GetXml() + std::to_string(document.Pool().LiveElements()) + " live ";
        // The walks searched last go on first, which shows their cursors.
        for (const auto& walk : {std::make_pair(root, "a"), std::make_pair(grandchild, "b")}) {
            for (const iXmlElement* pHit = walk.first->FindChildElement(walk.second); pHit != nullptr;
                 pHit = walk.first->FindChildElement(walk.second)) {
                strProbe += label(pHit);
            }
            strProbe += "| ";
        }
        for (const bool bFromStart : {false, true}) {
            for (iXmlElement* p : elements) {
                if (!static_cast<zrXmlElement*>(p)->Children().Consistent(document.Pool())) {
                    strProbe += "inconsistent list ";
                }
                for (const char* name : {"a", "b"}) {
                    if (bFromStart) {
                        p->ResetChildElementPos();
                        p->ResetOffspringElementPos();
                    }
                    for (const iXmlElement* pHit = p->FindChildElement(name); pHit != nullptr;
                         pHit = p->FindChildElement(name)) {
                        strProbe += label(pHit);
                    }
                    strProbe += "/ ";
                    for (const iXmlElement* pHit = p->FindOffspringElement(name); pHit != nullptr;
                         pHit = p->FindOffspringElement(name)) {
                        strProbe += label(pHit);
                    }
                    strProbe += "| ";
                }
            }
        }
        return strProbe;
    }
};

struct PoolRow {
    const char* title;
    std::function<void(Fixture&)> op;
    // A numeric value setter that keeps the old text when it gets no block.
    bool bAbsorbs = false;
};

// Each operation runs on a fresh fixture whose pool takes a chunk of its own
// for every block the operation needs, with the 1st, 2nd, 3rd ... allocation
// failing, alone or with every one after it, until it runs through. When it
// throws, the tree, its walks and its lists are as before; either way no
// block is left behind once the document is gone.
TEST(Pool, AnOperationThatGetsNoBlockChangesNothing) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so allocation can't be made to fail";
    }
    const PoolRow rows[] = {
        {"append a child", [](Fixture& f) { f.root->AddChildElement("a", 7); }},
        {"insert in front of a child after a removal",
         [](Fixture& f) { f.root->InsertChildElementBefore("a", f.first); }},
        {"add an attribute", [](Fixture& f) { f.third->AddAttribute("y", std::string(40, 'v')); }},
        {"first search of an element that hits", [](Fixture& f) { f.third->FindChildElement("a"); }},
        {"first offspring search of an element that hits", [](Fixture& f) { f.third->FindOffspringElement("b"); }},
        {"read into the root after a removal",
         [](Fixture& f) { f.document.Parser("<q z='1'><a><b/></a><b>text</b></q>"); }},
        // Texts of eight bytes and more take a block of the pool.
        {"rename to a long name", [](Fixture& f) { f.third->SetElementName(std::string(30, 'n')); }},
        {"set a long value", [](Fixture& f) { f.third->SetElementValue(std::string(30, 'v')); }},
        {"set a long value over a long value", [](Fixture& f) { f.leaf->SetElementValue(std::string(30, 'w')); }},
        {"set a number with a long text form", [](Fixture& f) { f.first->SetElementValue(-1.25e-300); }, true},
        {"add a child with a long name and value",
         [](Fixture& f) { f.root->AddChildElement(std::string(20, 'c'), std::string(600, 'v')); }},
        {"add an attribute with a long name", [](Fixture& f) { f.third->AddAttribute(std::string(20, 'k'), 7); }},
        {"read long names, values and attributes, some decoded",
         [](Fixture& f) {
             f.document.Parser(
                 "<q-with-a-long-name long-attribute='a long &amp; decoded value'>"
                 "<a>a long text\r\nwith a line end</a><b-long-name/></q-with-a-long-name>");
         }},
        // A child list that outgrows two blocks, records whose value needs a
        // block after their name got one.
        {"read children past two blocks and attributes with long names and values",
         [](Fixture& f) {
             f.document.Parser(
                 "<q first-long-name='a first long value' second-long-name='a second long value' s='x'>"
                 "<a/><b/><a/><b/><a/><b long-attribute='its long value'/></q>");
         }},
    };
    for (const PoolRow& row : rows) {
        SCOPED_TRACE(row.title);
        std::string strBefore;
        std::string strAfter;
        {
            Fixture f;
            strBefore = f.Probe();
        }
        {
            Fixture f;
            row.op(f);
            strAfter = f.Probe();
        }
        for (const bool bFromThenOn : {false, true}) {
            for (long n = 1;; ++n) {
                SCOPED_TRACE("allocation " + std::to_string(n) + (bFromThenOn ? " and every later one" : ""));
                const long nLiveBefore = LiveAllocations();
                bool bReached = false;
                {
                    Fixture f;
                    f.document.Pool().GiveEachBlockAChunk();
                    bool bThrew = false;
                    {
                        FailNthAllocation failing(n, bFromThenOn);
                        try {
                            row.op(f);
                        } catch (const std::bad_alloc&) {
                            bThrew = true;
                        }
                        bReached = failing.Reached();
                    }
                    const std::string strProbe = f.Probe();
                    if (bThrew || !row.bAbsorbs || strProbe != strBefore) {
                        EXPECT_EQ(strProbe, bThrew ? strBefore : strAfter);
                    }
                }
                EXPECT_EQ(LiveAllocations(), nLiveBefore);
                if (!bReached || HasFailure()) {
                    break;
                }
            }
        }
    }
}

// Elements that are made, searched and removed, round after round: each
// removed element's search record gives its slot in the pool's side table
// back, so once the first rounds have filled the free lists no round
// allocates. And removing searched elements never allocates, so it succeeds
// with every allocation failing (it can't throw: a throw would end the test).
TEST(Pool, SearchSlotsOfRemovedElementsServeLaterOnes) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "a memory checker replaced operator new, so allocations can't be counted";
    }
    zrXMLParser document;
    iXmlElement* root = document.GetRootElement();
    const auto round = [&] {
        iXmlElement* item = root->AddChildElement("item");
        item->AddChildElement("c");
        ASSERT_NE(item->FindChildElement("c"), nullptr);
        ASSERT_EQ(root->RemoveChildElement(item), 1);
    };
    for (int i = 0; i < 100; ++i) {
        round();
    }
    const long nBefore = g_nAllocations;
    for (int i = 0; i < 10000; ++i) {
        round();
    }
    EXPECT_EQ(g_nAllocations, nBefore);

    std::vector<iXmlElement*> searched;
    for (int i = 0; i < 300; ++i) {
        iXmlElement* item = root->AddChildElement("item");
        item->AddChildElement("c");
        ASSERT_NE(item->FindChildElement("c"), nullptr);
        searched.push_back(item);
    }
    {
        FailingAllocation failing;
        for (iXmlElement* item : searched) {
            EXPECT_EQ(root->RemoveChildElement(item), 1);
        }
    }
    EXPECT_TRUE(static_cast<zrXmlElement*>(root)->Children().empty());
    EXPECT_EQ(document.Pool().LiveElements(), 0u);
}

// Removal by a pointer that is no child of the element reads nothing through
// it, from a document with children and from one without: a freed heap
// block, an element removed from another document (both of which
// AddressSanitizer reports if they are read), another document's live
// element and its root.
TEST(Pool, RemovalByAForeignPointerDoesNotReadThroughIt) {
    zrXMLParser other;
    iXmlElement* live = other.GetRootElement()->AddChildElement("c");
    iXmlElement* removed = other.GetRootElement()->AddChildElement("c");
    ASSERT_EQ(other.GetRootElement()->RemoveChildElement(removed), 1);
    // The freed block's address goes through a volatile number, so that the
    // compiler does not take the test's use of it for a use after free.
    auto* pBlock = new char[sizeof(zrXmlElement)];
    volatile std::uintptr_t nFreed = reinterpret_cast<std::uintptr_t>(pBlock);
    delete[] pBlock;
    iXmlElement* const foreign[] = {reinterpret_cast<iXmlElement*>(nFreed), removed, live, other.GetRootElement()};
    zrXMLParser childless;
    zrXMLParser parent;
    parent.GetRootElement()->AddChildElement("c")->AddChildElement("g");
    for (zrXMLParser* pDocument : {&childless, &parent}) {
        const std::string strBefore = pDocument->GetXml();
        for (iXmlElement* p : foreign) {
            EXPECT_EQ(pDocument->GetRootElement()->RemoveChildElement(p), 0);
        }
        EXPECT_EQ(pDocument->GetXml(), strBefore);
    }
}

std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// A long-lived document that keeps adding and removing elements: every
// removed element's memory serves a later one, so after a million rounds the
// heap holds what it held after a thousand.
TEST(HeavyPool, CreatingAndRemovingKeepsTheHeapFlat) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("soak");
    for (int i = 0; i < 100; ++i) {
        root->AddChildElement("kept", i);
    }
    std::size_t nAfterThousand = 0;
    for (int nRound = 1; nRound <= 1000000; ++nRound) {
        KQ::iXmlElement* item = root->AddChildElement("item", std::string(40, 'v'));
        item->AddAttribute("id", nRound);
        item->AddChildElement("detail")->AddAttribute("name", std::string(40, 'n'));
        root->FindChildElement("item");
        if (nRound % 3 == 0) {
            root->RemoveChildElement("item");
        } else {
            root->RemoveChildElement(item);
        }
        if (nRound == 1000) {
            nAfterThousand = HeapInUse();
        }
    }
    const std::size_t nAfterMillion = HeapInUse();
    EXPECT_LE(nAfterMillion, nAfterThousand + nAfterThousand / 10);
    EXPECT_GE(nAfterMillion + nAfterThousand / 10, nAfterThousand);
}

// The same for a document that reads a text of about 100 KB, its names and
// values in many lengths, removes all that it read, and reads it again. The
// records of the reads' lines are let go in sweeps, after up to 64 reads, so
// the heap is compared with the most it held during the first 100 rounds.
TEST(HeavyPool, ReadingAndRemovingKeepsTheHeapFlat) {
    std::string strXml = "<doc a='first &amp; only' b='" + std::string(300, 'b') + "'>the text of the document";
    for (int i = 0; strXml.size() < 100000; ++i) {
        strXml += "<item id='" + std::to_string(i) + "' note='" + std::string(static_cast<std::size_t>(i % 70), 'n') +
                  "'>" + std::string(static_cast<std::size_t>(i * 7 % 600), 'v') + "<leaf-" + std::to_string(i % 9) +
                  ">&lt;" + std::to_string(i) + "&gt;</leaf-" + std::to_string(i % 9) + "></item>";
    }
    strXml += "</doc>";
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetRootElement();
    std::size_t nAfterTen = 0;
    for (int nRound = 1; nRound <= 10000; ++nRound) {
        ASSERT_EQ(parser.Parser(strXml), 1);
        ASSERT_EQ(root->RemoveChildElement("item"), 1);
        ASSERT_EQ(root->RemoveAttribute("a") + root->RemoveAttribute("b"), 2);
        if (nRound == 10) {
            nAfterTen = HeapInUse();
        }
    }
    const std::size_t nAfterAll = HeapInUse();
    EXPECT_EQ(parser.GetXml(), "<doc>the text of the document</doc>\n");
    EXPECT_LE(nAfterAll, nAfterTen + nAfterTen / 10);
}

// And for one value set a million times to texts of changing lengths, short
// and long, inside the pool's blocks and past them. The texts are made
// first, so that no temporary string of the test lies in the C library's
// caches when the heap is read.
TEST(HeavyPool, SettingAValueAgainKeepsTheHeapFlat) {
    std::vector<std::string> values;
    for (std::size_t n = 0; n < 1000; ++n) {
        values.emplace_back(n, 'v');
    }
    const auto valueOf = [&values](int nRound) -> const std::string& {
        return values[static_cast<std::size_t>(nRound) * 7919 % values.size()];
    };
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* element = parser.GetCreateRootElement("soak")->AddChildElement("value");
    std::size_t nAfterTen = 0;
    for (int nRound = 1; nRound < 1000000; ++nRound) {
        element->SetElementValue(valueOf(nRound));
        if (nRound == 10) {
            nAfterTen = HeapInUse();
        }
    }
    const std::size_t nAfterAll = HeapInUse();
    EXPECT_EQ(element->GetElementString(), valueOf(999999));
    EXPECT_LE(nAfterAll, nAfterTen + nAfterTen / 10);
    EXPECT_GE(nAfterAll + nAfterTen / 10, nAfterTen);
}

}  // namespace
