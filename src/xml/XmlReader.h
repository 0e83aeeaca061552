// The reader of XML text: one pass, left to right, straight into the tree.
#ifndef ZR_XMLREADER_H
#define ZR_XMLREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KQ_XMLParser.h"
#include "tree/zrXmlElement.h"
#include "xml/ReadPlaces.h"

// tinyxml2 counts nesting per level of content read, the document's own
// level included, and refuses a text whose count reaches 100: an element
// with content (an end tag of its own) may be nested 98 deep, not 99. An
// empty element "<a/>" has no content level, so one may stand at 99. The
// same limit keeps every text that read before reading, and none that was
// refused.
constexpr std::size_t kMaxReadDepth = 98;

// Where a reader stopped in a refused text: the kind of fault, its byte
// offset, and nStartOffset: for a mismatched end tag or an unclosed element
// the offset of the open element's start tag (and the names, found, for a
// mismatched end tag, and expected), for a fault inside a tag the offset of
// the tag's '<'. Lines are counted from these only when the text is refused.
struct zrReadFault {
    KQ::XmlError code = KQ::XmlError::None;
    std::size_t nOffset = 0;
    std::size_t nStartOffset = 0;
    std::string_view found;
    std::string_view expected;
};

// Reads text and merges its first top-level element into root. 1 on
// success, the tree then merged; 0 when the text is refused, with fault
// saying why and where (offsets in bytes of text), and the tree exactly as it
// was. A UTF-8 text is read up to its first zero byte. A text with a UTF-16
// or UTF-32 byte-order mark is read whole, converted into strConverted, which
// the fault's names point into, and then read as that UTF-8 text. Each
// element read gets its place from nPlaceBase, the record of this read
// (zrReadPlaces), and its lines are marked into pLines, unless it is null.
int ReadXmlText(std::string_view text, std::uint64_t nPlaceBase, zrReadLines* pLines, zrXmlElement& root,
                zrReadFault& fault, std::string& strConverted);

// The hash through which the reader finds the repeated attribute names of a
// tag (FNV-1a, its high bits folded in).
std::size_t ReadNameHash(std::string_view name);

#endif
