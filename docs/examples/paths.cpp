#include <KQ_XMLParser.h>

#include <cassert>
#include <string>
#include <vector>

int main() {
    KQ::KQ_GXMLParser parser;
    int ok = parser.Parser(
        "<inventory>"
        "<location code=\"A-12\">"
        "<item sku=\"BOLT-M8\" category=\"fasteners\"><name>Bolt</name><quantity>1200</quantity></item>"
        "<item sku=\"NUT-M8\" category=\"fasteners\"><name>Nut</name><quantity>0</quantity></item>"
        "</location>"
        "<location code=\"B-07\">"
        "<item sku=\"CABLE\" category=\"electrical\">reel<name>Cable</name><quantity>8</quantity></item>"
        "</location>"
        "</inventory>");
    assert(ok == 1);

    // The first match in document order, or null.
    KQ::iXmlElement* cable = parser.FindElementByPath("//item[@category='electrical']");
    assert(cable != nullptr && cable->GetAttributeString("sku") == "CABLE");
    assert(parser.FindElementByPath("//item[@sku='NONE']") == nullptr);

    // All matches, in document order: the host's vector is replaced.
    std::vector<KQ::iXmlElement*> found;
    assert(parser.FindElementsByPath("/inventory/location/item[quantity='0']/name", found) == 1);
    assert(found[0]->GetElementString() == "Nut");
    assert(parser.FindElementsByPath("//item[1]", found) == 2);  // the first item of each location
    assert(parser.FindElementsByPath("//item[@sku!='NUT-M8'][last()]/..", found) == 2);

    // Relative paths start at an element; '..' climbs.
    KQ::iXmlElement* b07 = parser.FindElementByPath("location[2]");
    assert(parser.FindElementByPath("item/name", b07)->GetElementString() == "Cable");
    assert(parser.FindElementByPath("../location[1]", b07)->GetAttributeString("code") == "A-12");

    // A value is the element's own, as GetElementString gives it: the item's
    // "reel", not XPath's "reelCable8".
    assert(parser.FindElementByPath("//item[.='reel']") == cable);

    // A malformed path finds nothing; CheckPath says where and why.
    std::string message;
    assert(KQ::KQ_GXMLParser::CheckPath("//item[@sku=BOLT-M8]", message) == 0);
    assert(message == "column 13: expected a literal in quotes");
    assert(parser.FindElementByPath("//item[@sku=BOLT-M8]") == nullptr);
    return 0;
}
