// Location paths on arbitrary trees: any path, well formed or not, on the tree
// of an arbitrary text. The search must not crash or recurse, must agree with
// the check, give its first match as the first of all matches, give each
// match once, and leave the tree and its cursors as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

namespace {

void Check(bool bCondition) {
    if (!bCondition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    FuzzedDataProvider data(pData, nSize);
    const std::string strXml = data.ConsumeRandomLengthString(4096);
    const bool bFromFirstChild = data.ConsumeBool();
    const std::string strPath = data.ConsumeRemainingBytesAsString();

    KQ::KQ_GXMLParser parser;
    parser.Parser(strXml);
    KQ::iXmlElement* root = parser.GetRootElement();
    const std::string strBefore = parser.GetXml();
    KQ::iXmlElement* pFrom = root;
    if (bFromFirstChild) {
        std::vector<KQ::iXmlElement*> children;
        parser.FindElementsByPath("*", children);
        if (!children.empty()) {
            pFrom = children.front();
        }
    }

    std::string strMessage;
    const int nValid = KQ::KQ_GXMLParser::CheckPath(strPath, strMessage);
    Check(nValid == (strMessage.empty() ? 1 : 0));
    std::vector<KQ::iXmlElement*> found;
    const int nFound = parser.FindElementsByPath(strPath, found, pFrom);
    Check(nFound == static_cast<int>(found.size()));
    Check(nValid == 1 || found.empty());
    Check(parser.FindElementByPath(strPath, pFrom) == (found.empty() ? nullptr : found.front()));
    Check(std::set<KQ::iXmlElement*>(found.begin(), found.end()).size() == found.size());
    for (KQ::iXmlElement* p : found) {
        Check(parser.FindElementByPath(".", p) == p);
    }
    Check(parser.GetXml() == strBefore);
    return 0;
}
