#include <KQ_XMLParser.h>

#include <cassert>

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("shelf");
    assert(root == parser.GetRootElement());  // one root for the life of the facade

    // A created element is returned at once and can be built on.
    KQ::iXmlElement* box = root->AddChildElement("box");
    KQ::iXmlElement* lid = box->AddChildElement("lid", "red");
    KQ::iXmlElement* tag = root->AddChildElement("tag");
    assert(lid->GetElementString() == "red");

    // Removing box destroys box and lid: both pointers are dead from here on.
    assert(root->RemoveChildElement(box) == 1);
    box = nullptr;
    lid = nullptr;

    // Pointers to elements outside the removed subtree stay valid.
    assert(tag->GetElementName() == "tag");

    // Removal only takes direct children; anything else is refused with 0.
    KQ::iXmlElement* label = tag->AddChildElement("label");
    assert(root->RemoveChildElement(label) == 0);  // a grandchild
    assert(root->RemoveChildElement(root) == 0);   // the element itself
    assert(root->RemoveChildElement(static_cast<KQ::iXmlElement*>(nullptr)) == 0);
    return 0;
}  // the facade's destructor frees the whole tree; the host never deletes an element
