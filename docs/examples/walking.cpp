#include <KQ_XMLParser.h>

#include <cassert>
#include <string>

// Writes every element below and including pElement, one per line, indented
// by depth, with its attributes as the printer writes them: no name needed.
std::string Dump(KQ::KQ_GXMLParser& parser, KQ::iXmlElement* pElement) {
    std::string strOut;
    int nDepth = 0;
    KQ::iXmlElement* p = pElement;
    while (p != nullptr) {
        strOut += std::string(2 * nDepth, ' ') + p->GetElementName();
        for (int i = 0; i < parser.GetAttributeCount(p); ++i) {
            strOut += " " + parser.GetAttributeName(p, i) + "=" + parser.GetAttributeValue(p, i);
        }
        strOut += "\n";
        if (KQ::iXmlElement* child = parser.GetFirstChildElement(p)) {  // down
            p = child;
            ++nDepth;
            continue;
        }
        while (p != pElement && parser.GetNextSiblingElement(p) == nullptr) {  // up
            p = parser.GetParentElement(p);
            --nDepth;
        }
        p = p != pElement ? parser.GetNextSiblingElement(p) : nullptr;  // along
    }
    return strOut;
}

int main() {
    KQ::KQ_GXMLParser parser;
    parser.Parser("<stock site='north'><item sku='A1' qty='3'/><note><by>Ann</by></note></stock>");
    KQ::iXmlElement* root = parser.GetRootElement();
    assert(Dump(parser, root) == "stock site=north\n  item sku=A1 qty=3\n  note\n    by\n");

    // A tag read from text never repeats a name; records added by hand may,
    // and are listed as they print: the name once, with the last value.
    KQ::iXmlElement* item = root->AddChildElement("item");
    item->AddAttribute("sku", "B2");
    item->AddAttribute("sku", "B3");
    assert(parser.GetAttributeCount(item) == 1 && parser.GetAttributeValue(item, 0) == "B3");
    assert(item->GetAttributeString("sku") == "B2");  // a read by name takes the first record

    // Removing while walking: take the next sibling first, then remove.
    for (KQ::iXmlElement* p = parser.GetFirstChildElement(root); p != nullptr;) {
        KQ::iXmlElement* next = parser.GetNextSiblingElement(p);
        if (p->GetElementName() == "item") {
            root->RemoveChildElement(p);  // p is dead from here on
        }
        p = next;
    }
    assert(parser.GetChildElementCount(root) == 1);

    // A walk from a removed element, null or another facade's element finds
    // nothing: the pointer is checked, never used.
    KQ::iXmlElement* note = parser.GetFirstChildElement(root);
    root->RemoveChildElement(note);
    assert(parser.GetNextSiblingElement(note) == nullptr && parser.GetParentElement(note) == nullptr);
    assert(parser.GetFirstChildElement(nullptr) == nullptr);
    return 0;
}
