// The document's file operations: a file's text read into the tree, and the
// tree's text saved into a file.
#include "document/XmlDocument.h"
#include "files/FileSave.h"
#include "files/FileText.h"

int zrXMLParser::LoadFromFile(const std::string& strFileName) {
    zrReadBlock block;
    zrFileText file(block);
    if (!file.Read(strFileName)) {
        return Fail(file.Code(), file.SystemCode(), strFileName);
    }
    return Read(file.Text(), strFileName);
}

int zrXMLParser::SaveToFile(const std::string& strFileName) {
    const zrSaveFault fault = SaveFileText(strFileName, GetXml());
    return fault.code == KQ::XmlError::None ? Succeed() : Fail(fault.code, fault.nSystemCode, strFileName);
}
