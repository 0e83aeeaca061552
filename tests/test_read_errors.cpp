// What a refused text reports: the kind of fault, where it is (line and
// column from 1, the column in bytes, and the byte offset from 0), the line
// of the open element for the faults that have one, and a message; the same
// for Parser and for LoadFromFile of the same bytes. A successful read clears
// all of it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "KQ_XMLParser.h"
#include "test_support.h"

using KQ::KQ_GXMLParser;
using KQ::XmlError;

namespace {

struct Refusal {
    const char* name;
    std::string text;
    XmlError code;
    int nLine;
    int nColumn;
    unsigned long long nOffset;
    int nStartLine;
};

const Refusal kRefusals[] = {
    {"empty", "", XmlError::EmptyText, 0, 0, 0, 0},
    {"only whitespace", " \t\r\n", XmlError::EmptyText, 0, 0, 0, 0},
    {"mark and whitespace", " \xEF\xBB\xBF\n", XmlError::EmptyText, 0, 0, 0, 0},
    {"UTF-16 LE", std::string("\xFF\xFE<\0r\0/\0>\0", 10), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"UTF-16 BE", std::string("\xFE\xFF\0<\0r\0/\0>", 10), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"UTF-32 LE", std::string("\xFF\xFE\0\0<\0\0\0", 8), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0<", 8), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"UTF-32 LE mark alone", std::string("\xFF\xFE\0\0", 4), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"UTF-32 BE mark alone", std::string("\0\0\xFE\xFF", 4), XmlError::UnsupportedEncoding, 0, 0, 0, 0},
    {"unclosed at the end", "<r>\n  <a>", XmlError::UnclosedElement, 2, 6, 9, 2},
    {"unclosed after text", "<r>\n<a>text", XmlError::UnclosedElement, 2, 8, 11, 2},
    {"unclosed after content", "<r><a/>\n", XmlError::UnclosedElement, 2, 1, 8, 1},
    {"mismatched", "<r>\n  <a>\n    </b>\n</r>", XmlError::MismatchedEndTag, 3, 5, 14, 2},
    {"mismatched at the top", "<r></R>", XmlError::MismatchedEndTag, 1, 4, 3, 1},
    {"attribute without =", "<r a/>", XmlError::MalformedAttribute, 1, 5, 4, 0},
    {"attribute without quotes", "<r a=1/>", XmlError::MalformedAttribute, 1, 6, 5, 0},
    {"attribute value unterminated", "<r a='1/>", XmlError::MalformedAttribute, 1, 6, 5, 0},
    {"attribute name at the end", "<r a", XmlError::MalformedAttribute, 1, 5, 4, 0},
    {"repeated attribute", "<r a='1' b='2'\n a='3'/>", XmlError::RepeatedAttribute, 2, 2, 16, 0},
    {"repeated before a malformed one", "<r a='1' a='2' b/>", XmlError::RepeatedAttribute, 1, 10, 9, 0},
    {"repeated among many", "<r a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a3='' a1=''/>",
     XmlError::RepeatedAttribute, 1, 64, 63, 0},
    {"unterminated comment", "<r><!-- c -></r>", XmlError::UnterminatedComment, 1, 4, 3, 0},
    {"unterminated CDATA", "<r>\r\n<![CDATA[x]]</r>", XmlError::UnterminatedCData, 2, 1, 5, 0},
    {"unterminated declaration", "<?xml version='1.0'", XmlError::UnterminatedDeclaration, 1, 1, 0, 0},
    {"unterminated document type", "<!DOCTYPE r", XmlError::UnterminatedDocType, 1, 1, 0, 0},
    {"no name", "<r>< 1/></r>", XmlError::BadName, 1, 6, 5, 0},
    {"no name in an end tag", "<r></ r>", XmlError::BadName, 1, 6, 5, 0},
    {"no name at the end", "<r/><", XmlError::BadName, 1, 6, 5, 0},
    {"junk in a tag", "<r a='1' ?>", XmlError::MalformedTag, 1, 10, 9, 0},
    {"tag cut off", "<r a='1'", XmlError::MalformedTag, 1, 9, 8, 0},
    {"declaration inside", "<r><?pi?></r>", XmlError::MisplacedDeclaration, 1, 4, 3, 0},
    {"declaration after a comment", "<!-- c --><?xml?><r/>", XmlError::MisplacedDeclaration, 1, 11, 10, 0},
    {"text after the top", "<r/>\ntrailing", XmlError::UnterminatedText, 2, 1, 5, 0},
    {"lone CR ends a line", "<r>\r<a>\r</b></r>", XmlError::MismatchedEndTag, 3, 1, 8, 2},
};

std::string WriteFile(const std::string& strText) {
    const std::string strPath = TempPath("read_errors.xml");
    std::ofstream(strPath, std::ios::binary).write(strText.data(), static_cast<std::streamsize>(strText.size()));
    return strPath;
}

void ExpectFault(const KQ_GXMLParser& parser, const Refusal& refusal) {
    EXPECT_EQ(parser.GetErrorCode(), refusal.code);
    EXPECT_EQ(parser.GetErrorLine(), refusal.nLine);
    EXPECT_EQ(parser.GetErrorColumn(), refusal.nColumn);
    EXPECT_EQ(parser.GetErrorOffset(), refusal.nOffset);
    EXPECT_EQ(parser.GetErrorStartLine(), refusal.nStartLine);
    EXPECT_EQ(parser.GetErrorSystemCode(), 0);
    const std::string strMessage = parser.GetErrorMessage();
    EXPECT_FALSE(strMessage.empty());
    EXPECT_EQ(strMessage.find('\n'), std::string::npos);
    if (refusal.nLine > 0) {
        const std::string strWhere =
            "line " + std::to_string(refusal.nLine) + ", column " + std::to_string(refusal.nColumn) + ": ";
        EXPECT_NE(strMessage.find(strWhere), std::string::npos) << strMessage;
    }
}

void ExpectClear(const KQ_GXMLParser& parser) {
    EXPECT_EQ(parser.GetErrorCode(), XmlError::None);
    EXPECT_EQ(parser.GetErrorLine(), 0);
    EXPECT_EQ(parser.GetErrorColumn(), 0);
    EXPECT_EQ(parser.GetErrorOffset(), 0u);
    EXPECT_EQ(parser.GetErrorStartLine(), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "");
}

}  // namespace

TEST(ReadErrors, EachRefusalSaysWhatAndWhere) {
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        KQ_GXMLParser parser;
        parser.GetCreateRootElement("kept")->AddChildElement("child", 1);
        const std::string strBefore = parser.GetXml();
        EXPECT_EQ(parser.Parser(refusal.text), 0);
        ExpectFault(parser, refusal);
        EXPECT_EQ(parser.GetXml(), strBefore);

        if (!refusal.text.empty()) {
            KQ_GXMLParser fromFile;
            EXPECT_EQ(fromFile.LoadFromFile(WriteFile(refusal.text)), 0);
            ExpectFault(fromFile, refusal);
        }
    }
}

TEST(ReadErrors, MessagesNameWhatTheyFound) {
    KQ_GXMLParser parser;
    EXPECT_EQ(parser.Parser("<doc>\n  <a>\n    <x/>\n  </b>\n</doc>"), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "line 4, column 3: end tag </b> does not match <a> opened on line 2");
    EXPECT_EQ(parser.Parser("<doc>\n  <item>\n"), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "line 3, column 1: the text ends before <item>, opened on line 2, is closed");
}

// The position is found after any mix of line ends, and near the end of a
// large text.
TEST(ReadErrors, PositionAfterEveryKindOfLineEnd) {
    for (const char* pLineEnd : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(pLineEnd));
        const std::string strEnd = pLineEnd;
        std::string strText = "<doc>" + strEnd;
        const int nLines = 20000;
        for (int i = 0; i < nLines; ++i) {
            strText += "  <item n='" + std::to_string(i) + "'>text</item>" + strEnd;
        }
        const auto nOffset = static_cast<unsigned long long>(strText.size() + 4);
        strText += "    <bad a='1' a='2'/>" + strEnd + "</doc>";
        KQ_GXMLParser parser;
        EXPECT_EQ(parser.Parser(strText), 0);
        EXPECT_EQ(parser.GetErrorCode(), XmlError::RepeatedAttribute);
        EXPECT_EQ(parser.GetErrorLine(), nLines + 2);
        EXPECT_EQ(parser.GetErrorColumn(), 16);
        EXPECT_EQ(parser.GetErrorOffset(), nOffset + 11);
    }
}

TEST(ReadErrors, SuccessClearsTheLastFault) {
    KQ_GXMLParser parser;
    ExpectClear(parser);
    EXPECT_EQ(parser.Parser("<r><a></b></r>"), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::MismatchedEndTag);
    EXPECT_EQ(parser.Parser("<r/>"), 1);
    ExpectClear(parser);

    EXPECT_EQ(parser.LoadFromFile(WriteFile("<r a='1' a='2'/>")), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::RepeatedAttribute);
    EXPECT_EQ(parser.LoadFromFile(WriteFile("<r/>")), 1);
    ExpectClear(parser);

    // A text without an element reads, and clears too.
    EXPECT_EQ(parser.Parser(""), 0);
    EXPECT_EQ(parser.Parser("<!-- nothing -->"), 1);
    ExpectClear(parser);
}
