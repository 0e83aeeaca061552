// The records of a document's reads: one per read that left an element, let
// go once no element of the read is left, so that a host reading and
// removing again and again keeps its memory flat.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/XmlDocument.h"
#include "failing_allocator.h"
#include "test_support.h"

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

// The records a document keeps inside serve read after read, each read's
// elements removed after it: each read's locations and file name are its
// own, whatever the read before left in the record (the marks of a text
// beyond what a record holds inside, marks never listed as line starts
// because no location was asked for, listed line starts, a path).
TEST(ReadPlaces, ReusedRecordsKeepNothingOfTheirLastRead) {
    const TempFile file("places_reused.xml");
    struct Read {
        std::string strText;
        bool bFromFile;
    };
    const Read reads[] = {
        {Rows(40), true},
        {"<table>\r\r\n\n<row/>\r</table>", false},
        {Rows(1), false},
        {"<table>\n\n\n\n\n\n   <row/></table>", true},
        {"<table><row/></table>", false},
    };
    zrXMLParser document;
    int nRead = 0;
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (const Read& read : reads) {
            SCOPED_TRACE(read.strText.substr(0, 24));
            if (read.bFromFile) {
                std::ofstream(file.Path(), std::ios::binary) << read.strText;
                ASSERT_EQ(document.LoadFromFile(file.Path()), 1);
            } else {
                ASSERT_EQ(document.Parser(read.strText), 1);
            }
            zrXmlElement& root = document.Root();
            if (++nRead % 3 == 0) {
                while (root.RemoveChildElement("row") == 1) {
                }
                continue;
            }
            const std::size_t nOffset = read.strText.find("<row");
            int nLine = 1;
            std::size_t nLineStart = 0;
            for (std::size_t i = 0; i < nOffset; ++i) {
                const auto nNext = static_cast<unsigned char>(read.strText[i + 1]);
                if (EndsLine(static_cast<unsigned char>(read.strText[i]), nNext)) {
                    ++nLine;
                    nLineStart = i + 1;
                }
            }
            root.ResetChildElementPos();
            const KQ::iXmlElement* pRow = root.FindChildElement("row");
            zrElementLocation location;
            ASSERT_TRUE(document.ElementLocation(pRow, location));
            EXPECT_EQ(location.nOffset, nOffset);
            EXPECT_EQ(location.nLine, nLine);
            EXPECT_EQ(location.nColumn, static_cast<int>(nOffset - nLineStart) + 1);
            EXPECT_EQ(document.ElementFileName(pRow), read.bFromFile ? file.Path() : std::string());
            while (root.RemoveChildElement("row") == 1) {
            }
        }
    }
    EXPECT_LE(document.Places().Records(), 2u);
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
            std::vector<std::uint64_t> marks(nBlocks);
            MarkLineEndBlocks(bAvx2, strText.data(), nBlocks, strText.data() + strText.size(), marks.data());
            EXPECT_EQ(marks, expected) << (bAvx2 ? "AVX2" : "SSE2") << ", text " << nText;
        }
    }
}

// The marker as the reader drives it, on texts of every length from empty to
// past a batch: its marks equal EndsLine's byte by byte, the last part of a
// text included, a CR at its very end and a CR LF over the start of that part
// among them.
TEST(ReadPlaces, LineMarkerMarksEveryLength) {
    std::mt19937 random(11);
    const char kBytes[] = {'\r', '\n', 'a', ' '};
    for (std::size_t nSize = 0; nSize <= 1100; nSize += nSize < 200 ? 1 : 61) {
        std::string strText(nSize, 'x');
        for (char& c : strText) {
            c = kBytes[random() % 4];
        }
        std::vector<std::uint64_t> expected((nSize + 63) / 64, 0);
        for (std::size_t i = 0; i < nSize; ++i) {
            const auto nNext = i + 1 == nSize ? 0u : static_cast<unsigned char>(strText[i + 1]);
            if (EndsLine(static_cast<unsigned char>(strText[i]), nNext)) {
                expected[i / 64] |= std::uint64_t(1) << (i % 64);
            }
        }
        zrReadLines lines;
        {
            zrLineMarker marker(strText, &lines);
            for (std::size_t nOffset = 0; nOffset < nSize; nOffset += 1 + random() % 300) {
                marker.MarkTo(nOffset);
            }
            marker.MarkAll();
        }
        EXPECT_EQ(std::vector<std::uint64_t>(lines.lineEnds.begin(), lines.lineEnds.end()), expected)
            << nSize << " bytes";
    }
}

}  // namespace

namespace {

// Reads of one element each, made through the records alone, for a document
// whose records may number kMost at once.
class SmallLimit {
public:
    static constexpr std::size_t kMost = 64;

    // A read whose element is kept, or removed at once; its base.
    std::uint64_t Read(bool bKeep) {
        const std::uint64_t nBase = m_Places.Open(zrTextEncoding::Utf8, "", m_Pool);
        if (nBase != zrReadPlaces::kNoPlace) {
            m_Pool.Use(zrReadPlaces::NumberOf(nBase));
            if (!bKeep) {
                Remove(nBase);
            }
        }
        return nBase;
    }
    void Remove(std::uint64_t nBase) { m_Pool.Leave(zrReadPlaces::NumberOf(nBase)); }
    std::size_t Records() const { return m_Places.Records(); }

private:
    zrPool m_Pool;
    zrReadPlaces m_Places{kMost};
};

}  // namespace

// When the numbers run out, the records no element uses are let go before a
// read is given no place: after every read's elements are removed, reading
// and removing goes on with places for good, the memory flat; while all are
// in use a read gets none, and one number that comes free and is taken again
// and again is found by at least every quarter of the most reads.
TEST(ReadPlaces, NumbersRunningOutLetTheUnusedGo) {
    SmallLimit reads;
    std::vector<std::uint64_t> kept;
    for (std::size_t i = 0; i < SmallLimit::kMost; ++i) {
        kept.push_back(reads.Read(true));
        ASSERT_NE(kept.back(), zrReadPlaces::kNoPlace) << i;
    }
    for (std::size_t i = 0; i < SmallLimit::kMost; ++i) {
        EXPECT_EQ(reads.Read(false), zrReadPlaces::kNoPlace) << i;
    }
    for (const std::uint64_t nBase : kept) {
        reads.Remove(nBase);
    }
    for (std::size_t i = 0; i < 20 * SmallLimit::kMost; ++i) {
        ASSERT_NE(reads.Read(false), zrReadPlaces::kNoPlace) << i;
        EXPECT_LE(reads.Records(), SmallLimit::kMost);
    }

    kept.clear();
    for (std::uint64_t nBase = reads.Read(true); nBase != zrReadPlaces::kNoPlace; nBase = reads.Read(true)) {
        kept.push_back(nBase);
    }
    ASSERT_EQ(kept.size(), SmallLimit::kMost);
    reads.Remove(kept.back());
    std::size_t nWithout = 0;
    for (std::size_t i = 0; i < 4 * SmallLimit::kMost; ++i) {
        nWithout = reads.Read(false) == zrReadPlaces::kNoPlace ? nWithout + 1 : 0;
        ASSERT_LT(nWithout, SmallLimit::kMost / 4 + 1) << i;
    }
}

// A location asked for when the line starts can't be listed for lack of
// memory is counted from the marks, and is the one the list gives later;
// the offset never needs either. Lines end at LF, CR LF and a lone CR, some
// at the edges of the 64-byte words of marks.
TEST(ReadPlaces, LocationsWithoutMemoryForTheLines) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "allocation can't be made to fail under a memory checker";
    }
    std::string strText = "<r>";
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        strText += std::string(random() % 70, ' ') + "<e/>" + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    }
    strText += "</r>";
    zrXMLParser document;
    ASSERT_EQ(document.Parser(strText), 1);
    std::vector<const KQ::iXmlElement*> elements;
    for (const KQ::iXmlElement* e = document.GetRootElement()->FindChildElement("e"); e != nullptr;
         e = document.GetRootElement()->FindChildElement("e")) {
        elements.push_back(e);
    }
    ASSERT_EQ(elements.size(), 300u);
    std::vector<zrElementLocation> counted(elements.size());
    {
        const FailingAllocation failing;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            ASSERT_TRUE(document.ElementLocation(elements[i], counted[i]));
            EXPECT_EQ(document.ElementOffset(elements[i]), counted[i].nOffset);
        }
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        zrElementLocation listed;
        ASSERT_TRUE(document.ElementLocation(elements[i], listed));
        EXPECT_EQ(counted[i].nLine, listed.nLine) << i;
        EXPECT_EQ(counted[i].nColumn, listed.nColumn) << i;
        EXPECT_EQ(counted[i].nOffset, listed.nOffset) << i;
        EXPECT_EQ(listed.nLine, static_cast<int>(i) + 1);
        EXPECT_EQ(static_cast<char>(strText[listed.nOffset]), '<');
    }
}
