#include <KQ_XMLParser.h>

#include <cassert>

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("settings");
    root->AddAttribute("retries", "three");
    root->AddChildElement("timeout", 0);

    // A missing attribute or child, a text that does not convert and a stored
    // zero all read the same: the caller cannot tell them apart.
    assert(root->GetAttributeInt("missing") == 0);
    assert(root->GetAttributeInt("retries") == 0);
    assert(root->GetChildElementInt("timeout") == 0);
    assert(root->GetChildElementString("missing") == "");
    assert(root->FindChildElement("missing") == nullptr);

    // Where "absent" must be told apart, look for it first.
    root->ResetChildElementPos();
    bool hasTimeout = root->FindChildElement("timeout") != nullptr;
    assert(hasTimeout);

    // Failures of whole operations are 0, with no error text.
    assert(parser.Parser("<unclosed>") == 0);
    assert(parser.LoadFromFile("/nonexistent/settings.xml") == 0);
    assert(parser.SaveToFile("/nonexistent/folder/settings.xml") == 0);
    assert(root->RemoveChildElement("missing") == 0);
    assert(root->RemoveAttribute("missing") == 0);

    // Setters and creations always succeed.
    assert(root->SetElementName("") == 1);
    assert(root->AddChildElement("") != nullptr);
    return 0;
}
