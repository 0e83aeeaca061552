#include <KQ_XMLParser.h>

#include <cassert>

int main() {
    KQ::KQ_GXMLParser parser;
    int ok = parser.Parser(
        "<?xml version=\"1.0\"?>\n"
        "<!-- comments, declarations and processing instructions are dropped -->\n"
        "<order no=\"12\" note=\"a &amp; b\">\n"
        "  <line sku=\"A-1\">  two words\r\n</line>\n"
        "  <mixed>first<child/>second</mixed>\n"
        "  <late><!-- c -->text after a comment</late>\n"
        "  <raw><![CDATA[<kept> &amp; as written]]></raw>\n"
        "</order>\n"
        "<second/>\n");  // only the first top-level element is read
    assert(ok == 1);

    KQ::iXmlElement* order = parser.GetRootElement();
    assert(order->GetElementName() == "order");
    assert(order->GetElementString() == "");               // whitespace-only text is no value
    assert(order->GetAttributeString("note") == "a & b");  // entities decoded

    // Text keeps its spaces; CR LF arrives as LF.
    assert(order->GetChildElementString("line") == "  two words\n");
    // Only a text in first place is the value: "second" is dropped...
    assert(order->GetChildElementString("mixed") == "first");
    // ...and a comment in first place means no value at all.
    assert(order->GetChildElementString("late") == "");
    assert(order->GetChildElementString("raw") == "<kept> &amp; as written");

    // Reading again merges: the name is replaced, attributes and children are
    // appended after the ones already there, and the first "no" still wins.
    assert(parser.Parser("<invoice no=\"13\"><line/></invoice>") == 1);
    assert(order->GetElementName() == "invoice");
    assert(order->GetAttributeInt("no") == 12);
    assert(order->RemoveAttribute("no") == 1);
    assert(order->GetAttributeInt("no") == 13);

    // Where each element was read: line and column of its '<', and its
    // offset. The children merged by the second read count from its own text.
    order->ResetChildElementPos();
    KQ::iXmlElement* line = order->FindChildElement("line");
    assert(parser.GetElementLine(line) == 4 && parser.GetElementColumn(line) == 3);
    assert(parser.GetElementOffset(line) == 129);
    KQ::iXmlElement* second = order->FindChildElement("line");
    assert(parser.GetElementLine(second) == 1 && parser.GetElementOffset(second) == 17);
    assert(parser.GetElementLine(order) == 0);  // the root has no position

    // A refused text leaves the tree exactly as it was.
    assert(parser.Parser("<a><b></a>") == 0);
    assert(parser.Parser("") == 0);
    assert(order->GetElementName() == "invoice");
    return 0;
}
