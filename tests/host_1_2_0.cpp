// A host built against the 1.2.0 public header, as a host compiled before
// 1.3 was, and run against this library: the members 1.2 added (where an
// element was read, the check of a number's text) answer through the symbols
// 1.2 exported, and the element interface and the facade keep the layout 1.2
// gave them.
#include "data/KQ_XMLParser-1.2.0.h"

#include "old_header_host.h"

#include <fstream>
#include <string>

static_assert(KQ_XMLPARSER_VERSION == 10200, "this host must be built against the 1.2.0 header");

namespace {

void RunHost(const std::string& strFile) {
    KQ::KQ_GXMLParser parser;

    // Where elements were read, for a text and for a file.
    Check(parser.Parser("<stock>\n  <item id=\"7\"/>\n</stock>") == 1, "Parser");
    KQ::iXmlElement* root = parser.GetRootElement();
    KQ::iXmlElement* item = root->FindChildElement("item");
    Check(item != nullptr && item->GetAttributeInt("id") == 7, "the tree read");
    Check(parser.GetElementLine(item) == 2 && parser.GetElementColumn(item) == 3, "GetElementLine and Column");
    Check(parser.GetElementOffset(item) == 10 && parser.GetElementFileName(item).empty(), "GetElementOffset");
    Check(parser.GetElementLine(root) == 0 && parser.GetElementLine(nullptr) == 0, "the root and null have none");
    std::ofstream(strFile, std::ios::binary) << "<more><part/></more>";
    Check(parser.LoadFromFile(strFile) == 1, "LoadFromFile");
    KQ::iXmlElement* part = root->FindChildElement("part");
    Check(part != nullptr && parser.GetElementFileName(part) == strFile && parser.GetElementOffset(part) == 6,
          "GetElementFileName of an element read from a file");
    root->RemoveChildElement(item);
    Check(parser.GetElementLine(item) == 0, "a removed element has no location");

    // The typed reads' rules for a host's text.
    int nValue = -1;
    Check(KQ::KQ_GXMLParser::ConvertText("42", nValue) == 1 && nValue == 42, "ConvertText of a number");
    double dValue = 1;
    Check(KQ::KQ_GXMLParser::ConvertText("4x", dValue) == 0 && dValue == 0, "ConvertText of no number");
}

}  // namespace
