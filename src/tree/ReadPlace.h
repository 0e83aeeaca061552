// The place word an element keeps of where it was read: the number of its
// read's record in the high bits and the byte offset of its start tag in the
// low ones. The records themselves are the document's (zrReadPlaces).
#ifndef ZR_READ_PLACE_H
#define ZR_READ_PLACE_H

#include <cstddef>
#include <cstdint>

struct zrPlaceWord {
    // The place of an element that was not read from a text.
    static constexpr std::uint64_t kNoPlace = 0;
    static constexpr int kOffsetBits = 40;

    // The number of the record of the read that gave an element nPlace.
    static std::size_t NumberOf(std::uint64_t nPlace) { return static_cast<std::size_t>(nPlace >> kOffsetBits); }
};

#endif
