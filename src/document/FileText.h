// The text of a file: read for LoadFromFile, written for SaveToFile.
#ifndef ZR_FILETEXT_H
#define ZR_FILETEXT_H

#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

// A file descriptor, closed when its owner ends.
class zrDescriptor {
public:
    explicit zrDescriptor(int fd = -1) : m_fd(fd) {}
    zrDescriptor(const zrDescriptor&) = delete;
    zrDescriptor& operator=(const zrDescriptor&) = delete;
    ~zrDescriptor();

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the descriptor held, if any, and holds fd instead.
    void Reset(int fd);
    // Closes now; false when the close itself reports a failure (a write
    // that could not be completed), with errno set.
    bool Close();

private:
    int m_fd;
};

// The bytes of a regular file, mapped read-only for the length of one read,
// so that reading a file costs no copy of it in memory.
class zrFileText {
public:
    zrFileText() = default;
    zrFileText(const zrFileText&) = delete;
    zrFileText& operator=(const zrFileText&) = delete;
    ~zrFileText();

    // Opens the file at strPath and makes its bytes readable through Text().
    // False when that fails; Code() and SystemCode() then say why. An empty
    // file opens with an empty text.
    bool Open(const std::string& strPath);
    std::string_view Text() const { return m_Text; }
    KQ::XmlError Code() const { return m_Code; }
    int SystemCode() const { return m_nSystemCode; }

private:
    bool Refuse(KQ::XmlError code, int nSystemCode);

    std::string_view m_Text;  // the mapping; empty when nothing is mapped
    KQ::XmlError m_Code = KQ::XmlError::None;
    int m_nSystemCode = 0;
};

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
