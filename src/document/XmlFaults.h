// The records of a failed read or save, and the message made from them.
#ifndef ZR_XML_FAULTS_H
#define ZR_XML_FAULTS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

// Why the document's last read or save failed. The location fields are for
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

// Whose start line a fault's record also has: none, the '<' of the tag the
// fault is in, or the start tag of the element left open.
enum class zrFaultStart { kNone, kTag, kOpenElement };

// What a code's record holds besides the code, and how its message reads:
// the file action that failed (null for the faults of a text), what went
// wrong (null where the message says it otherwise), and whether the record
// has the fault's offset, line and column.
struct zrFaultKind {
    KQ::XmlError code;
    const char* pAction;
    const char* pDescription;
    bool bLocated;
    zrFaultStart start;
};

// The row of code in the one table of fault kinds.
const zrFaultKind& KindOf(KQ::XmlError code);

// The part of a name that a record keeps: enough for the message, so that a
// fault in a text of any size costs a small, fixed amount.
std::string_view KeptName(std::string_view name);

// One line for a person, composed from the record: empty for None.
std::string FaultMessage(const zrXmlFault& fault);

#endif
