// What a refused text reports: the kind of fault, where it is (line and
// column from 1, the column in bytes or, for UTF-16 and UTF-32, in code
// units, and the byte offset from 0), the line of the open element for the
// faults that have one, and a message; the same for Parser and for
// LoadFromFile of the same bytes. A successful read clears all of it.
#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"
#include "wide_text.h"

using KQ::KQ_GXMLParser;
using KQ::XmlError;

namespace {

// One row pairs a text with the values that the parser's error getters must give back for it.
// ExpectFault compares them field by field, so a new row needs no code of its own.
struct Refusal {
    const char* name;
    // Rows whose bytes include zeros must pass an explicit length, as in
    // std::string("\xFF\xFE\0\0", 4). Converted from a plain literal, the text would end at its
    // first zero byte and the row would test something shorter.
    std::string text;
    XmlError code;
    // Zero means that the fault has no position, as in the EmptyText rows. ExpectFault also reads
    // it to choose the punctuation after a file's path.
    int nLine;
    int nColumn;
    // Counted in the bytes as they were passed in, mark included. The widened "mismatched" row has
    // 15 units before its end tag, the mark among them, hence 30 where the plain row has 14.
    unsigned long long nOffset;
    // The line on which the open element or the faulty tag starts; 0 for faults that report none,
    // such as an unterminated comment or too deep a nesting.
    int nStartLine;
    // The text as Parser reports it. For a file, ExpectFault puts the quoted path in front, so
    // rows must not contain one.
    std::string message;
};

// This is a whole message, while the constants after it follow a "line L, column C: " prefix. They
// are all defined ahead of kRefusals because its rows copy and join them during start-up, and
// objects in one source file are initialised in the order of their definition.
const std::string kEmpty = "the text is empty or only whitespace";
const std::string kEncoding = "malformed UTF-16 or UTF-32 (a lone surrogate, a code above U+10FFFF or a unit cut off)";
const std::string kAttribute = "malformed attribute (a name, '=' and a quoted value)";
const std::string kTag = "tag not closed by '>' or \"/>\"";
const std::string kName = "tag without a valid element name";
const std::string kAtTheTop = "declaration or processing instruction after other content or inside an element";

const Refusal kRefusals[] = {
    {"empty", "", XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"only whitespace", " \t\r\n", XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"mark and whitespace", " \xEF\xBB\xBF\n", XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"UTF-16 mark alone", "\xFF\xFE", XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"UTF-32 mark and whitespace", Widen(" \n", WideForm::Utf32BE), XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"UTF-32 LE mark alone", std::string("\xFF\xFE\0\0", 4), XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    {"UTF-32 BE mark alone", std::string("\0\0\xFE\xFF", 4), XmlError::EmptyText, 0, 0, 0, 0, kEmpty},
    // UTF-16 and UTF-32: offsets in bytes, columns in code units.
    {"UTF-16 LE cut off", std::string("\xFF\xFE<\0r\0/\0>\0\n", 11), XmlError::MalformedEncoding, 1, 6, 10, 0,
     "line 1, column 6: " + kEncoding},
    {"UTF-16 LE lone high surrogate", std::string("\xFF\xFE<\0\x00\xD8r\0/\0>\0", 12), XmlError::MalformedEncoding, 1,
     3, 4, 0, "line 1, column 3: " + kEncoding},
    {"UTF-16 BE lone low surrogate", std::string("\xFE\xFF\0<\xDC\x00\0/\0>", 10), XmlError::MalformedEncoding, 1, 3, 4,
     0, "line 1, column 3: " + kEncoding},
    {"UTF-16 BE high surrogate at the end", std::string("\xFE\xFF\0<\xD8\x00", 6), XmlError::MalformedEncoding, 1, 3, 4,
     0, "line 1, column 3: " + kEncoding},
    {"UTF-16 LE bad unit on line 2", std::string("\xFF\xFE<\0r\0>\0\n\0\x00\xDC", 12), XmlError::MalformedEncoding, 2,
     1, 10, 0, "line 2, column 1: " + kEncoding},
    {"UTF-32 LE above U+10FFFF", std::string("\xFF\xFE\0\0<\0\0\0\0\0\x11\0", 12), XmlError::MalformedEncoding, 1, 3, 8,
     0, "line 1, column 3: " + kEncoding},
    {"UTF-32 BE surrogate", std::string("\0\0\xFE\xFF\0\0\0<\0\0\xD8\0", 12), XmlError::MalformedEncoding, 1, 3, 8, 0,
     "line 1, column 3: " + kEncoding},
    {"UTF-32 BE cut off", std::string("\0\0\xFE\xFF\0\0\0<\0\0", 10), XmlError::MalformedEncoding, 1, 3, 8, 0,
     "line 1, column 3: " + kEncoding},
    {"UTF-16 LE mismatched", Widen("<r>\n  <a>\n    </b>\n</r>", WideForm::Utf16LE), XmlError::MismatchedEndTag, 3, 5,
     30, 2, "line 3, column 5: end tag </b> does not match <a> opened on line 2"},
    {"UTF-32 BE unclosed after non-ASCII", Widen("<r>\n<\xC3\xA9>\xC3\xBC", WideForm::Utf32BE),
     XmlError::UnclosedElement, 2, 5, 36, 2,
     "line 2, column 5: the text ends before <\xC3\xA9>, opened on line 2, is closed"},
    {"UTF-16 BE unclosed after a pair", Widen("<r>\xF0\x9F\x98\x80", WideForm::Utf16BE), XmlError::UnclosedElement, 1,
     7, 12, 1, "line 1, column 7: the text ends before <r>, opened on line 1, is closed"},
    {"UTF-16 LE attribute on line 2 of its tag", Widen("<r>\n<e\n a/>", WideForm::Utf16LE),
     XmlError::MalformedAttribute, 3, 3, 20, 2, "line 3, column 3: " + kAttribute + "; the tag starts on line 2"},
    {"unclosed at the end", "<r>\n  <a>", XmlError::UnclosedElement, 2, 6, 9, 2,
     "line 2, column 6: the text ends before <a>, opened on line 2, is closed"},
    {"unclosed after text", "<r>\n<a>text", XmlError::UnclosedElement, 2, 8, 11, 2,
     "line 2, column 8: the text ends before <a>, opened on line 2, is closed"},
    {"unclosed after content", "<r><a/>\n", XmlError::UnclosedElement, 2, 1, 8, 1,
     "line 2, column 1: the text ends before <r>, opened on line 1, is closed"},
    {"mismatched", "<r>\n  <a>\n    </b>\n</r>", XmlError::MismatchedEndTag, 3, 5, 14, 2,
     "line 3, column 5: end tag </b> does not match <a> opened on line 2"},
    {"mismatched at the top", "<r></R>", XmlError::MismatchedEndTag, 1, 4, 3, 1,
     "line 1, column 4: end tag </R> does not match <r> opened on line 1"},
    {"attribute without =", "<r a/>", XmlError::MalformedAttribute, 1, 5, 4, 1,
     "line 1, column 5: " + kAttribute + "; the tag starts on line 1"},
    {"attribute without quotes", "<r a=1/>", XmlError::MalformedAttribute, 1, 6, 5, 1,
     "line 1, column 6: " + kAttribute + "; the tag starts on line 1"},
    {"attribute value unterminated", "<r a='1/>", XmlError::MalformedAttribute, 1, 6, 5, 1,
     "line 1, column 6: " + kAttribute + "; the tag starts on line 1"},
    {"attribute name at the end", "<r a", XmlError::MalformedAttribute, 1, 5, 4, 1,
     "line 1, column 5: " + kAttribute + "; the tag starts on line 1"},
    // A value whose closing quote is missing runs on over the lines of the
    // next attributes; the tag's line is where to look.
    {"closing quote missing", "<r>\n<e a=\"1\n b=\"2\"\n c=\"3\"/>", XmlError::MalformedTag, 3, 5, 16, 2,
     "line 3, column 5: " + kTag + "; the tag starts on line 2"},
    {"attribute lines after its tag", "<r>\n  <e\n\n a\n/>", XmlError::MalformedAttribute, 5, 1, 13, 2,
     "line 5, column 1: " + kAttribute + "; the tag starts on line 2"},
    {"attribute of an end tag", "<r>\n</r\n x='1>", XmlError::MalformedAttribute, 3, 4, 11, 2,
     "line 3, column 4: " + kAttribute + "; the tag starts on line 2"},
    {"repeated attribute", "<r a='1' b='2'\n a='3'/>", XmlError::RepeatedAttribute, 2, 2, 16, 1,
     "line 2, column 2: attribute repeated in one tag; the tag starts on line 1"},
    {"repeated before a malformed one", "<r a='1' a='2' b/>", XmlError::RepeatedAttribute, 1, 10, 9, 1,
     "line 1, column 10: attribute repeated in one tag; the tag starts on line 1"},
    {"repeated among many", "<r a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a3='' a1=''/>",
     XmlError::RepeatedAttribute, 1, 64, 63, 1,
     "line 1, column 64: attribute repeated in one tag; the tag starts on line 1"},
    {"unterminated comment", "<r><!-- c -></r>", XmlError::UnterminatedComment, 1, 4, 3, 0,
     "line 1, column 4: comment without its end \"-->\""},
    {"unterminated CDATA", "<r>\r\n<![CDATA[x]]</r>", XmlError::UnterminatedCData, 2, 1, 5, 0,
     "line 2, column 1: CDATA section without its end \"]]>\""},
    {"unterminated declaration", "<?xml version='1.0'", XmlError::UnterminatedDeclaration, 1, 1, 0, 0,
     "line 1, column 1: declaration or processing instruction without its end \"?>\""},
    {"unterminated document type", "<!DOCTYPE r", XmlError::UnterminatedDocType, 1, 1, 0, 0,
     "line 1, column 1: document type declaration or other \"<!\" markup without its end '>'"},
    {"no name", "<r>< 1/></r>", XmlError::BadName, 1, 6, 5, 1,
     "line 1, column 6: " + kName + "; the tag starts on line 1"},
    {"no name in an end tag", "<r></ r>", XmlError::BadName, 1, 6, 5, 1,
     "line 1, column 6: " + kName + "; the tag starts on line 1"},
    {"no name at the end", "<r/><", XmlError::BadName, 1, 6, 5, 1,
     "line 1, column 6: " + kName + "; the tag starts on line 1"},
    {"no name lines after the '<'", "<r>\n<\r\n\n1/></r>", XmlError::BadName, 4, 1, 8, 2,
     "line 4, column 1: " + kName + "; the tag starts on line 2"},
    {"junk in a tag", "<r a='1' ?>", XmlError::MalformedTag, 1, 10, 9, 1,
     "line 1, column 10: " + kTag + "; the tag starts on line 1"},
    {"tag cut off", "<r a='1'", XmlError::MalformedTag, 1, 9, 8, 1,
     "line 1, column 9: " + kTag + "; the tag starts on line 1"},
    // Names that run to the text's last byte, where the name loop needs its
    // bound.
    {"tag cut off in its name", "<r>\n<abc", XmlError::MalformedTag, 2, 5, 8, 2,
     "line 2, column 5: " + kTag + "; the tag starts on line 2"},
    {"end tag cut off in its name", "<r></r", XmlError::MalformedTag, 1, 7, 6, 1,
     "line 1, column 7: " + kTag + "; the tag starts on line 1"},
    {"declaration inside", "<r><?pi?></r>", XmlError::MisplacedDeclaration, 1, 4, 3, 0,
     "line 1, column 4: " + kAtTheTop},
    {"declaration after a comment", "<!-- c --><?xml?><r/>", XmlError::MisplacedDeclaration, 1, 11, 10, 0,
     "line 1, column 11: " + kAtTheTop},
    {"text after the top", "<r/>\ntrailing", XmlError::UnterminatedText, 2, 1, 5, 0,
     "line 2, column 1: text after the top element that no tag follows"},
    {"too deep",
     [] {
         // The first 98 start tags take 3 bytes each, offsets 0 to 293, so the 99th begins at
         // offset 294, column 295, and that is where the fault is expected.
         std::string strText;
         for (int i = 0; i < 99; ++i) {
             strText += "<a>";
         }
         // Only the innermost element is closed. The others stay open, so the row also fixes that
         // the depth is reported and not the missing end tags.
         return strText + "</a>";
     }(),
     XmlError::TooDeep, 1, 295, 294, 0, "line 1, column 295: elements nested more than 98 deep"},
    {"lone CR ends a line", "<r>\r<a>\r</b></r>", XmlError::MismatchedEndTag, 3, 1, 8, 2,
     "line 3, column 1: end tag </b> does not match <a> opened on line 2"},
    // A fault on a line end is the line's last column, not the next line's
    // start.
    {"fault on a LF", "<a>\n</\n", XmlError::BadName, 2, 3, 6, 2,
     "line 2, column 3: " + kName + "; the tag starts on line 2"},
    {"fault on a lone CR", "<a>\n</\r", XmlError::BadName, 2, 3, 6, 2,
     "line 2, column 3: " + kName + "; the tag starts on line 2"},
    {"fault on a CR LF", "<a>\n</\r\n", XmlError::BadName, 2, 3, 6, 2,
     "line 2, column 3: " + kName + "; the tag starts on line 2"},
    {"UTF-16 LE fault on a lone CR", Widen("<a>\n</\r", WideForm::Utf16LE), XmlError::BadName, 2, 3, 14, 2,
     "line 2, column 3: " + kName + "; the tag starts on line 2"},
};

// Makes strText the content of file, and gives its path.
const std::string& WriteFile(const TempFile& file, const std::string& strText) {
    // Binary mode keeps CR and LF bytes as they are, and the explicit count lets zero bytes
    // through; either change would shift the expected offsets. Opening truncates what an earlier
    // call wrote. The stream is a temporary, so it is flushed and closed at the end of this
    // statement, before the caller reads the file.
    std::ofstream(file.Path(), std::ios::binary).write(strText.data(), static_cast<std::streamsize>(strText.size()));
    return file.Path();
}

// Serves both ways of reading: an empty strPath means that the text came through Parser, any other
// value is the path given to LoadFromFile. The checks are EXPECTs, so one wrong value does not
// hide the others.
void ExpectFault(const KQ_GXMLParser& parser, const Refusal& refusal, const std::string& strPath = std::string()) {
    EXPECT_EQ(parser.GetErrorCode(), refusal.code);
    EXPECT_EQ(parser.GetErrorLine(), refusal.nLine);
    EXPECT_EQ(parser.GetErrorColumn(), refusal.nColumn);
    EXPECT_EQ(parser.GetErrorOffset(), refusal.nOffset);
    EXPECT_EQ(parser.GetErrorStartLine(), refusal.nStartLine);
    // The faults in the table lie in the text itself, so no system error code is expected, even
    // when the text came from a file that was opened and read.
    EXPECT_EQ(parser.GetErrorSystemCode(), 0);
    // A file's message names it first.
    std::string strMessage = refusal.message;
    if (!strPath.empty()) {
        strMessage = "'" + strPath + (refusal.nLine > 0 ? "', " : "': ") + strMessage;
    }
    EXPECT_EQ(parser.GetErrorMessage(), strMessage);
}

// The state expected of a parser that has read nothing yet as well as of one whose last read
// succeeded; the two must look the same.
void ExpectClear(const KQ_GXMLParser& parser) {
    EXPECT_EQ(parser.GetErrorCode(), XmlError::None);
    EXPECT_EQ(parser.GetErrorLine(), 0);
    EXPECT_EQ(parser.GetErrorColumn(), 0);
    EXPECT_EQ(parser.GetErrorOffset(), 0u);
    EXPECT_EQ(parser.GetErrorStartLine(), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "");
}

}  // namespace

// Each row is read twice, from the string and from a file with the same bytes, and must give the
// same fault both times. The file is reused, each row replacing the content of the one before.
TEST(ReadErrors, EachRefusalSaysWhatAndWhere) {
    const TempFile file("read_errors.xml");
    for (const Refusal& refusal : kRefusals) {
        // Names the row in the output of any failure below, including those raised inside
        // ExpectFault, which would otherwise show only that function's lines.
        SCOPED_TRACE(refusal.name);
        KQ_GXMLParser parser;
        // Gives the tree a named root and a child, so that a refused text which had changed
        // anything on its way would show in the printed XML compared below.
        parser.GetCreateRootElement("kept")->AddChildElement("child", 1);
        const std::string strBefore = parser.GetXml();
        EXPECT_EQ(parser.Parser(refusal.text), 0);
        ExpectFault(parser, refusal);
        EXPECT_EQ(parser.GetXml(), strBefore);

        // The row with no bytes goes through Parser only. The rows of whitespace or a lone mark
        // are not empty strings, so they are read from a file too.
        if (!refusal.text.empty()) {
            // A second, fresh parser has no fault yet, so whatever ExpectFault finds in it was set
            // by LoadFromFile and not left over from the read above.
            KQ_GXMLParser fromFile;
            const std::string& strPath = WriteFile(file, refusal.text);
            EXPECT_EQ(fromFile.LoadFromFile(strPath), 0);
            ExpectFault(fromFile, refusal, strPath);
        }
    }
}

TEST(ReadErrors, MessagesNameWhatTheyFound) {
    // Both texts go through the same parser with no successful read between them, so the second
    // message must replace the first one completely.
    KQ_GXMLParser parser;
    // The inner <x/> is already closed when </b> arrives, so the message has to name <a>, the
    // innermost element still open, with that element's own line.
    EXPECT_EQ(parser.Parser("<doc>\n  <a>\n    <x/>\n  </b>\n</doc>"), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "line 4, column 3: end tag </b> does not match <a> opened on line 2");
    EXPECT_EQ(parser.Parser("<doc>\n  <item>\n"), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "line 3, column 1: the text ends before <item>, opened on line 2, is closed");
}

// A message shows at most the first 40 bytes of a name, cut between
// characters and marked, and writes every byte that is not printable UTF-8
// as \xHH: a name may hold any byte from 0x80 on, and the message must stay
// one short line of valid UTF-8 whatever the text holds.
TEST(ReadErrors, MessagesShowNamesShortAndReadable) {
    // Three lengths around the limit of 40 bytes. With n39 in front, the two bytes of \xC3\xA9 are
    // bytes 40 and 41, so the character is dropped whole and 39 bytes remain. With n38 it ends
    // exactly at byte 40 and stays, and only the x after it goes.
    const std::string n38(38, 'n');
    const std::string n39(39, 'n');
    const std::string n40(40, 'n');
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Columns count the raw bytes of the name, not what the message shows: a 40-byte name makes a
    // start tag of 42 bytes, so the end tag is at column 43. The split of EdgeCharacters() at 25
    // has to fall between two characters and leave parts of at most 40 bytes, or the halves would
    // be shown escaped or cut.
    const Case cases[] = {
        {"a name of a megabyte", "<r></" + std::string(1 << 20, 'n') + ">",
         "line 1, column 4: end tag </" + n40 + "...> does not match <r> opened on line 1"},
        {"40 bytes are shown whole", "<" + n40 + "></r>",
         "line 1, column 43: end tag </r> does not match <" + n40 + "> opened on line 1"},
        {"41 are cut", "<" + n40 + "x></r>",
         "line 1, column 44: end tag </r> does not match <" + n40 + "...> opened on line 1"},
        {"a character across the cut goes", "<" + n39 + "\xC3\xA9></r>",
         "line 1, column 44: end tag </r> does not match <" + n39 + "...> opened on line 1"},
        {"a character up to the cut stays", "<" + n38 + "\xC3\xA9x></r>",
         "line 1, column 44: end tag </r> does not match <" + n38 + "\xC3\xA9...> opened on line 1"},
        {"an unclosed element", "<" + std::string(100, 'u') + ">",
         "line 1, column 103: the text ends before <" + std::string(40, 'u') + "...>, opened on line 1, is closed"},
        {"printable UTF-8 as it is", "<\xC3\xA9t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80></r>",
         "line 1, column 15: end tag </r> does not match <\xC3\xA9t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80> opened on "
         "line 1"},
        {"every edge of every length", "<" + EdgeCharacters().substr(0, 25) + "></" + EdgeCharacters().substr(25) + ">",
         "line 1, column 28: end tag </" + EdgeCharacters().substr(25) + "> does not match <\\xc2\\x80" +
             EdgeCharacters().substr(2, 23) + "> opened on line 1"},
        {"bytes that are no UTF-8", "<a\xFF\xFE\x80></a\xC0\xAF\xC3>",
         "line 1, column 7: end tag </a\\xc0\\xaf\\xc3> does not match <a\\xff\\xfe\\x80> opened on line 1"},
        {"surrogates and beyond U+10FFFF", "<a\xED\xA0\x80></a\xF4\x90\x80\x80>",
         "line 1, column 7: end tag </a\\xf4\\x90\\x80\\x80> does not match <a\\xed\\xa0\\x80> opened on line 1"},
        {"a sequence cut short", "<a\xE2\x82></a>",
         "line 1, column 6: end tag </a> does not match <a\\xe2\\x82> opened on line 1"},
        {"line breaks and bidirectional controls", "<a\xC2\x85\xE2\x80\xA8\xE2\x80\xA9></a\xE2\x80\xAE\xE2\x81\xA6>",
         "line 1, column 12: end tag </a\\xe2\\x80\\xae\\xe2\\x81\\xa6> does not match "
         "<a\\xc2\\x85\\xe2\\x80\\xa8\\xe2\\x80\\xa9> opened on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        EXPECT_EQ(parser.Parser(c.text), 0);
        EXPECT_EQ(parser.GetErrorMessage(), c.message);
    }
}

// Random name bytes, valid UTF-8 or not: the name's part in the message
// decodes as UTF-8 (by iconv), holds no character that breaks or reorders a
// line, and gives back the start of the name once its \xHH are undone, the
// whole name or, marked, all of its first 40 bytes but a character cut there.
TEST(ReadErrors, MessagesOfRandomNamesAreReadable) {
    // The fixed seed makes a failure repeatable with the same standard library. The standard fixes
    // the engine's numbers but not how the distributions use them, so another library may build
    // other names.
    std::mt19937 random(2027);
    // Draws an int and casts it, because uniform_int_distribution is not defined for character
    // types.
    const auto Byte = [&random] { return static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(random)); };
    // Mixes plain characters, valid ones that must be escaped (U+2028, U+202E, U+0085), an encoded
    // surrogate, an overlong form and the highest code point. No piece may contain a backslash, a
    // dot or '>': the checks below rely on "\x" and "..." coming from the message alone and on '>'
    // ending the name.
    const std::vector<std::string> pieces = {"a",
                                             "1",
                                             "\xC3\xA9",
                                             "\xE2\x80\xA8",
                                             "\xE2\x80\xAE",
                                             "\xC2\x85",
                                             "\xF0\x9F\x98\x80",
                                             "\xED\xA0\x80",
                                             "\xE0\x80\x80",
                                             "\xF4\x8F\xBF\xBF"};
    // Naming the byte order keeps iconv from writing a byte-order mark first. The output is read
    // back as char32_t, so the order named here must be the machine's own.
    iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    // iconv_open reports failure as -1 cast to its handle type, not as a null pointer.
    ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
    for (int nCase = 0; nCase < 5000; ++nCase) {
        // Starting with a letter keeps the name valid when "1" or no piece at all follows. With up
        // to 30 pieces of 1 to 4 bytes, names run from 1 to 121 bytes, on both sides of the cut.
        std::string strName = "n";
        const int nPieces = std::uniform_int_distribution<int>(0, 30)(random);
        for (int i = 0; i < nPieces; ++i) {
            // Both ends of the range are included, so pieces.size() itself can be drawn. That
            // extra pick stands for one random byte instead of a piece.
            const std::size_t nPick = std::uniform_int_distribution<std::size_t>(0, pieces.size())(random);
            strName += nPick == pieces.size() ? std::string(1, Byte()) : pieces[nPick];
        }
        KQ_GXMLParser parser;
        // The end tag </x> can't match a name that begins with n, so the read is refused and the
        // random name appears in the message as the open element.
        ASSERT_EQ(parser.Parser("<" + strName + "></x>"), 0);
        const std::string strMessage = parser.GetErrorMessage();
        const std::string strBefore = "does not match <";
        const std::size_t nFrom = strMessage.find(strBefore) + strBefore.size();
        const std::size_t nTo = strMessage.rfind("> opened on line 1");
        ASSERT_LT(nFrom, nTo) << strMessage;
        std::string strShown = strMessage.substr(nFrom, nTo - nFrom);

        // A UTF-8 character takes at least one byte, so there are never more codes than bytes in
        // strShown, and iconv can't run out of room.
        std::vector<char32_t> codes(strShown.size() + 1);
        // iconv moves the pointers and lowers the counts it is given, so it gets copies of them;
        // strShown itself is only read and is still needed below.
        char* pIn = &strShown[0];
        std::size_t nIn = strShown.size();
        char* pOut = reinterpret_cast<char*>(codes.data());
        std::size_t nOut = codes.size() * sizeof(char32_t);
        // iconv returns -1 for an invalid sequence and also for one left incomplete at the end, so
        // this catches a character cut in half as well as a stray byte that was not escaped.
        ASSERT_NE(iconv(decoder, &pIn, &nIn, &pOut, &nOut), static_cast<std::size_t>(-1)) << strMessage;
        // nOut now holds the bytes left unused. For a shown name of n and \xC3\xA9, 3 bytes, there
        // is room for 4 codes or 16 bytes; two codes are written, 8 bytes remain, and 4 - 8 / 4 =
        // 2 codes are kept.
        codes.resize(codes.size() - nOut / sizeof(char32_t));
        for (const char32_t c : codes) {
            // Covers the C0 and C1 controls with DEL, the line and paragraph separators, and the
            // bidirectional marks, embeddings, overrides and isolates, which could break the
            // message's line or change the order in which it is displayed.
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
                         c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
                << strMessage;
        }

        // The size test comes first because the subtraction is unsigned and would wrap on a
        // shorter name.
        const bool bCut = strShown.size() >= 3 && strShown.compare(strShown.size() - 3, 3, "...") == 0;
        if (bCut) {
            strShown.resize(strShown.size() - 3);
        }
        std::string strBytes;
        // Turns the shown name back into raw bytes, so that it can be compared with the start of
        // the name that was parsed.
        for (std::size_t p = 0; p < strShown.size(); ++p) {
            // Near the end, compare takes only the characters that are left, so a last single
            // character is simply unequal and nothing is read past the string.
            if (strShown.compare(p, 2, "\\x") == 0) {
                strBytes += static_cast<char>(std::stoi(strShown.substr(p + 2, 2), nullptr, 16));
                // An escape is four characters long: three are skipped here and the fourth by the
                // loop's own step.
                p += 3;
            } else {
                strBytes += strShown[p];
            }
        }
        // Holds for cut and whole names alike; the length checks below then tell how much of the
        // name must be there.
        EXPECT_EQ(strBytes, strName.substr(0, strBytes.size())) << strMessage;
        if (bCut) {
            EXPECT_GT(strName.size(), 40u);
            EXPECT_LE(strBytes.size(), 40u);
            // A character has at most 4 bytes, so dropping one that crosses the limit loses at
            // most 3 of the 40. With 37 bytes in front of \xF0\x9F\x98\x80, exactly those 37
            // remain, the lowest count allowed.
            EXPECT_GT(strBytes.size(), 36u);
        } else {
            EXPECT_EQ(strBytes, strName);
        }
    }
    iconv_close(decoder);
}

// The position is found after any mix of line ends, and near the end of a
// large text.
TEST(ReadErrors, PositionAfterEveryKindOfLineEnd) {
    // The same document is built with each line end. CR LF adds a byte per line to the offset,
    // while the expected line and column stay the same.
    for (const char* pLineEnd : {"\n", "\r\n", "\r"}) {
        // PrintToString writes the control characters as escapes, so the trace shows which line
        // end failed.
        SCOPED_TRACE(testing::PrintToString(pLineEnd));
        const std::string strEnd = pLineEnd;
        std::string strText = "<doc>" + strEnd;
        const int nLines = 20000;
        for (int i = 0; i < nLines; ++i) {
            strText += "  <item n='" + std::to_string(i) + "'>text</item>" + strEnd;
        }
        // The offset of the '<' of the bad tag, taken before its line is appended; the 4 is that
        // line's indentation.
        const auto nOffset = static_cast<unsigned long long>(strText.size() + 4);
        strText += "    <bad a='1' a='2'/>" + strEnd + "</doc>";
        KQ_GXMLParser parser;
        EXPECT_EQ(parser.Parser(strText), 0);
        EXPECT_EQ(parser.GetErrorCode(), XmlError::RepeatedAttribute);
        EXPECT_EQ(parser.GetErrorLine(), nLines + 2);
        // The fault is at the second a, 11 bytes into <bad a='1' a='2'/>: 4 spaces plus 11 bytes
        // put it at column 16, and the same 11 is added to the tag's offset below.
        EXPECT_EQ(parser.GetErrorColumn(), 16);
        EXPECT_EQ(parser.GetErrorOffset(), nOffset + 11);
    }
}

// Each clearing read comes after a refused one on the same parser; without a fault to clear, the
// checks would pass on a parser that never resets anything.
TEST(ReadErrors, SuccessClearsTheLastFault) {
    const TempFile file("read_errors.xml");
    KQ_GXMLParser parser;
    // A parser that has read nothing must already report no fault.
    ExpectClear(parser);
    EXPECT_EQ(parser.Parser("<r><a></b></r>"), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::MismatchedEndTag);
    EXPECT_EQ(parser.Parser("<r/>"), 1);
    ExpectClear(parser);

    // Repeats the pair of a refused and an accepted text through LoadFromFile, which must clear
    // the fault just as Parser does.
    EXPECT_EQ(parser.LoadFromFile(WriteFile(file, "<r a='1' a='2'/>")), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::RepeatedAttribute);
    EXPECT_EQ(parser.LoadFromFile(WriteFile(file, "<r/>")), 1);
    ExpectClear(parser);

    // A text without an element reads, and clears too.
    EXPECT_EQ(parser.Parser(""), 0);
    // The refused empty text just before leaves a fault behind. A comment alone has no element to
    // merge, yet it counts as a successful read and has to clear that fault.
    EXPECT_EQ(parser.Parser("<!-- nothing -->"), 1);
    ExpectClear(parser);
}
