// The bytes of a file to be read, held for the length of one read.
#ifndef ZR_FILETEXT_H
#define ZR_FILETEXT_H

#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

class zrFileText {
public:
    zrFileText() = default;
    zrFileText(const zrFileText&) = delete;
    zrFileText& operator=(const zrFileText&) = delete;
    ~zrFileText();

    // Opens the file at strPath and makes its bytes readable through Text().
    // False when that fails; Code() and SystemCode() then say why.
    bool Open(const std::string& strPath);
    std::string_view Text() const { return m_Text; }
    KQ::XmlError Code() const { return m_Code; }
    int SystemCode() const { return m_nSystemCode; }

private:
    std::string m_strBytes;
    std::string_view m_Text;
    KQ::XmlError m_Code = KQ::XmlError::None;
    int m_nSystemCode = 0;
};

#endif
