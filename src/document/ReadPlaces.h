// Where the elements of a document came from: every read of a text keeps a
// record of its lines, and every element read from it its place, one 64-bit
// word: the record's number and the byte offset of the element's start tag.
#ifndef ZR_READPLACES_H
#define ZR_READPLACES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TextEncoding.h"

class zrPool;

// An element's position: the line and the column (in the text's code units)
// of its start tag's '<', both from 1, and its byte offset from 0.
struct zrElementPosition {
    int nLine = 0;
    int nColumn = 0;
    unsigned long long nOffset = 0;
};

class zrReadPlaces {
public:
    // The place of an element that was not read from a text.
    static constexpr std::uint64_t kNoPlace = 0;

    zrReadPlaces() = default;
    zrReadPlaces(const zrReadPlaces&) = delete;
    zrReadPlaces& operator=(const zrReadPlaces&) = delete;
    ~zrReadPlaces();

    // Opens the record of a read of text (in the form given) from the file
    // at path, empty for Parser, and returns the base that the element
    // places of this read start from; kNoPlace when no number is left, and
    // the read then records none. The records no element of pool refers to
    // any more are let go first, once enough have gathered, so that reading
    // and removing again and again keeps the memory flat. Throws only on
    // lack of memory, and then changes nothing.
    std::uint64_t Open(std::string_view text, zrTextForm form, std::string_view path, const zrPool& pool);
    // Drops the record just opened: its read was refused.
    void Drop(std::uint64_t nBase) noexcept;

    // The place of an element at nOffset of the text of the read nBase.
    static std::uint64_t Place(std::uint64_t nBase, std::size_t nOffset) {
        return nBase == kNoPlace || nOffset > kMostOffset ? kNoPlace : nBase | nOffset;
    }

    // The position of the element at nPlace, and the path of its file; false
    // for kNoPlace.
    bool Find(std::uint64_t nPlace, zrElementPosition& position) const;
    const std::string* PathOf(std::uint64_t nPlace) const;

    // The records kept, for the tests.
    std::size_t Records() const { return m_nRecords; }

private:
    static constexpr int kOffsetBits = 40;
    static constexpr std::uint64_t kMostOffset = (std::uint64_t(1) << kOffsetBits) - 1;
    static constexpr std::size_t kMostRecords = (std::size_t(1) << (64 - kOffsetBits)) - 1;
    // Records are let go only once this many are kept, and then only once
    // they have doubled since the last time, so that each costs a constant
    // share of one walk over the pool's elements.
    static constexpr std::size_t kFirstSweep = 64;

    struct Record {
        std::string strPath;
        std::size_t nUnitBytes = 1;
        // The byte offset of the start of every line, the first line's 0
        // included.
        std::vector<std::uint64_t> lineStarts;
    };

    const Record* RecordOf(std::uint64_t nPlace) const;
    void Sweep(const zrPool& pool) noexcept;

    // By number less one; null where a number is free.
    std::vector<std::unique_ptr<Record>> m_Records;
    std::vector<std::uint32_t> m_FreeNumbers;
    std::size_t m_nRecords = 0;
    std::size_t m_nNextSweep = kFirstSweep;
};

#endif
