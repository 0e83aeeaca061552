// Arbitrary bytes as XML text. Whatever is accepted must print, read back and
// print again to the same text, except for what the printed form can't carry:
// a value made only of whitespace (the reader drops it in front of a tag), so
// such values are cleared before the first print; and a carriage return, which
// a character reference can put into a value and the reader turns into a line
// feed, so the first print is compared with its line ends normalised.
// A refused text must leave an existing tree exactly as it was, and its
// message must be one short line, however long the names in the text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "KQ_XMLParser.h"
#include "document/XmlDocument.h"

namespace {

bool OnlyWhitespace(std::string_view str) {
    for (unsigned char c : str) {
        if (std::isspace(c) == 0) {
            return false;
        }
    }
    return !str.empty();
}

void ClearWhitespaceValues(zrXmlElement& top) {
    std::vector<zrXmlElement*> pending{&top};
    while (!pending.empty()) {
        zrXmlElement* element = pending.back();
        pending.pop_back();
        if (OnlyWhitespace(element->Text().View())) {
            element->SetElementValue(std::string());
        }
        for (zrXmlElement& child : element->Children()) {
            pending.push_back(&child);
        }
    }
}

// CR LF, LF CR and a lone CR each become LF, as the reader does.
std::string NormaliseLineEnds(const std::string& str) {
    std::string out;
    out.reserve(str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
        const char c = str[i];
        if (c == '\r' || c == '\n') {
            out += '\n';
            const char cPair = c == '\r' ? '\n' : '\r';
            if (i + 1 < str.size() && str[i + 1] == cPair) {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

void Check(bool bCondition) {
    if (!bCondition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strText(reinterpret_cast<const char*>(data), size);

    KQ::KQ_GXMLParser existing;
    KQ::iXmlElement* pKept = existing.GetCreateRootElement("kept")->AddChildElement("child", 42);
    existing.GetRootElement()->AddAttribute("id", std::string("a&b"));
    const std::string strBefore = existing.GetXml();
    if (existing.Parser(strText) != 1) {
        Check(existing.GetXml() == strBefore);
        const std::string strMessage = existing.GetErrorMessage();
        Check(strMessage.size() < 512 && strMessage.find_first_of("\n\r") == std::string::npos);
        Check(existing.GetErrorStartLine() <= existing.GetErrorLine());
        return 0;
    }
    // The earlier content stays in front of what was merged in.
    Check(existing.GetRootElement()->FindChildElement("child") == pKept);
    Check(pKept->GetElementInt() == 42);
    Check(existing.GetRootElement()->GetAttributeString("id") == "a&b");

    KQ::KQ_GXMLParser first;
    Check(first.Parser(strText) == 1);
    // A text without any element changes nothing, and an unnamed root has no
    // readable form.
    if (first.GetRootElement()->GetElementName().empty()) {
        return 0;
    }
    ClearWhitespaceValues(*static_cast<zrXmlElement*>(first.GetRootElement()));
    const std::string strFirst = first.GetXml();

    KQ::KQ_GXMLParser second;
    Check(second.Parser(strFirst) == 1);
    Check(second.GetXml() == NormaliseLineEnds(strFirst));
    return 0;
}
