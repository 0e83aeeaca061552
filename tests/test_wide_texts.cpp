// UTF-16 and UTF-32 texts read as their UTF-8 originals do: every kind of
// token, accepted or refused, gives the same tree, the same printed text and
// the same fault, its position told in the wide text's own terms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "KQ_XMLParser.h"
#include "file_support.h"
#include "test_support.h"
#include "wide_text.h"

using KQ::KQ_GXMLParser;
using KQ::XmlError;

namespace {

// One text for each kind of token, and for non-ASCII names, values and
// attributes of every UTF-8 length.
const std::string kOriginals[] = {
    "<r/>",
    "<?xml version='1.0' encoding='UTF-16'?>\n<r>text</r>",
    "\xEF\xBB\xBF<r/>",
    "<!-- a comment --><r><!-- inside -->after</r>",
    "<r><![CDATA[<not a tag> &amp;]]></r>",
    "<!DOCTYPE r [<!ENTITY e 'a>b'>]><r/>",
    "<!DOCTYPE r SYSTEM 'x>y'><r>v</r>",
    "<r a='1' b=\"two\" c = 'x&lt;y'/>",
    "<r>&amp;&lt;&gt;&quot;&apos; &#65;&#x42; &#x1F600; &bogus;</r>",
    "<r>line\r\nend\rlone\n\r</r>",
    "<r>\n  <a>1</a>\n  <b/>\n  <c>text<d/>tail</c>\n</r>",
    "<r\xC3\xA9 \xC3\xBC='\xE4\xB8\xAD'>\xF0\x9F\x98\x80 caf\xC3\xA9</r\xC3\xA9>",
    "<\xE4\xB8\xAD\xE6\x96\x87><\xF0\x90\x8D\x88/></\xE4\xB8\xAD\xE6\x96\x87>",
    // Every edge of every UTF-8 length in names, values and attributes.
    "<r" + EdgeCharacters() + " a" + EdgeCharacters() + "='" + EdgeCharacters() + "'>" + EdgeCharacters() + "<c" +
        EdgeCharacters() + "/>" + EdgeCharacters() + "</r" + EdgeCharacters() + ">",
    "<r/><second/>",
    "<r/>trailing<x/>",
    "<r>a</r>" + std::string(1, '\0') + "<<< read no further",
    // Refused, each at a position after non-ASCII text.
    "<r>\xC3\xA9\n  <a>\xF0\x9F\x98\x80</b>\n</r>",
    "<r \xE4\xB8\xAD='1' \xE4\xB8\xAD='2'/>",
    "<r>\n<!-- \xF0\x9F\x98\x80 unterminated",
    "<r><![CDATA[\xC3\xA9",
    "<r>\xC3\xA9<?pi?></r>",
    "<r/>\n\xE4\xB8\xAD trailing",
    "<r>\r\n<\xC3\xA9 a=1/></r>",
    "<r>" + EdgeCharacters() + "\n" + EdgeCharacters() + "<a>" + EdgeCharacters() + "</b>\n</r>",
    "",
    " \n ",
};

struct Read {
    int nResult;
    std::string strXml;
    XmlError code;
    int nLine;
    int nStartLine;
};

Read ReadText(const std::string& strText) {
    KQ_GXMLParser parser;
    parser.GetCreateRootElement("before")->AddAttribute("kept", 1);
    const int nResult = parser.Parser(strText);
    return {nResult, parser.GetXml(), parser.GetErrorCode(), parser.GetErrorLine(), parser.GetErrorStartLine()};
}

// The column of offset nOffset (a byte of the UTF-8 text) in code units of
// the wide form, counted from the start of its line: one unit a character,
// two for a UTF-16 pair.
int WideColumn(const std::string& strUtf8, std::size_t nOffset, WideForm form) {
    std::size_t nLineStart = 0;
    for (std::size_t i = 0; i < nOffset; ++i) {
        if (strUtf8[i] == '\n' || (strUtf8[i] == '\r' && (i + 1 >= strUtf8.size() || strUtf8[i + 1] != '\n'))) {
            nLineStart = i + 1;
        }
    }
    int nColumn = 1;
    for (std::size_t i = nLineStart; i < nOffset; ++i) {
        const auto c = static_cast<unsigned char>(strUtf8[i]);
        if ((c & 0xC0) != 0x80) {
            nColumn += (IsWide16(form) && c >= 0xF0) ? 2 : 1;
        }
    }
    return nColumn;
}

}  // namespace

// A wide text converts its mark too, so it reads as its original behind a
// UTF-8 mark.
TEST(WideTexts, EachTokenReadsAsInUtf8) {
    for (const std::string& strOriginal : kOriginals) {
        const std::string strMarked = "\xEF\xBB\xBF" + strOriginal;
        const Read expected = ReadText(strMarked);
        KQ_GXMLParser utf8;
        utf8.Parser(strMarked);
        const auto nUtf8Offset = static_cast<std::size_t>(utf8.GetErrorOffset());
        for (const WideForm form : kWideForms) {
            SCOPED_TRACE(std::string(WideName(form)) + " of \"" + strOriginal + "\"");
            const std::string strWide = Widen(strOriginal, form);
            const Read actual = ReadText(strWide);
            EXPECT_EQ(actual.nResult, expected.nResult);
            EXPECT_EQ(actual.strXml, expected.strXml);
            EXPECT_EQ(actual.code, expected.code);
            EXPECT_EQ(actual.nLine, expected.nLine);
            EXPECT_EQ(actual.nStartLine, expected.nStartLine);
            if (expected.nLine > 0) {
                KQ_GXMLParser wide;
                EXPECT_EQ(wide.Parser(strWide), 0);
                // The bytes of the wide text in front of the fault.
                EXPECT_EQ(wide.GetErrorOffset(), Widen(strOriginal.substr(0, nUtf8Offset - 3), form).size());
                EXPECT_EQ(wide.GetErrorColumn(), WideColumn(strMarked, nUtf8Offset, form));
                EXPECT_EQ(wide.GetErrorLine(), utf8.GetErrorLine());
            }
        }
    }
}

// A file reads as the same text given to Parser, and a wide text's zero
// bytes never end it: a text of many elements reads whole.
TEST(WideTexts, FilesAndLongTextsReadWhole) {
    std::string strOriginal = "<list>";
    for (int i = 0; i < 2000; ++i) {
        strOriginal += "<item n='" + std::to_string(i) + "'>\xC3\xA9" + std::to_string(i) + "</item>\n";
    }
    strOriginal += "</list>";
    KQ_GXMLParser utf8;
    ASSERT_EQ(utf8.Parser(strOriginal), 1);
    const std::string strPath = TempPath("wide.xml");
    for (const WideForm form : kWideForms) {
        SCOPED_TRACE(WideName(form));
        const std::string strWide = Widen(strOriginal, form);
        KQ_GXMLParser text;
        EXPECT_EQ(text.Parser(strWide), 1);
        EXPECT_EQ(text.GetXml(), utf8.GetXml());
        std::ofstream(strPath, std::ios::binary).write(strWide.data(), static_cast<std::streamsize>(strWide.size()));
        KQ_GXMLParser file;
        EXPECT_EQ(file.LoadFromFile(strPath), 1);
        EXPECT_EQ(file.GetXml(), utf8.GetXml());
        EXPECT_EQ(file.GetRootElement()->FindChildElement("item")->GetAttributeInt("n"), 0);
        // Printing and saving write UTF-8.
        ASSERT_EQ(file.SaveToFile(strPath), 1);
        std::ifstream saved(strPath, std::ios::binary);
        const std::string strSaved((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        EXPECT_EQ(strSaved, utf8.GetXml());
    }
    std::remove(strPath.c_str());
}

// A malformed unit is refused wherever it stands, even behind a complete
// element, and the tree stays as it was.
TEST(WideTexts, MalformedUnitBehindTheElementIsRefused) {
    for (const WideForm form : kWideForms) {
        SCOPED_TRACE(WideName(form));
        std::string strText = Widen("<r/>\n", form);
        const auto nBad = static_cast<unsigned long long>(strText.size());
        PutUnit(form, 0xDFFF, strText);
        KQ_GXMLParser parser;
        parser.GetCreateRootElement("kept");
        EXPECT_EQ(parser.Parser(strText), 0);
        EXPECT_EQ(parser.GetErrorCode(), XmlError::MalformedEncoding);
        EXPECT_EQ(parser.GetErrorOffset(), nBad);
        EXPECT_EQ(parser.GetErrorLine(), 2);
        EXPECT_EQ(parser.GetErrorColumn(), 1);
        EXPECT_EQ(parser.GetXml(), "<kept/>\n");
        EXPECT_NE(parser.GetErrorMessage().find("line 2, column 1: malformed UTF-16 or UTF-32"), std::string::npos)
            << parser.GetErrorMessage();
    }
}

// A file of nBytes or a little more: a UTF-8 original of many elements (some
// names and values not ASCII, a surrogate pair in UTF-16) in the form given.
std::string WideFile(WideForm form, std::size_t nBytes) {
    const std::size_t nUnit = IsWide16(form) ? 2 : 4;
    std::string strOriginal = "<list>\n";
    for (int i = 0; strOriginal.size() * nUnit < nBytes; ++i) {
        strOriginal += "<item n='" + std::to_string(i) + "'>\xC3\xA9\xF0\x9F\x98\x80" + std::to_string(i) + "</item>\n";
    }
    return Widen(strOriginal + "</list>", form);
}

// Everything a read gives: its result, the printed tree or the fault, and the
// last element's position.
std::string Reading(KQ_GXMLParser& parser, int nResult) {
    const KQ::iXmlElement* last = nullptr;
    for (const KQ::iXmlElement* item = parser.GetRootElement()->FindChildElement("item"); item != nullptr;
         item = parser.GetRootElement()->FindChildElement("item")) {
        last = item;
    }
    return std::to_string(nResult) + " " + std::to_string(static_cast<int>(parser.GetErrorCode())) + " at " +
           std::to_string(parser.GetErrorOffset()) + ", last item at " + std::to_string(parser.GetElementLine(last)) +
           ":" + std::to_string(parser.GetElementColumn(last)) + "+" + std::to_string(parser.GetElementOffset(last)) +
           "\n" + parser.GetXml();
}

// A wide file of any size reads as Parser reads its bytes, although every
// chunk of 1 MiB read holds zero bytes; so do the texts whose first zero
// byte, or a unit or pair of units, stands at a chunk's edge, and one whose
// malformed unit lies beyond the first chunks.
TEST(WideTexts, FilesOfManyChunksReadAsTheirBytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct File {
        const char* name;
        std::string bytes;
    };
    std::vector<File> files = {
        {"1.1 MB in UTF-16 LE", WideFile(WideForm::Utf16LE, 1100000)},
        {"1.1 MB in UTF-16 BE", WideFile(WideForm::Utf16BE, 1100000)},
        {"3 MB in UTF-16 LE", WideFile(WideForm::Utf16LE, 3000000)},
        {"3 MB in UTF-16 BE", WideFile(WideForm::Utf16BE, 3000000)},
        {"6 MB in UTF-32 LE", WideFile(WideForm::Utf32LE, 6000000)},
        {"6 MB in UTF-32 BE", WideFile(WideForm::Utf32BE, 6000000)},
    };
    // A UTF-8 text whose first zero byte ends the first chunk, or starts the
    // second: the text ends there in both.
    const std::string strComment = "<r><!--" + std::string(kMiB, 'c') + "--></r>";
    for (const std::size_t nZero : {kMiB - 1, kMiB}) {
        std::string strText = "<r/>" + std::string(nZero - 4, ' ');
        files.push_back({nZero == kMiB ? "UTF-8, zero byte at 1 MiB" : "UTF-8, zero byte just before 1 MiB",
                         strText + '\0' + strComment});
    }
    // A UTF-16 pair of units across the first chunk's edge, a UTF-32 U+0000
    // (which ends the text it converts to) starting the second chunk, a unit
    // malformed in the third.
    std::string strPair = Widen("<r>", WideForm::Utf16BE);
    strPair += Widen(std::string((kMiB - 2 - strPair.size()) / 2, 'x'), WideForm::Utf16BE).substr(2);
    strPair += Widen("\xF0\x9F\x98\x80</r>", WideForm::Utf16BE).substr(2);
    files.push_back({"UTF-16 pair across 1 MiB", strPair});
    files.push_back({"UTF-32 U+0000 at 1 MiB", Widen("<r>" + std::string(kMiB / 4 - 8, 'x') + "</r>" +
                                                         std::string(1, '\0') + std::string(1000, '?'),
                                                     WideForm::Utf32LE)});
    std::string strMalformed = WideFile(WideForm::Utf16LE, 2500000);
    PutUnit(WideForm::Utf16LE, 0xDC00, strMalformed);
    files.push_back({"UTF-16, malformed unit past 2 MiB", strMalformed});

    ScratchFolder scratch;
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        scratch.Write("wide.xml", file.bytes);
        KQ_GXMLParser text;
        const std::string strExpected = Reading(text, text.Parser(file.bytes));
        KQ_GXMLParser read;
        const std::string strRead = Reading(read, read.LoadFromFile(scratch.Path("wide.xml")));
        EXPECT_TRUE(strRead == strExpected) << strRead.substr(0, 200) << "\nagainst\n" << strExpected.substr(0, 200);
    }
    EXPECT_EQ(strPair.substr(kMiB - 2, 4), std::string("\xD8\x3D\xDE\x00", 4)) << "the pair is not across the edge";
}
