/*
 * Parses a small order and prints one line per child of the root, stepping from sibling to sibling
 * through the facade, so no search cursor is involved.
 */
#include <KQ_XMLParser.h>

#include <cassert>
#include <iostream>
#include <string>

int main() {
    KQ::KQ_GXMLParser parser;
    int ok = parser.Parser("<order no=\"12\"><line sku=\"A1\" qty=\"2\"/><note>by phone</note></order>");
    assert(ok == 1);

    // No name needed: every child of the root, and every attribute of each.
    KQ::iXmlElement* root = parser.GetRootElement();
    for (KQ::iXmlElement* e = parser.GetFirstChildElement(root); e != nullptr; e = parser.GetNextSiblingElement(e)) {
        std::cout << e->GetElementName();
        for (int i = 0; i < parser.GetAttributeCount(e); ++i) {
            std::cout << ' ' << parser.GetAttributeName(e, i) << '=' << parser.GetAttributeValue(e, i);
        }
        // Text is no child: the second line reads "note (0 children) by phone", while the first
        // ends in a space because its element has no value.
        std::cout << " (" << parser.GetChildElementCount(e) << " children) " << e->GetElementString() << '\n';
        assert(parser.GetParentElement(e) == root);
    }
    return 0;
}
