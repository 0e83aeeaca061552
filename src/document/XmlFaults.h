// The records of a failed read or save, and the message made from them.
#ifndef ZR_XML_FAULTS_H
#define ZR_XML_FAULTS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

// Why the document's last read or save failed. The position fields are for
// malformed text only; nStartLine is the line of the open element's start tag
// for a mismatched end tag or an unclosed element, and of the tag's '<' for a
// fault inside a tag. The texts are what the message quotes: the file that
// LoadFromFile or SaveToFile was given, and the start of the names of a
// mismatched end tag or an unclosed element. A text that could not be
// allocated stays empty, and the message then leaves it out.
struct zrXmlFault {
    KQ::XmlError code = KQ::XmlError::None;
    int nSystemCode = 0;
    std::size_t nOffset = 0;
    int nLine = 0;
    int nColumn = 0;
    int nStartLine = 0;
    std::string strPath;
    std::string strFound;
    std::string strExpected;
};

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

// One line for a person, composed from the record: empty for None.
std::string FaultMessage(const zrXmlFault& fault);

#endif
