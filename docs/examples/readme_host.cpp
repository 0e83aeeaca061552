#include <KQ_XMLParser.h>

#include <cassert>
#include <iostream>
#include <string>

int main() {
    KQ::KQ_GXMLParser parser;  // one facade per document; it owns every element
    int ok = parser.Parser(
        "<stock>\n"
        "  <item id=\"7\"><name>bolt</name><qty>40</qty></item>\n"
        "  <item id=\"9\"><name>nut</name><qty>15</qty></item>\n"
        "</stock>\n");
    assert(ok == 1);

    KQ::iXmlElement* root = parser.GetRootElement();
    // Each call with the same name returns the next matching child, then null.
    while (KQ::iXmlElement* item = root->FindChildElement("item")) {
        int id = item->GetAttributeInt("id");  // typed read of an attribute
        std::string name = item->GetChildElementString("name");
        // A typed read gives 0 for a text that is no number; checking the
        // text by the same rules tells the two apart.
        int qty = 0;
        if (!KQ::KQ_GXMLParser::ConvertText(item->GetChildElementString("qty"), qty)) {
            std::cerr << "line " << parser.GetElementLine(item) << ": qty is not a number\n";
            return 1;
        }
        std::cout << "line " << parser.GetElementLine(item) << ": " << id << ' ' << name << ' ' << qty << '\n';
        if (qty < 20) {
            item->AddChildElement("reorder", 100u);  // stored as the text "100"
        }
    }
    root->AddAttribute("checked", 1);

    std::string xml = parser.GetXml();
    assert(xml ==
           "<stock checked=\"1\">\n"
           "    <item id=\"7\">\n"
           "        <name>bolt</name>\n"
           "        <qty>40</qty>\n"
           "    </item>\n"
           "    <item id=\"9\">\n"
           "        <name>nut</name>\n"
           "        <qty>15</qty>\n"
           "        <reorder>100</reorder>\n"
           "    </item>\n"
           "</stock>\n");
    std::cout << xml;
    return 0;
}
