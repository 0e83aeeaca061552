// Reading a file's bytes for the reader.
#include "FileText.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

}  // namespace

zrFileText::~zrFileText() = default;

bool zrFileText::Open(const std::string& strPath) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(strPath.c_str(), "rb"));
    std::FILE* pFile = file.get();
    if (pFile == nullptr) {
        m_Code = KQ::XmlError::FileNotOpened;
        m_nSystemCode = errno;
        return false;
    }
    if (std::fseek(pFile, 0, SEEK_END) != 0) {
        m_Code = KQ::XmlError::FileNotRegular;
        return false;
    }
    const long nLength = std::ftell(pFile);
    if (nLength < 0 || std::fseek(pFile, 0, SEEK_SET) != 0) {
        m_Code = KQ::XmlError::FileNotRegular;
        return false;
    }
    m_strBytes.resize(static_cast<std::size_t>(nLength));
    if (std::fread(&m_strBytes[0], 1, m_strBytes.size(), pFile) != m_strBytes.size()) {
        m_Code = KQ::XmlError::FileNotRead;
        m_nSystemCode = errno;
        return false;
    }
    m_Text = m_strBytes;
    return true;
}
