// UTF-16 and UTF-32 texts read as their UTF-8 originals do: every kind of
// token, accepted or refused, gives the same tree, the same printed text and
// the same fault, its position told in the wide text's own terms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "KQ_XMLParser.h"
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
