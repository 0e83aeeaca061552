#include <KQ_XMLParser.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <string>

// A host's own advice for a fault; a later release may add codes, so the
// switch has a default branch.
const char* Advice(KQ::XmlError code) {
    switch (code) {
        case KQ::XmlError::FileNotOpened: return "check the path and its permissions";
        case KQ::XmlError::FileNotRegular: return "name a file, not a folder or a device";
        case KQ::XmlError::SaveNotWritten: return "free some space and save again";
        default: return "see the message";
    }
}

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

    // A read or a save that fails gives 0 and says why.
    assert(parser.LoadFromFile("/nonexistent/settings.xml") == 0);
    assert(parser.GetErrorCode() == KQ::XmlError::FileNotOpened);
    assert(parser.GetErrorSystemCode() == ENOENT);
    // "cannot open '/nonexistent/settings.xml': No such file or directory"
    std::fprintf(stderr, "%s (%s)\n", parser.GetErrorMessage().c_str(), Advice(parser.GetErrorCode()));

    assert(parser.SaveToFile("/nonexistent/folder/settings.xml") == 0);
    assert(parser.GetErrorCode() == KQ::XmlError::SaveNotOpened);
    assert(parser.GetErrorSystemCode() == ENOENT);

    // Malformed text: GetErrorLine, GetErrorColumn and the message say where.
    assert(parser.Parser("<settings>\n  <timeout>\n</settings>") == 0);
    assert(parser.GetErrorCode() != KQ::XmlError::None && parser.GetErrorSystemCode() == 0);
    std::fprintf(stderr, "line %d: %s\n", parser.GetErrorLine(), parser.GetErrorMessage().c_str());

    // The next call that succeeds clears it all.
    assert(parser.Parser("<settings/>") == 1);
    assert(parser.GetErrorCode() == KQ::XmlError::None);
    assert(parser.GetErrorMessage().empty() && parser.GetErrorLine() == 0);

    // Lookups and removals that find nothing are 0 too, with no fault.
    assert(root->RemoveChildElement("missing") == 0);
    assert(root->RemoveAttribute("missing") == 0);

    // Setters and creations always succeed.
    assert(root->SetElementName("") == 1);
    assert(root->AddChildElement("") != nullptr);
    return 0;
}
