#include <KQ_XMLParser.h>

#include <cassert>
#include <string>

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* config = parser.GetCreateRootElement("config");
    config->AddAttribute("version", 2);
    KQ::iXmlElement* item = config->AddChildElement("item", "a&b \"q\"");
    item->AddAttribute("id", "1 \"one\" <'x'>");
    config->AddChildElement("empty");

    // No declaration, four spaces per level, empty elements as <name/>, a final
    // line feed; quotes are escaped only inside attribute values.
    assert(parser.GetXml() ==
           "<config version=\"2\">\n"
           "    <item id=\"1 &quot;one&quot; &lt;&apos;x&apos;&gt;\">a&amp;b \"q\"</item>\n"
           "    <empty/>\n"
           "</config>\n");

    // Any element prints as a document of its own, from level 0.
    std::string text = "replaced, not appended";
    item->GetElementDoc(text);
    assert(text == "<item id=\"1 &quot;one&quot; &lt;&apos;x&apos;&gt;\">a&amp;b \"q\"</item>\n");

    // An element with a value and children: the children follow the text on the
    // same line, until a valued child inside it ends; then lines resume.
    KQ::KQ_GXMLParser mixed;
    KQ::iXmlElement* r = mixed.GetCreateRootElement("r");
    KQ::iXmlElement* a = r->AddChildElement("a", "x");
    a->AddChildElement("b", "y");
    a->AddChildElement("c");
    r->AddChildElement("d");
    assert(mixed.GetXml() ==
           "<r>\n"
           "    <a>x<b>y</b>\n"
           "        <c/>\n"
           "    </a>\n"
           "    <d/>\n"
           "</r>\n");

    // Attribute records of one name print once, in the first place, with the
    // last value.
    KQ::KQ_GXMLParser dup;
    KQ::iXmlElement* e = dup.GetCreateRootElement("e");
    e->AddAttribute("k", 1);
    e->AddAttribute("m", 2);
    e->AddAttribute("k", 3);
    assert(dup.GetXml() == "<e k=\"3\" m=\"2\"/>\n");
    return 0;
}
