// A host built against the 1.1.0 public header, as a host compiled before
// 1.2 was, and run against this library: the members 1.1 added (why a read or
// a save failed) answer through the symbols 1.1 exported, and the element
// interface and the facade keep the layout 1.1 gave them.
#include "data/KQ_XMLParser-1.1.0.h"

#include "old_header_host.h"

#include <fstream>
#include <string>

static_assert(KQ_XMLPARSER_VERSION == 10100, "this host must be built against the 1.1.0 header");

namespace {

void RunHost(const std::string& strFile) {
    KQ::KQ_GXMLParser parser;
    Check(parser.GetErrorCode() == KQ::XmlError::None, "GetErrorCode before any read");

    // A malformed text: the fault and where it is.
    Check(parser.Parser("<stock>\n  <item>\n  </iten>\n</stock>") == 0, "Parser of a mismatched end tag");
    Check(parser.GetErrorCode() == KQ::XmlError::MismatchedEndTag, "GetErrorCode");
    Check(parser.GetErrorLine() == 3 && parser.GetErrorColumn() == 3, "GetErrorLine and GetErrorColumn");
    Check(parser.GetErrorOffset() == 19, "GetErrorOffset");
    Check(parser.GetErrorStartLine() == 2, "GetErrorStartLine");
    Check(parser.GetErrorMessage() == "line 3, column 3: end tag </iten> does not match <item> opened on line 2",
          "GetErrorMessage");
    Check(parser.GetErrorSystemCode() == 0, "GetErrorSystemCode of a text");

    // A file that is not there, then a good read, which clears the fault.
    Check(parser.LoadFromFile(strFile + ".missing") == 0, "LoadFromFile of a missing file");
    Check(parser.GetErrorCode() == KQ::XmlError::FileNotOpened && parser.GetErrorSystemCode() != 0,
          "FileNotOpened with its errno");
    std::ofstream(strFile, std::ios::binary) << "<stock><item id=\"7\"><qty>3</qty></item></stock>";
    Check(parser.LoadFromFile(strFile) == 1, "LoadFromFile");
    Check(parser.GetErrorCode() == KQ::XmlError::None && parser.GetErrorMessage().empty(), "a success clears");
    KQ::iXmlElement* item = parser.GetRootElement()->FindChildElement("item");
    Check(item != nullptr && item->GetChildElementInt("qty") == 3, "the tree read");

    // A save into a folder that is not there.
    Check(parser.SaveToFile(strFile + ".missing/out.xml") == 0, "SaveToFile into a missing folder");
    Check(parser.GetErrorCode() == KQ::XmlError::SaveNotOpened, "SaveNotOpened");
}

}  // namespace
