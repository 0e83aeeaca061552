// The message composed from a fault record, for every code: the file faults
// with the path and the system's reason, the text faults with their place,
// and the plainer forms a record takes when the texts it quotes could not be
// copied. The reader's records and the messages they give are tested from
// real texts in test_read_errors.cpp; this covers what no text can make.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "document/XmlFaults.h"

using KQ::XmlError;

namespace {

// Sets the code, the system's error number and the path; the place and the quoted names keep the
// defaults of zrXmlFault. File faults use it as it is, and TextRecord builds on it.
zrXmlFault Record(XmlError code, int nSystemCode, const std::string& strPath) {
    zrXmlFault fault;
    fault.code = code;
    fault.nSystemCode = nSystemCode;
    fault.strPath = strPath;
    return fault;
}

// A fault inside a text: the system code is 0 and the place is fixed, so that the expected
// messages can share one prefix. nStartLine is where the element or tag began, and stays 0 for
// codes whose message names no such line. strFound is the name in the end tag, strExpected the
// name of the element still open.
zrXmlFault TextRecord(XmlError code, const std::string& strPath, int nStartLine = 0, const std::string& strFound = "",
                      const std::string& strExpected = "") {
    zrXmlFault fault = Record(code, 0, strPath);
    // No expected message quotes the offset; they give the place by line and column alone.
    fault.nOffset = 40;
    fault.nLine = 3;
    fault.nColumn = 5;
    fault.nStartLine = nStartLine;
    fault.strFound = strFound;
    fault.strExpected = strExpected;
    return fault;
}

// The system's wording differs between platforms, so the expected message takes it from strerror
// instead of spelling it out.
std::string Reason(int nSystemCode) { return std::strerror(nSystemCode); }

}  // namespace

TEST(FaultMessages, EveryCode) {
    // Must agree with the line and column that TextRecord sets, and with the path "in.xml" given
    // in the rows that use it.
    const std::string strAt = "'in.xml', line 3, column 5: ";
    struct Case {
        zrXmlFault fault;
        std::string message;
    };
    const Case cases[] = {
        {Record(XmlError::None, 0, ""), ""},
        {Record(XmlError::FileNotOpened, ENOENT, "in.xml"), "cannot open 'in.xml': " + Reason(ENOENT)},
        {Record(XmlError::FileNotRead, ENODEV, "in.xml"), "cannot read 'in.xml': " + Reason(ENODEV)},
        {Record(XmlError::FileNotRegular, 0, "in.xml"), "cannot read 'in.xml': not a regular file"},
        {Record(XmlError::EmptyText, 0, "in.xml"), "'in.xml': the text is empty or only whitespace"},
        {Record(XmlError::EmptyText, 0, ""), "the text is empty or only whitespace"},
        {TextRecord(XmlError::UnclosedElement, "in.xml", 2, "", "a"),
         strAt + "the text ends before <a>, opened on line 2, is closed"},
        {TextRecord(XmlError::MismatchedEndTag, "in.xml", 2, "b", "a"),
         strAt + "end tag </b> does not match <a> opened on line 2"},
        {TextRecord(XmlError::MalformedAttribute, "in.xml", 2),
         strAt + "malformed attribute (a name, '=' and a quoted value); the tag starts on line 2"},
        {TextRecord(XmlError::RepeatedAttribute, "in.xml", 2),
         strAt + "attribute repeated in one tag; the tag starts on line 2"},
        {TextRecord(XmlError::UnterminatedComment, "in.xml"), strAt + "comment without its end \"-->\""},
        {TextRecord(XmlError::UnterminatedCData, "in.xml"), strAt + "CDATA section without its end \"]]>\""},
        {TextRecord(XmlError::UnterminatedDeclaration, "in.xml"),
         strAt + "declaration or processing instruction without its end \"?>\""},
        {TextRecord(XmlError::UnterminatedDocType, "in.xml"),
         strAt + "document type declaration or other \"<!\" markup without its end '>'"},
        {TextRecord(XmlError::BadName, "in.xml", 2),
         strAt + "tag without a valid element name; the tag starts on line 2"},
        {TextRecord(XmlError::MalformedTag, "in.xml", 2),
         strAt + "tag not closed by '>' or \"/>\"; the tag starts on line 2"},
        {TextRecord(XmlError::MisplacedDeclaration, "in.xml"),
         strAt + "declaration or processing instruction after other content or inside an element"},
        {TextRecord(XmlError::UnterminatedText, "in.xml"), strAt + "text after the top element that no tag follows"},
        {TextRecord(XmlError::TooDeep, "in.xml"), strAt + "elements nested more than 98 deep"},
        {Record(XmlError::SaveNotOpened, EACCES, "out.xml"), "cannot open for writing 'out.xml': " + Reason(EACCES)},
        {Record(XmlError::SaveNotWritten, ENOSPC, "out.xml"), "cannot write 'out.xml': " + Reason(ENOSPC)},
        {Record(XmlError::SaveNotClosed, EIO, "out.xml"), "cannot finish writing 'out.xml': " + Reason(EIO)},
        {TextRecord(XmlError::MalformedEncoding, "in.xml"),
         strAt + "malformed UTF-16 or UTF-32 (a lone surrogate, a code above U+10FFFF or a unit cut off)"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a failure, so the trace tells which code failed. The
        // two EmptyText rows share a number and are told apart by their messages.
        SCOPED_TRACE(static_cast<int>(c.fault.code));
        EXPECT_EQ(FaultMessage(c.fault), c.message);
    }
}

// A path or a pair of names that could not be copied is left out, and the
// message says the rest.
TEST(FaultMessages, WithoutTheTextsThatCouldNotBeCopied) {
    struct Case {
        zrXmlFault fault;
        std::string message;
    };
    const Case cases[] = {
        {Record(XmlError::FileNotOpened, ENOENT, ""), "cannot open: " + Reason(ENOENT)},
        {Record(XmlError::FileNotRegular, 0, ""), "cannot read: not a regular file"},
        {Record(XmlError::SaveNotWritten, ENOSPC, ""), "cannot write: " + Reason(ENOSPC)},
        {TextRecord(XmlError::MismatchedEndTag, "", 2), "line 3, column 5: end tag does not match its start tag"},
        {TextRecord(XmlError::UnclosedElement, "", 2), "line 3, column 5: the text ends before the element is closed"},
    };
    for (const Case& c : cases) {
        // Each code occurs once in this table, so its number is enough to find the row.
        SCOPED_TRACE(static_cast<int>(c.fault.code));
        EXPECT_EQ(FaultMessage(c.fault), c.message);
    }
}
