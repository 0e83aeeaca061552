// The public header's binary contract: the declarations of iXmlElement, in
// virtual-table order, and the facade's operations, in declaration order, read
// from the header text and compared signature by signature.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

namespace {

// KQ_TEST_DATA_DIR must expand to a string literal, because it is joined to the rest of the path
// at compile time. The header is opened when the test runs, so it has to be present then and not
// only at build time.
const std::string kHeaderPath = KQ_TEST_DATA_DIR "/../../include/KQ_XMLParser.h";

// A file that can't be opened is recorded as a failure but does not stop the caller, which gets an
// empty string. EXPECT is used because gtest's ASSERT macros return without a value and so only
// fit functions returning void.
std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << strPath;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Angle brackets, braces and colons are not in this set, so a space beside them is kept and must
// agree on both sides of a comparison.
bool IsPunctuation(char c) { return c == '(' || c == ')' || c == ',' || c == '*' || c == '&' || c == '='; }

// Whitespace runs become one space, and no space is kept next to punctuation,
// so line breaks and alignment do not matter.
std::string Normalise(const std::string& strDeclaration) {
    std::string collapsed;
    for (char c : strDeclaration) {
        // The cast is needed because std::isspace is undefined for negative char values. A
        // carriage return counts as whitespace as well, so the binary read in ReadFile gives the
        // same result for either kind of line end.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!collapsed.empty() && collapsed.back() != ' ') {
                collapsed += ' ';
            }
        } else {
            collapsed += c;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < collapsed.size(); ++i) {
        const char c = collapsed[i];
        // Runs are single spaces by now, so one neighbour on each side is enough to look at. For
        // example, "int Parser( const std::string & strXml )" becomes "int Parser(const
        // std::string&strXml)".
        const bool bNextToPunctuation =
            (i > 0 && IsPunctuation(collapsed[i - 1])) || (i + 1 < collapsed.size() && IsPunctuation(collapsed[i + 1]));
        if (c == ' ' && (bNextToPunctuation || i == 0 || i + 1 == collapsed.size())) {
            continue;
        }
        out += c;
    }
    return out;
}

// The body of the class or struct that starts with strOpening, without
// comments and access labels, split into declarations: each ends at ';' or
// with an empty body "{}".
std::vector<std::string> Declarations(const std::string& strHeader, const std::string& strOpening) {
    // The opening is matched letter for letter, spacing and brace included, and the first match
    // wins. Reformatting that line of the header means changing the string the tests pass in.
    const std::size_t nStart = strHeader.find(strOpening);
    EXPECT_NE(nStart, std::string::npos) << strOpening;
    if (nStart == std::string::npos) {
        return {};
    }
    const std::size_t nBody = nStart + strOpening.size();
    // The body ends at the first "};" that starts a line, so an indented nested type does not end
    // it early. If there is none, the count exceeds the remaining text and substr takes everything
    // up to the end.
    const std::string strBody = strHeader.substr(nBody, strHeader.find("\n};", nBody) - nBody);

    std::string strCode;
    std::istringstream lines(strBody);
    for (std::string strLine; std::getline(lines, strLine);) {
        // Without "//" in the line, find gives npos and substr keeps all of it. The line feed that
        // getline removed is put back so that words on neighbouring lines stay apart.
        strCode += strLine.substr(0, strLine.find("//")) + "\n";
    }
    // A label ends in a colon, so it would otherwise be glued to the front of the next
    // declaration. Once the labels are gone, the result no longer tells public members from
    // private ones.
    for (const std::string strLabel : {"public:", "private:", "protected:"}) {
        for (std::size_t n; (n = strCode.find(strLabel)) != std::string::npos;) {
            strCode.erase(n, strLabel.size());
        }
    }

    std::vector<std::string> declarations;
    std::string strCurrent;
    for (std::size_t i = 0; i < strCode.size(); ++i) {
        if (strCode[i] == ';') {
            declarations.push_back(Normalise(strCurrent));
            strCurrent.clear();
        } else if (strCode.compare(i, 2, "{}") == 0) {
            // The empty body stays part of the declaration, so an expected text must carry "{}"
            // too. The extra increment passes over the closing brace.
            declarations.push_back(Normalise(strCurrent + "{}"));
            strCurrent.clear();
            ++i;
        } else {
            strCurrent += strCode[i];
        }
    }
    EXPECT_EQ(Normalise(strCurrent), "") << "text after the last declaration";
    return declarations;
}

TEST(PublicHeader, InterfaceDeclaresTheSlotsInOrder) {
    std::vector<std::string> expected;
    std::istringstream slots(ReadFile(KQ_TEST_DATA_DIR "/iXmlElement.slots"));
    for (std::string strLine; std::getline(slots, strLine);) {
        if (!strLine.empty() && strLine[0] != '#') {
            expected.push_back(Normalise(strLine));
        }
    }
    ASSERT_FALSE(expected.empty());

    const std::vector<std::string> actual = Declarations(ReadFile(kHeaderPath), "struct iXmlElement {");
    // Running to the length of the longer list reports a slot missing or added at the end as well.
    // A declaration inserted in the middle shifts those behind it, so the lowest slot number
    // reported is the place to look.
    for (std::size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)", i < expected.size() ? expected[i] : "(extra)")
            << "slot " << i;
    }
}

TEST(PublicHeader, FacadeDeclaresItsOperationsInOrder) {
    const char* const expected[] = {
        "KQ_GXMLParser()",
        "~KQ_GXMLParser()",
        "int Parser(const std::string& strXml)",
        "int GetXml(std::string& strXml)",
        "std::string GetXml()",
        "int LoadFromFile(const std::string& strFileName)",
        "int SaveToFile(const std::string& strFileName)",
        "iXmlElement* GetRootElement()",
        "iXmlElement* GetCreateRootElement(const std::string& strElementName)",
        // Added in 1.1.0, after the operations of 1.0.0.
        "XmlError GetErrorCode() const",
        "int GetErrorSystemCode() const",
        "int GetErrorLine() const",
        "int GetErrorColumn() const",
        "unsigned long long GetErrorOffset() const",
        "int GetErrorStartLine() const",
        "std::string GetErrorMessage() const",
        // Added in 1.2.0.
        "int GetElementLine(const iXmlElement* pElement) const",
        "int GetElementColumn(const iXmlElement* pElement) const",
        "unsigned long long GetElementOffset(const iXmlElement* pElement) const",
        "std::string GetElementFileName(const iXmlElement* pElement) const",
        "static int ConvertText(const std::string& strText, int& Value)",
        "static int ConvertText(const std::string& strText, unsigned int& Value)",
        "static int ConvertText(const std::string& strText, float& Value)",
        "static int ConvertText(const std::string& strText, double& Value)",
        "static int ConvertText(const std::string& strText, unsigned long long& Value)",
        // Added in 1.3.0.
        "iXmlElement* GetParentElement(const iXmlElement* pElement)",
        "iXmlElement* GetFirstChildElement(const iXmlElement* pElement)",
        "iXmlElement* GetLastChildElement(const iXmlElement* pElement)",
        "iXmlElement* GetNextSiblingElement(const iXmlElement* pElement)",
        "iXmlElement* GetPreviousSiblingElement(const iXmlElement* pElement)",
        "int GetChildElementCount(const iXmlElement* pElement) const",
        "int GetAttributeCount(const iXmlElement* pElement) const",
        "std::string GetAttributeName(const iXmlElement* pElement, int nIndex) const",
        "std::string GetAttributeValue(const iXmlElement* pElement, int nIndex) const",
        "iXmlElement* FindElementByPath(const std::string& strPath)",
        "iXmlElement* FindElementByPath(const std::string& strPath, const iXmlElement* pElement)",
        "int FindElementsByPath(const std::string& strPath, std::vector<iXmlElement*>& vrElements)",
        ("int FindElementsByPath(const std::string& strPath, std::vector<iXmlElement*>& vrElements, "
         "const iXmlElement* pElement)"),
        "static int CheckPath(const std::string& strPath, std::string& strMessage)",
    };
    std::vector<std::string> operations;
    for (const std::string& strDeclaration :
         Declarations(ReadFile(kHeaderPath), "class KQ_XMLPARSER_API KQ_GXMLParser {")) {
        // Data members have no parenthesis and drop out here. Normalise has already turned "=
        // delete" into "=delete", which is why the search text has no space.
        const bool bFunction = strDeclaration.find('(') != std::string::npos;
        const bool bDeleted = strDeclaration.find("=delete") != std::string::npos;
        if (bFunction && !bDeleted) {
            operations.push_back(strDeclaration);
        }
    }
    std::vector<std::string> wanted;
    for (const char* pDeclaration : expected) {
        // Both sides go through Normalise, so the table can be written in the header's own style:
        // "XmlError GetErrorCode() const" is compared as "XmlError GetErrorCode()const".
        wanted.push_back(Normalise(pDeclaration));
    }
    EXPECT_EQ(operations, wanted);
}

}  // namespace
