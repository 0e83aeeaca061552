// Hostile input: very large, very wide and very deep documents, broken bytes,
// odd references, huge numbers and paths that name no readable file. Each
// case gives its documented result, and a tree that was already there loses
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "KQ_XMLParser.h"
#include "doctype_chains.h"
#include "file_support.h"
#include "test_support.h"

namespace {

void WriteFile(const std::string& strPath, const std::string& strContent) {
    std::ofstream(strPath, std::ios::binary) << strContent;
}

// A facade with a small tree of its own; a refused text must leave it intact.
struct ExistingTree {
    ExistingTree() {
        KQ::iXmlElement* pRoot = parser.GetCreateRootElement("kept");
        pRoot->AddAttribute("id", 7);
        pRoot->AddChildElement("child", std::string("value"));
        strBefore = parser.GetXml();
    }
    bool Unchanged() { return parser.GetXml() == strBefore; }

    KQ::KQ_GXMLParser parser;
    std::string strBefore;
};

// The printer's own layout of a root with one valued child per line, so that
// reading and printing it again must give back the very same bytes.
std::string ItemsDocument(std::size_t nItems, const std::string& strPayload) {
    std::string strXml = "<doc>\n";
    strXml.reserve(nItems * (strPayload.size() + 32));
    for (std::size_t i = 0; i < nItems; ++i) {
        strXml += "    <item id=\"";
        strXml += std::to_string(i);
        strXml += "\">";
        strXml += strPayload;
        strXml += "</item>\n";
    }
    strXml += "</doc>\n";
    return strXml;
}

TEST(HeavyHostileSize, HundredMegabyteDocumentReadsPrintsAndSavesWhole) {
    const std::string strXml = ItemsDocument(900000, std::string(90, 'p') + "&amp;");
    ASSERT_GT(strXml.size(), 100u * 1000 * 1000);

    ExistingTree existing;
    ASSERT_EQ(existing.parser.Parser(strXml), 1);
    KQ::iXmlElement* pRoot = existing.parser.GetRootElement();
    EXPECT_EQ(pRoot->GetElementName(), "doc");
    EXPECT_EQ(pRoot->GetAttributeInt("id"), 7);
    EXPECT_EQ(pRoot->GetChildElementString("child"), "value");
    EXPECT_EQ(pRoot->FindChildElement("child")->GetElementString(), "value");

    KQ::KQ_GXMLParser fresh;
    ASSERT_EQ(fresh.Parser(strXml), 1);
    EXPECT_TRUE(fresh.GetXml() == strXml);

    const TempFile file("large.xml");
    ASSERT_EQ(fresh.SaveToFile(file.Path()), 1);
    KQ::KQ_GXMLParser loaded;
    ASSERT_EQ(loaded.LoadFromFile(file.Path()), 1);
    EXPECT_TRUE(loaded.GetXml() == strXml);
}

TEST(HeavyHostileSize, MillionSiblings) {
    constexpr std::size_t kSiblings = 1000000;
    std::string strXml = "<r>";
    for (std::size_t i = 1; i < kSiblings; ++i) {
        strXml += "<a/>";
    }
    strXml += "<last>v</last></r>";

    KQ::KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(strXml), 1);
    KQ::iXmlElement* pRoot = parser.GetRootElement();
    EXPECT_EQ(pRoot->GetChildElementString("last"), "v");
    KQ::iXmlElement* pLast = pRoot->FindChildElement("last");
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pRoot->FindOffspringElement("last"), pLast);
    std::string strPrinted = "<r>\n";
    for (std::size_t i = 1; i < kSiblings; ++i) {
        strPrinted += "    <a/>\n";
    }
    strPrinted += "    <last>v</last>\n</r>\n";
    EXPECT_TRUE(parser.GetXml() == strPrinted);

    EXPECT_EQ(pRoot->RemoveChildElement("a"), 1);
    EXPECT_EQ(parser.GetXml(), "<r>\n    <last>v</last>\n</r>\n");
    EXPECT_EQ(pLast->GetElementString(), "v");
}

// A million attributes built through AddAttribute print and save in linear
// time.
TEST(HeavyHostileSize, MillionAttributesOnOneElementPrintAndSave) {
    constexpr int kAttributes = 1000000;
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r");
    std::string strExpected = "<r";
    for (int i = 0; i < kAttributes; ++i) {
        const std::string strName = "a" + std::to_string(i);
        pRoot->AddAttribute(strName, i);
        strExpected += " " + strName + "=\"" + std::to_string(i) + "\"";
    }
    strExpected += "/>\n";
    EXPECT_TRUE(parser.GetXml() == strExpected);
    EXPECT_EQ(pRoot->GetAttributeInt("a999999"), 999999);

    const TempFile file("attributes.xml");
    ASSERT_EQ(parser.SaveToFile(file.Path()), 1);
    std::ifstream saved(file.Path(), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(saved), {}) == strExpected);

    // The same name a million times prints once, with the last value.
    KQ::KQ_GXMLParser same;
    for (int i = 0; i < kAttributes; ++i) {
        same.GetCreateRootElement("s")->AddAttribute("n", i);
    }
    EXPECT_EQ(same.GetXml(), "<s n=\"999999\"/>\n");
    EXPECT_EQ(same.GetRootElement()->GetAttributeInt("n"), 0);
}

std::string AttributesElement(int nAttributes) {
    std::string strXml = "<r";
    for (int i = 0; i < nAttributes; ++i) {
        strXml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    return strXml + "/>";
}

TEST(HostileSize, ManyAttributesReadInOrder) {
    constexpr int kAttributes = 500;
    const std::string strXml = AttributesElement(kAttributes) + "\n";
    KQ::KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(strXml), 1);
    EXPECT_EQ(parser.GetXml(), strXml);
    for (int i = 0; i < kAttributes; i += 97) {
        EXPECT_EQ(parser.GetRootElement()->GetAttributeInt("a" + std::to_string(i)), i);
    }

    ExistingTree existing;
    EXPECT_EQ(existing.parser.Parser("<r a0=\"0\" a1=\"1\" a0=\"again\"/>"), 0);
    EXPECT_TRUE(existing.Unchanged());
}

// Texts that cost tinyxml2 time quadratic in their length read whole, with
// tinyxml2's result (the benchmark's hostile rows show the cost is linear):
// 40,000 unterminated "&#" stay as written, alone or inside a larger
// document; 4,000 attributes on one element read in a start tag or an end
// tag, and a name used twice in such a tag is refused, near or far.
TEST(HostileCost, TextsQuadraticForTinyxml2ReadWhole) {
    const std::string strWide = AttributesElement(4000);
    const std::string strWideEnd = "<r></r" + strWide.substr(2, strWide.size() - 4) + ">";

    std::string strReferences = "<r>";
    for (int i = 0; i < 40000; ++i) {
        strReferences += "&#1";
    }
    strReferences += "</r>";
    const std::string strBody = strReferences.substr(3, strReferences.size() - 7);
    {
        KQ::KQ_GXMLParser alone;
        ASSERT_EQ(alone.Parser(strReferences), 1);
        EXPECT_EQ(alone.GetRootElement()->GetElementString(), strBody);
    }
    const std::string strPadding = ItemsDocument(4000, std::string(60, 'p'));
    const std::string strPadded = "<doc>" + strReferences + strPadding.substr(5);
    KQ::KQ_GXMLParser padded;
    ASSERT_EQ(padded.Parser(strPadded), 1);
    KQ::iXmlElement* pFirst = padded.GetRootElement()->FindChildElement("r");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetElementString(), strBody);

    KQ::KQ_GXMLParser wide;
    ASSERT_EQ(wide.Parser(strWide), 1);
    EXPECT_EQ(wide.GetXml(), strWide + "\n");
    KQ::KQ_GXMLParser wideEnd;
    ASSERT_EQ(wideEnd.Parser(strWideEnd), 1);
    EXPECT_EQ(wideEnd.GetXml(), "<r/>\n");
    const std::string strAgain = " a0=\"again\"";
    for (const std::string& strXml :
         {strWide.substr(0, 9) + strAgain + strWide.substr(9), strWide.substr(0, strWide.size() - 2) + strAgain + "/>",
          strWideEnd.substr(0, strWideEnd.size() - 1) + strAgain + ">"}) {
        ExistingTree existing;
        EXPECT_EQ(existing.parser.Parser(strXml), 0);
        EXPECT_TRUE(existing.Unchanged());
    }

    // The same references where the import never reads them: in a second
    // text node, in a comment, in CDATA.
    for (const std::string& strXml :
         {"<r><c/>" + strBody + "</r>", "<r><!--" + strBody + "--></r>", "<r><![CDATA[" + strBody + "]]></r>"}) {
        KQ::KQ_GXMLParser parser;
        EXPECT_EQ(parser.Parser(strXml), 1);
    }
}

// Every family of doctype_chains.h reads the element after the declarations,
// each of which ends at its first '>' as in tinyxml2.
void ExpectDeclarationsReadAsTinyxml2(std::size_t nBytes) {
    for (const DocTypeChain& chain : DocTypeChains(nBytes)) {
        SCOPED_TRACE(chain.strRepeated);
        KQ::KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser(DocTypeChainText(chain, nBytes)), 1);
        EXPECT_EQ(parser.GetXml(), "<r/>\n");
    }
}

TEST(HostileCost, DocumentTypeDeclarationsReadIntoOneAnother) { ExpectDeclarationsReadAsTinyxml2(1 << 20); }

TEST(HeavyHostileCost, DocumentTypeDeclarationsReadIntoOneAnother) { ExpectDeclarationsReadAsTinyxml2(10 << 20); }

// Bytes are taken as they are: broken UTF-8 passes through names, texts and
// attribute values unchanged, and prints back byte for byte.
TEST(HostileBytes, InvalidUtf8PassesThroughUnchanged) {
    const std::vector<std::string> broken = {
        "\x80",              // lone continuation byte
        "\xC0\x80",          // overlong zero
        "\xFF\xFE",          // bytes that never occur in UTF-8
        "\xE2\x82",          // truncated sequence
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
    };
    for (const std::string& strBad : broken) {
        const std::string strName = "n" + strBad;
        const std::string strXml = "<" + strName + " v=\"" + strBad + "\">" + strBad + "</" + strName + ">\n";
        KQ::KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser(strXml), 1) << strXml;
        KQ::iXmlElement* pRoot = parser.GetRootElement();
        EXPECT_EQ(pRoot->GetElementName(), strName);
        EXPECT_EQ(pRoot->GetElementString(), strBad);
        EXPECT_EQ(pRoot->GetAttributeString("v"), strBad);
        EXPECT_EQ(parser.GetXml(), strXml);
    }
}

TEST(HostileBytes, EmbeddedZeroBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string strXml;
        int nResult;
        const char* pName;
    };
    const Case cases[] = {
        {"<a>x</a>\0<b>never closed"s, 1, "a"},  // reading stops at the zero byte
        {"\0<a/>"s, 0, nullptr},
        {"<a>x\0</a>"s, 0, nullptr},  // the element is cut off unclosed
        {"<a b=\"1\0\"/>"s, 0, nullptr},
    };
    for (const Case& c : cases) {
        ExistingTree existing;
        EXPECT_EQ(existing.parser.Parser(c.strXml), c.nResult);
        const TempFile file("zero.xml");
        WriteFile(file.Path(), c.strXml);
        KQ::KQ_GXMLParser loaded;
        EXPECT_EQ(loaded.LoadFromFile(file.Path()), c.nResult);
        if (c.pName != nullptr) {
            EXPECT_EQ(existing.parser.GetRootElement()->GetElementName(), c.pName);
            EXPECT_EQ(loaded.GetRootElement()->GetElementString(), "x");
        } else {
            EXPECT_TRUE(existing.Unchanged());
        }
    }

    // Stored texts keep every byte; printing and name matching stop at the zero.
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r\0hidden"s);
    pRoot->SetElementValue("v\0w"s);
    pRoot->AddAttribute("k\0x"s, "1\0002"s);
    EXPECT_EQ(pRoot->GetElementString(), "v\0w"s);
    EXPECT_EQ(pRoot->GetAttributeString("k"), "1\0002"s);
    EXPECT_EQ(parser.GetXml(), "<r k=\"1\">v</r>\n");
    EXPECT_EQ(parser.SaveToFile(TempPath("zero\0name"s)), 0);
    EXPECT_EQ(parser.LoadFromFile(TempPath("zero\0name"s)), 0);
}

// An ampersand that starts no known entity stays as written, prints as an
// escaped ampersand and reads back the same.
TEST(HostileBytes, UnknownEntitiesAndStrayAmpersands) {
    const std::vector<std::string> texts = {"&foo;", "x & y", "&", "&amp", "a&&b;", "&lt", "&unknown"};
    for (const std::string& strText : texts) {
        KQ::KQ_GXMLParser parser;
        ASSERT_EQ(parser.Parser("<r a=\"" + strText + "\">" + strText + "</r>"), 1) << strText;
        KQ::iXmlElement* pRoot = parser.GetRootElement();
        EXPECT_EQ(pRoot->GetElementString(), strText);
        EXPECT_EQ(pRoot->GetAttributeString("a"), strText);
        KQ::KQ_GXMLParser again;
        ASSERT_EQ(again.Parser(parser.GetXml()), 1);
        EXPECT_EQ(again.GetRootElement()->GetElementString(), strText);
        EXPECT_EQ(again.GetXml(), parser.GetXml());
    }
}

// A character reference can put a carriage return into a value. It prints as
// a raw byte, which the next read turns into a line feed; from then on the
// text is stable. (Found by the text fuzzer as a round trip that changed.)
TEST(HostileBytes, CarriageReturnFromCharacterReference) {
    KQ::KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser("<r a=\"x&#13;y\">p&#13;q&#xD;&#10;</r>"), 1);
    EXPECT_EQ(parser.GetRootElement()->GetElementString(), "p\rq\r\n");
    EXPECT_EQ(parser.GetRootElement()->GetAttributeString("a"), "x\ry");
    EXPECT_EQ(parser.GetXml(), "<r a=\"x\ry\">p\rq\r\n</r>\n");

    KQ::KQ_GXMLParser again;
    ASSERT_EQ(again.Parser(parser.GetXml()), 1);
    EXPECT_EQ(again.GetXml(), "<r a=\"x\ny\">p\nq\n</r>\n");
    KQ::KQ_GXMLParser third;
    ASSERT_EQ(third.Parser(again.GetXml()), 1);
    EXPECT_EQ(third.GetXml(), again.GetXml());
}

// Ten thousand characters of digits, read in every numeric form.
TEST(HostileNumbers, TenThousandDigitTexts) {
    constexpr std::size_t kDigits = 10000;
    struct Case {
        std::string strText;
        int nInt;
        unsigned int nDword;
        unsigned long long nUll;
        double dReal;  // also the Float result, except where noted
    };
    const Case cases[] = {
        {std::string(kDigits - 2, '0') + "42", 42, 42u, 42ull, 42.0},
        {"-" + std::string(kDigits - 1, '0') + "1", -1, 4294967295u, 18446744073709551615ull, -1.0},
        {"1" + std::string(kDigits - 1, '0'), 0, 0u, 0ull, 0.0},
        {std::string(kDigits, '9'), 0, 0u, 0ull, 0.0},
        {"1." + std::string(kDigits - 2, '0'), 0, 0u, 0ull, 1.0},
        {"0." + std::string(kDigits - 3, '0') + "1", 0, 0u, 0ull, 0.0},
        {"1" + std::string(kDigits - 1, '0') + "e-10000", 0, 0u, 0ull, 0.1},
        {std::string(kDigits, '0') + "x", 0, 0u, 0ull, 0.0},
    };
    for (const Case& c : cases) {
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* pRoot = parser.GetCreateRootElement("n");
        pRoot->SetElementValue(c.strText);
        pRoot->AddAttribute("v", c.strText);
        const std::string strLabel = c.strText.substr(0, 4) + "..." + c.strText.substr(c.strText.size() - 8);
        EXPECT_EQ(pRoot->GetElementInt(), c.nInt) << strLabel;
        EXPECT_EQ(pRoot->GetAttributeDWORD("v"), c.nDword) << strLabel;
        EXPECT_EQ(pRoot->GetElementULONGLONG(), c.nUll) << strLabel;
        EXPECT_EQ(pRoot->GetAttributeDouble("v"), c.dReal) << strLabel;
        EXPECT_EQ(pRoot->GetElementFloat(), static_cast<float>(c.dReal)) << strLabel;
        EXPECT_EQ(pRoot->GetElementString(), c.strText);
    }
}

// Paths that name no regular file: a directory, a FIFO with a writer waiting
// for a reader, a file that vanished before the call.
TEST(HostileFiles, PathsThatAreNotReadableFiles) {
    const ScratchFolder scratch;
    const std::string strDir = scratch.Path("dir");
    ASSERT_EQ(mkdir(strDir.c_str(), 0700), 0);
    const std::string strFifo = scratch.Path("fifo");
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    std::thread writer([&strFifo] {
        const int fd = open(strFifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            (void)!write(fd, "<a/>", 4);
            close(fd);
        }
    });

    for (const std::string& strPath : {strDir, strFifo, scratch.Path("vanished.xml")}) {
        ExistingTree existing;
        EXPECT_EQ(existing.parser.LoadFromFile(strPath), 0) << strPath;
        EXPECT_TRUE(existing.Unchanged());
    }
    // The FIFO was not opened for reading: the writer still waits, and what
    // it writes is its reader's.
    const int reader = open(strFifo.c_str(), O_RDONLY);
    ASSERT_NE(reader, -1);
    char buffer[8] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "<a/>");
    close(reader);
    writer.join();
}

}  // namespace
