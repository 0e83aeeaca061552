// The state an element keeps for its searches.
#ifndef ZR_SEARCH_CURSORS_H
#define ZR_SEARCH_CURSORS_H

#include <memory>
#include <string>

#include "tree/zrAttributeList.h"

// The state of an element's two searches: the cursors and the names last
// searched for. An element gets it with its first search that moves a
// cursor, or with the first look at its attributes as printed that needs
// their index; without it both cursors are 0, and while a cursor is 0 the
// name stored with it decides nothing.
// The members keep the data model's names, though two of them are names
// rather than numbers.
struct zrSearchCursors {
    // FindChildElement's cursor: the position index of its last hit.
    int m_nLastFindLengthIndex = 0;
    // FindOffspringElement's cursor: the global index of its last hit.
    int m_nLastFindGlobalIndex = 0;
    // The name FindChildElement last searched for.
    std::string m_nLastFindElementName;
    // The name FindOffspringElement last searched for.
    std::string m_nLastFindOffspringElement;
    // The index of the attributes as printed, for a long list, once looked
    // at; appends keep it, a removal drops it.
    std::unique_ptr<zrPrintedAttributes> m_pPrintedAttributes;
};

#endif
