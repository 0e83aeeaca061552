#include <KQ_XMLParser.h>

#include <cassert>

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetRootElement();
    KQ::iXmlElement* a1 = root->AddChildElement("a");  // position index 1
    KQ::iXmlElement* b = root->AddChildElement("b");   // 2
    KQ::iXmlElement* a3 = root->AddChildElement("a");  // 3

    // A walk: the next match on every call, then null until something restarts it.
    assert(root->FindChildElement("a") == a1);
    assert(root->FindChildElement("a") == a3);
    assert(root->FindChildElement("a") == nullptr);
    root->ResetChildElementPos();
    assert(root->FindChildElement("a") == a1);
    assert(root->FindChildElement("b") == b);   // another name starts over...
    assert(root->FindChildElement("a") == a1);  // ...and so does switching back

    // An inserted child gets the child count (4) as its position index, so a
    // walk that meets it first jumps past the older children.
    KQ::iXmlElement* front = root->InsertChildElementBefore("a", a1);
    root->ResetChildElementPos();
    assert(root->FindChildElement("a") == front);
    assert(root->FindChildElement("a") == nullptr);  // a1 and a3 are passed over
    assert(root->RemoveChildElement(front) == 1);

    // A removal renumbers nobody: the next append repeats a sibling's index.
    assert(root->RemoveChildElement(b) == 1);
    root->AddChildElement("a", "late");  // position index 3, like a3
    root->ResetChildElementPos();
    assert(root->FindChildElement("a") == a1);
    assert(root->FindChildElement("a") == a3);
    assert(root->FindChildElement("a") == nullptr);  // the late child is passed over

    // Offspring walks order hits by depth, then position index: elements at the
    // same depth and position share a global index, and a walk returns one.
    KQ::KQ_GXMLParser doc;
    doc.Parser("<r><item><name>x</name></item><item><name>y</name></item></r>");
    KQ::iXmlElement* r = doc.GetRootElement();
    KQ::iXmlElement* name = r->FindOffspringElement("name");
    assert(name->GetElementString() == "x");
    assert(r->FindOffspringElement("name") == nullptr);  // y is never returned

    // To visit every match, walk the levels above it with FindChildElement.
    int seen = 0;
    while (KQ::iXmlElement* item = r->FindChildElement("item")) {
        seen += item->FindChildElement("name") != nullptr;
    }
    assert(seen == 2);
    return 0;
}
