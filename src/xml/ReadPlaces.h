// Where the elements of a document came from: every read of a text keeps a
// record of its lines, and every element read from it its place, one 64-bit
// word: the record's number and the byte offset of the element's start tag.
#ifndef ZR_READPLACES_H
#define ZR_READPLACES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tree/InlineList.h"
#include "tree/ReadPlace.h"
#include "xml/TextEncoding.h"

class zrPool;

// An element's location: the line and the column (in the text's code units)
// of its start tag's '<', both from 1, and its byte offset from 0.
struct zrElementLocation {
    int nLine = 0;
    int nColumn = 0;
    unsigned long long nOffset = 0;
};

// Whether a line ends at the code unit c, followed by nNext (0 past the
// text's end): at LF, at CR LF (on the LF) and at a lone CR. It is the one
// rule of lines: the line and column of a fault count by it, and the marks
// below (64 bytes at a time) are tested against it. The value decoder folds
// line ends by a rule of its own (LF CR is one LF there, two lines here).
constexpr bool EndsLine(std::uint32_t c, std::uint32_t nNext) { return c == '\n' || (c == '\r' && nNext != '\n'); }

// Writes the line ends of the 64-byte blocks [pFirst, pFirst + 64 *
// nBlocks) of a text that ends at pEnd to pEnds[0, nBlocks), one bit a byte,
// through AVX2 or SSE2; the choice is the tests' only where the processor
// has AVX2.
void MarkLineEndBlocks(bool bAvx2, const char* pFirst, std::size_t nBlocks, const char* pEnd, std::uint64_t* pEnds);

// The lines of the text of one read. Their ends are marked while the text is
// read, one bit a byte of it in UTF-8, and listed as line starts when a
// location of the read is first asked for; a UTF-16 or UTF-32 text's are
// listed as soon as it has been read, in its own offsets, while its
// conversion is still at hand.
struct zrReadLines {
    // The marks of a text of up to a kilobyte take no memory of their own.
    using LineEnds = zrInlineList<std::uint64_t, 16>;

    std::size_t nUnitBytes = 1;  // of the text as given
    LineEnds lineEnds;
    // The byte offset of the start of every line, the first line's 0
    // included; empty until listed.
    std::vector<std::uint64_t> lineStarts;

    // Lists the line starts from the marks, once. Throws only on lack of
    // memory, and then lists nothing.
    void ListLineStarts();
    // The line (from 1) and the offset of the line's start of the byte at
    // nOffset, from the list, or counted from the marks where the list
    // can't be made for lack of memory.
    void LineOf(std::uint64_t nOffset, std::uint64_t& nLine, std::uint64_t& nLineStart) noexcept;
    // The same for the conversion utf8 of a text in the encoding given, the
    // starts told in the offsets of that text.
    void ListOriginalLineStarts(std::string_view utf8, zrTextEncoding encoding);
};

// Marks the line ends of a UTF-8 text as the reader goes through it, just
// behind it, where the text is still in the cache.
class zrLineMarker {
public:
    // pLines (null: nothing to mark) receives the marks; room for all of them
    // is made here, which may throw std::bad_alloc.
    zrLineMarker(std::string_view text, zrReadLines* pLines)
        : m_Text(text), m_pLineEnds(pLines != nullptr ? &pLines->lineEnds : nullptr) {
        if (m_pLineEnds != nullptr) {
            m_pLineEnds->reserve((text.size() + 63) / 64);
        }
    }

    // The reader has come to nOffset.
    void MarkTo(std::size_t nOffset) {
        if (nOffset >= m_nMarked + kBatch && m_pLineEnds != nullptr) {
            MarkAhead(nOffset);
        }
    }
    void MarkAll() {
        if (m_pLineEnds != nullptr) {
            MarkAhead(m_Text.size());
        }
    }

private:
    // Marking is left until this many bytes gather.
    static constexpr std::size_t kBatch = 1024;
    void MarkAhead(std::size_t nOffset);  // marks the whole words before nOffset, or all

    std::string_view m_Text;
    zrReadLines::LineEnds* m_pLineEnds;
    std::size_t m_nMarked = 0;  // a multiple of 64, or the text's size
};

// The place words' layout (kNoPlace, NumberOf) is zrPlaceWord's.
class zrReadPlaces : public zrPlaceWord {
public:
    // At most nMostRecords records of reads are kept at once: all the place
    // words can number, unless a test asks for fewer.
    explicit zrReadPlaces(std::size_t nMostRecords = kMostRecords) : m_nMostRecords(nMostRecords) {}
    zrReadPlaces(const zrReadPlaces&) = delete;
    zrReadPlaces& operator=(const zrReadPlaces&) = delete;
    ~zrReadPlaces();

    // Opens the record of a read of a text in the encoding given from the file
    // at path, empty for Parser, and returns the base that the element
    // places of this read start from; kNoPlace when no number is left, and
    // the read then records none. The elements of pool count their uses of
    // the records; those no element uses any more are let go first, once
    // enough records have gathered since the last time, or when no number is
    // left once enough records have lost their last element or enough reads
    // have come since the last time, so that reading and removing again and
    // again keeps the memory flat, at the most records too, and each read
    // pays a constant share of the look. Throws only on lack of memory, and
    // then changes nothing.
    std::uint64_t Open(zrTextEncoding encoding, std::string_view path, zrPool& pool);
    // Drops the record just opened: its read was refused, and its elements
    // are gone.
    void Drop(std::uint64_t nBase) noexcept;
    // The lines of the read nBase, for the reader to mark; null for
    // kNoPlace.
    zrReadLines* LinesOf(std::uint64_t nBase);

    // The place of an element at nOffset of the text of the read nBase.
    static std::uint64_t Place(std::uint64_t nBase, std::size_t nOffset) {
        return nBase == kNoPlace || nOffset > kMostOffset ? kNoPlace : nBase | nOffset;
    }

    // The location of the element at nPlace, its byte offset alone (which
    // needs no lines), and the path of its file; false, 0 or null for
    // kNoPlace.
    bool Find(std::uint64_t nPlace, zrElementLocation& location) const noexcept;
    static unsigned long long OffsetOf(std::uint64_t nPlace) noexcept {
        return nPlace == kNoPlace ? 0 : nPlace & kMostOffset;
    }
    const std::string* PathOf(std::uint64_t nPlace) const noexcept;

    // The records kept, for the tests.
    std::size_t Records() const { return m_nRecords; }

private:
    static constexpr std::uint64_t kMostOffset = (std::uint64_t(1) << kOffsetBits) - 1;
    static constexpr std::size_t kMostRecords = (std::size_t(1) << (64 - kOffsetBits)) - 1;

    // A facade is used by one thread at a time, its reads included, so the
    // lines may be listed in a const call.
    struct Record {
        std::string strPath;
        mutable zrReadLines lines;
    };
    // A document read again and again, its elements removed in between,
    // keeps two records at a time: the last read's, let go only by the next
    // Open, and the new one. Two lie inside, so that a read of a small text
    // takes nothing from the heap for its record.
    static constexpr std::size_t kInsideRecords = 2;

    const Record* RecordOf(std::uint64_t nPlace) const noexcept;
    void LetGoUnused(const zrPool& pool) noexcept;
    // The index of pRecord in m_Inside; kInsideRecords for one from the heap.
    std::size_t InsideIndex(const Record* pRecord) const noexcept;

    // By number less one; null where a number is free. Those not inside
    // come from the heap and belong to the list.
    zrInlineList<Record*, kInsideRecords> m_Records;
    zrInlineList<std::uint32_t, kInsideRecords> m_FreeNumbers;
    Record m_Inside[kInsideRecords];
    bool m_bInsideUsed[kInsideRecords] = {};
    std::size_t m_nMostRecords;
    std::size_t m_nRecords = 0;
    std::size_t m_nNextLook = 1;  // the records kept when the unused are next let go
    std::size_t m_nOpenedSinceLook = 0;
    std::uint64_t m_nEmptiedAtLook = 0;  // the pool's Emptied() at the last look
};

#endif
