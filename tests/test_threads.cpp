// Separate facades share nothing, so threads that each own one may run the
// whole interface at the same time. Built with KQ_XMLPARSER_TSAN this test is
// the ThreadSanitizer check; in a normal build it still checks that every
// thread produces exactly what a lone thread produces.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KQ_XMLParser.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 200;

const char* const kInput =
    "<config version=\"7\">"
    "<item id=\"1\" weight=\"2.5\">alpha</item>"
    "<item id=\"-2\" weight=\"1e-05\"><name>beta &amp; gamma</name></item>"
    "<group><item id=\"4294967295\">18446744073709551615</item></group>"
    "</config>";

// One full session on a private facade; the result is a digest of everything
// read and printed, so any cross-thread interference changes it.
std::string RunSession(int nRound) {
    KQ::KQ_GXMLParser parser;
    std::string strDigest;
    if (parser.Parser(kInput) != 1) {
        return "parse failed";
    }
    KQ::iXmlElement* pRoot = parser.GetRootElement();

    for (KQ::iXmlElement* pItem = pRoot->FindChildElement("item"); pItem != nullptr;
         pItem = pRoot->FindChildElement("item")) {
        strDigest += std::to_string(pItem->GetAttributeInt("id")) + ";";
        strDigest += std::to_string(pItem->GetAttributeDouble("weight")) + ";";
        pItem->SetElementValue(nRound * 1000 + pItem->GetAttributeInt("id"));
    }
    for (KQ::iXmlElement* pItem = pRoot->FindOffspringElement("item"); pItem != nullptr;
         pItem = pRoot->FindOffspringElement("item")) {
        strDigest += std::to_string(pItem->GetAttributeDWORD("id")) + ";";
        strDigest += std::to_string(pItem->GetElementULONGLONG()) + ";";
    }

    KQ::iXmlElement* pAdded = pRoot->AddChildElement("added", 0.1f);
    pRoot->InsertChildElementBefore("first", -2147483647 - 1, pRoot->FindChildElement("group"));
    pRoot->InsertChildElementAfter("last", 1234567.0, pAdded);
    pAdded->AddAttribute("u", 4294967295u);
    pAdded->AddAttribute("big", 18446744073709551615ull);
    pAdded->AddAttribute("d", -1.0 / 3.0);
    strDigest += pAdded->GetAttributeString("d") + ";";
    strDigest += std::to_string(pRoot->GetChildElementFloat("added")) + ";";
    strDigest += std::to_string(pRoot->GetChildElementInt("first")) + ";";
    pRoot->RemoveChildElement("group");
    pAdded->RemoveAttribute("u");

    strDigest += parser.GetXml();
    KQ::KQ_GXMLParser reread;
    strDigest += std::to_string(reread.Parser(parser.GetXml()));
    strDigest += reread.GetXml();
    return strDigest;
}

TEST(Threads, SeparateFacadesRunConcurrentlyWithoutInterference) {
    std::vector<std::string> expected;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        expected.push_back(RunSession(nRound));
    }
    ASSERT_NE(expected[0], "parse failed");

    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &expected, &mismatches] {
            for (int nRound = 0; nRound < kRounds; ++nRound) {
                if (RunSession(nRound) != expected[nRound]) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

}  // namespace
