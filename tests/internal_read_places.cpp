// The records of a document's reads: one per read that left an element, let
// go once no element of the read is left, so that a host reading and
// removing again and again keeps its memory flat.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/XmlDocument.h"
#include "failing_allocator.h"

namespace {

std::string Rows(int nRows) {
    std::string strText = "<table>\n";
    for (int i = 0; i < nRows; ++i) {
        strText += "  <row n='" + std::to_string(i) + "'><cell>value " + std::to_string(i) + "</cell></row>\n";
    }
    return strText + "</table>";
}

// Reads a text and removes what it read, n times.
void ReadAndRemove(zrXMLParser& document, const std::string& strText, int n) {
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(document.Parser(strText), 1);
        ASSERT_EQ(document.GetRootElement()->RemoveChildElement("row"), 1);
    }
}

TEST(ReadPlaces, ReadingAndRemovingStaysFlat) {
    const std::string strText = Rows(100);
    zrXMLParser document;
    ReadAndRemove(document, strText, 10);
    const long nHeapAfterTen = AllocationCanFail() ? LiveAllocations() : 0;
    for (int nRound = 0; nRound < 10; ++nRound) {
        ReadAndRemove(document, strText, 1000);
        // The last read's record, which no element uses any more, waits for
        // the next read to let it go.
        EXPECT_EQ(document.Places().Records(), 1u);
    }
    EXPECT_EQ(document.Pool().LiveElements(), 0u);
    if (AllocationCanFail()) {
        EXPECT_LE(LiveAllocations(), nHeapAfterTen + 128);
    }
}

TEST(ReadPlaces, OnlyReadsThatLeftAnElementKeepARecord) {
    zrXMLParser document;
    ASSERT_EQ(document.Parser("<r/>"), 1);
    ASSERT_EQ(document.Parser("<r><a/></r>"), 1);
    EXPECT_EQ(document.Parser("<r><b></r>"), 0);
    // The first read left no element that it made (its top element is the
    // root's), and the refused one none at all.
    EXPECT_EQ(document.Places().Records(), 1u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(document.Parser("<r/>"), 1);
    }
    EXPECT_LE(document.Places().Records(), 2u);
    zrElementLocation location;
    ASSERT_TRUE(document.ElementLocation(document.GetRootElement()->FindChildElement("a"), location));
    EXPECT_EQ(location.nOffset, 3u);
}

// Both versions of the block marking against EndsLine byte by byte, on
// texts dense with CR and LF, a CR LF split over every block boundary
// included.
TEST(ReadPlaces, LineEndMarksOfBothVersions) {
    std::mt19937 random(7);
    const char kBytes[] = {'\r', '\n', 'a', ' '};
    for (int nText = 0; nText < 200; ++nText) {
        std::string strText(64 * (1 + random() % 8) + random() % 2, 'x');
        for (char& c : strText) {
            c = kBytes[random() % 4];
        }
        const std::size_t nBlocks = strText.size() / 64;
        std::vector<std::uint64_t> expected(nBlocks, 0);
        for (std::size_t i = 0; i < 64 * nBlocks; ++i) {
            const auto nNext = i + 1 == strText.size() ? 0u : static_cast<unsigned char>(strText[i + 1]);
            if (EndsLine(static_cast<unsigned char>(strText[i]), nNext)) {
                expected[i / 64] |= std::uint64_t(1) << (i % 64);
            }
        }
        for (const bool bAvx2 : {false, true}) {
            if (bAvx2 && !__builtin_cpu_supports("avx2")) {
                continue;
            }
            std::vector<std::uint64_t> marks;
            MarkLineEndBlocks(bAvx2, strText.data(), nBlocks, strText.data() + strText.size(), marks);
            EXPECT_EQ(marks, expected) << (bAvx2 ? "AVX2" : "SSE2") << ", text " << nText;
        }
    }
}

}  // namespace
