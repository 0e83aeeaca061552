// The save of a text as a file's whole content, for SaveToFile.
#ifndef ZR_FILESAVE_H
#define ZR_FILESAVE_H

#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

// Why a save failed: SaveNotOpened, SaveNotWritten or SaveNotClosed with the
// system's errno, or None.
struct zrSaveFault {
    KQ::XmlError code = KQ::XmlError::None;
    int nSystemCode = 0;
};

// Makes text the whole content of the file at strPath. An existing file is
// replaced whole, by a new file written next to it and renamed over it, so
// that a failure leaves it as it was; see FileSave.cpp for the cases that
// are written in place.
zrSaveFault SaveFileText(const std::string& strPath, std::string_view text);

#endif
