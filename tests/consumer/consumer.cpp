// Host program built against an installed copy of the library: a round trip
// through every kind of operation, checked against the exact expected output.
#include <KQ_XMLParser.h>

#include <cstdio>
#include <string>

int main() {
    KQ::KQ_GXMLParser parser;
    if (!parser.Parser("<stock><item id=\"7\"><qty>3</qty></item></stock>")) {
        std::fputs("Parser refused the document\n", stderr);
        return 1;
    }
    KQ::iXmlElement* item = parser.GetRootElement()->FindChildElement("item");
    if (item == nullptr || item->GetAttributeInt("id") != 7 || item->GetChildElementInt("qty") != 3) {
        std::fputs("tree does not hold what was read\n", stderr);
        return 1;
    }
    item->AddChildElement("price", 2.5);
    item->RemoveChildElement("qty");

    const std::string expected =
        "<stock>\n"
        "    <item id=\"7\">\n"
        "        <price>2.5</price>\n"
        "    </item>\n"
        "</stock>\n";
    const std::string xml = parser.GetXml();
    if (xml != expected) {
        std::fprintf(stderr, "unexpected output:\n%s", xml.c_str());
        return 1;
    }
    std::puts("consumer ok");
    return 0;
}
