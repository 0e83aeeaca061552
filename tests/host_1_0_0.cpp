// A host built against the 1.0.0 public header, as a host compiled before
// 1.1 was, and run against this library: every call it makes goes through
// what 1.0 exported (facade symbols) and laid out (the element interface's
// virtual table, the facade's size).
#include "data/KQ_XMLParser-1.0.0.h"

#include "old_header_host.h"

#include <string>

// Drives one facade through parsing, searching, typed reads, editing, printing and saving, and
// counts the results that differ from literal expectations. The steps share a single tree, so
// their order matters: the root is renamed, the items are then edited in place, and the text
// printed afterwards must show those edits. The same text judges the saved file once a second
// facade has loaded it.
static_assert(KQ_XMLPARSER_VERSION == 10000, "this host must be built against the 1.0.0 header");

namespace {

void RunHost(const std::string& strFile) {
    KQ::KQ_GXMLParser parser;
    Check(parser.Parser("<stock site=\"north\"><item id=\"7\"><qty>3</qty><price>2.5</price></item>"
                        "<item id=\"8\"><qty>12</qty></item><note>a &amp; b</note></stock>") == 1,
          "Parser");
    KQ::iXmlElement* root = parser.GetRootElement();
    Check(root == parser.GetCreateRootElement("inventory"), "GetCreateRootElement returns the root");
    Check(root->GetAttributeString("site") == "north", "GetAttributeString");

    // The search cursors, typed reads of every kind, and the element's own
    // value.
    unsigned int nTotal = 0;
    while (KQ::iXmlElement* item = root->FindChildElement("item")) {
        nTotal += item->GetChildElementDWORD("qty");
    }
    Check(nTotal == 15, "FindChildElement walk with GetChildElementDWORD");
    KQ::iXmlElement* price = root->FindOffspringElement("price");
    Check(price != nullptr && price->GetElementFloat() == 2.5f, "FindOffspringElement");
    Check(root->FindOffspringElement("price") == nullptr, "FindOffspringElement walk ends");
    root->ResetChildElementPos();
    KQ::iXmlElement* first = root->FindChildElement("item");
    Check(first != nullptr && first->GetAttributeInt("id") == 7, "ResetChildElementPos and GetAttributeInt");
    Check(first->GetChildElementDouble("price") == 2.5, "GetChildElementDouble");
    Check(root->GetChildElementString("note") == "a & b", "GetChildElementString");
    const SYSTEMTIME time = first->GetElementTIME();
    Check(time.wYear == 0 && time.wMilliseconds == 0, "GetElementTIME");

    // Building, inserting and removing, then printing.
    KQ::iXmlElement* added = root->InsertChildElementBefore("item", first);
    added->AddAttribute("id", 6u);
    added->AddChildElement("qty", 1ull);
    added->SetElementName("item");
    first->SetElementValue(std::string());
    Check(root->RemoveChildElement("note") == 1, "RemoveChildElement by name");
    Check(first->RemoveAttribute("id") == 1, "RemoveAttribute");
    const std::string expected =
        "<inventory site=\"north\">\n"
        "    <item id=\"6\">\n"
        "        <qty>1</qty>\n"
        "    </item>\n"
        "    <item>\n"
        "        <qty>3</qty>\n"
        "        <price>2.5</price>\n"
        "    </item>\n"
        "    <item id=\"8\">\n"
        "        <qty>12</qty>\n"
        "    </item>\n"
        "</inventory>\n";
    std::string strXml = "stale";
    Check(parser.GetXml(strXml) == 1 && strXml == expected, "GetXml into a string");
    Check(parser.GetXml() == expected, "GetXml by value");
    std::string strItem;
    Check(added->GetElementDoc(strItem) == 1 && strItem == "<item id=\"6\">\n    <qty>1</qty>\n</item>\n",
          "GetElementDoc");

    // Saving and reading back.
    Check(parser.SaveToFile(strFile) == 1, "SaveToFile");
    KQ::KQ_GXMLParser reread;
    Check(reread.LoadFromFile(strFile) == 1 && reread.GetXml() == expected, "LoadFromFile of the saved file");
    Check(reread.LoadFromFile(strFile + ".missing") == 0, "LoadFromFile of a missing file");
}

}  // namespace
