// The reader of XML text: one pass, left to right, straight into the tree.
#ifndef ZR_XMLREADER_H
#define ZR_XMLREADER_H

#include <cstddef>
#include <string_view>

#include "zrXMLParser.h"

// tinyxml2 counts nesting per level of content read, the document's own
// level included, and refuses a text whose count reaches 100: an element
// with content (an end tag of its own) may be nested 98 deep, not 99. An
// empty element "<a/>" has no content level, so one may stand at 99. The
// same limit keeps every text that read before reading, and none that was
// refused.
constexpr std::size_t kMaxReadDepth = 98;

// Reads text (up to its first zero byte) and merges its first top-level
// element into root. 1 on success, the tree then merged; 0 when the text is
// refused, with fault saying why and where, and the tree exactly as it was.
int ReadXmlText(std::string_view text, zrXmlElement& root, zrReadFault& fault);

// The hash through which the reader finds the repeated attribute names of a
// tag (FNV-1a, its high bits folded in).
std::size_t ReadNameHash(std::string_view name);

#endif
