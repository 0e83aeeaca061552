// The reader of XML text: one pass, left to right, straight into the tree.
#ifndef ZR_XMLREADER_H
#define ZR_XMLREADER_H

#include <string_view>

#include "zrXMLParser.h"

// Reads text (up to its first zero byte) and merges its first top-level
// element into root. 1 on success, the tree then merged; 0 when the text is
// refused, with fault saying why and where, and the tree exactly as it was.
int ReadXmlText(std::string_view text, zrXmlElement& root, zrReadFault& fault);

#endif
