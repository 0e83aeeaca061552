// The document's file operations: a file's text read into the tree, and the
// tree's text saved into a file.
#include <cstring>
#include <memory>

#include "document/XmlDocument.h"
#include "files/FileSave.h"
#include "files/FileText.h"

namespace {

// A file's bytes for the length of one read. The block is not cleared
// first: the pages that the file's bytes do not reach are never touched.
class zrReadBuffer final : public zrTextStorage {
public:
    char* Grow(std::size_t nSize, std::size_t nKept) override {
        std::unique_ptr<char[]> pBytes(new char[nSize]);
        if (nKept > 0) {
            std::memcpy(pBytes.get(), m_pBytes.get(), nKept);
        }
        m_pBytes = std::move(pBytes);
        return m_pBytes.get();
    }

private:
    std::unique_ptr<char[]> m_pBytes;
};

}  // namespace

int zrXMLParser::LoadFromFile(const std::string& strFileName) {
    zrReadBuffer buffer;
    zrFileText file(buffer);
    if (!file.Read(strFileName)) {
        return Fail(file.Code(), file.SystemCode(), strFileName);
    }
    return Read(file.Text(), strFileName);
}

int zrXMLParser::SaveToFile(const std::string& strFileName) {
    const zrSaveFault fault = SaveFileText(strFileName, GetXml());
    return fault.code == KQ::XmlError::None ? Succeed() : Fail(fault.code, fault.nSystemCode, strFileName);
}
