// The reader against tinyxml2 9 (read_reference.h): every text gives the same
// verdict and the same tree, from a string and from a file, into a fresh root
// and into one that already holds a tree. The texts: the tables the other
// tests read, the committed fuzz corpora, and texts made here for every token
// kind and the ways each can be malformed, also cut short at every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "doctype_chains.h"
#include "read_reference.h"
#include "read_texts.h"
#include "refused_texts.h"
#include "test_support.h"
#include "wide_text.h"
#include "xml/DocTypeRule.h"
#include "xml/XmlReader.h"

namespace {

using read_reference::CutDocTypes;
using read_reference::ReadDifference;

// The verdicts of one ExpectSameReading call. A text adds one to exactly one of the two counts, so
// their sum is the number of texts read. The tests put lower limits on them, because a table in
// which both readers refuse everything would agree perfectly and still prove little.
struct Tally {
    int nAccepted = 0;
    int nRefused = 0;
};

// Says whether the texts also go through a file. StringOnly spares a file write per text, and the
// larger generated sets (prefixes, single bytes, random texts) use it; the tables themselves
// mostly keep the default and cover both ways of reading.
enum class Source { StringAndFile, StringOnly };

// Reads every text with the reader and the reference and fails on each
// difference (the first few of them, so that one fault does not flood the
// log). The counts tell whether a table reaches both verdicts.
Tally ExpectSameReading(const std::vector<std::string>& texts, Source source = Source::StringAndFile) {
    const TempFile file("read_oracle.xml");
    const std::string strPath = source == Source::StringAndFile ? file.Path() : std::string();
    Tally tally;
    int nDifferences = 0;
    for (const std::string& text : texts) {
        if (!strPath.empty()) {
            std::ofstream(strPath, std::ios::binary | std::ios::trunc) << text;
        }
        bool bAccepted = false;
        const std::string strDifference = ReadDifference(text, strPath, bAccepted);
        ++(bAccepted ? tally.nAccepted : tally.nRefused);
        if (!strDifference.empty() && ++nDifferences <= 5) {
            ADD_FAILURE() << "reading " << testing::PrintToString(text) << ": " << strDifference;
        }
    }
    EXPECT_EQ(nDifferences, 0) << "texts read differently out of " << texts.size();
    return tally;
}

// Every form with each '@' replaced by piece, for every piece.
std::vector<std::string> Fill(const std::vector<std::string>& forms, const std::vector<std::string>& pieces) {
    // The result holds forms times pieces texts, grouped by form. A form with several '@' gets the
    // same piece in each place: "<r a='@' b=\"@\"/>" with "&lt;" gives "<r a='&lt;' b=\"&lt;\"/>".
    // A form without '@' would come out once per piece, unchanged.
    std::vector<std::string> texts;
    for (const std::string& form : forms) {
        for (const std::string& piece : pieces) {
            std::string text;
            for (const char c : form) {
                // The scan runs over the form and not over the growing text, so an '@' inside a
                // piece is kept as a plain byte. NameBytes depends on this, as '@' is one of the
                // 256 bytes it fills in. The one-character string gives both arms of the
                // conditional the same type.
                text += c == '@' ? piece : std::string(1, c);
            }
            texts.push_back(text);
        }
    }
    return texts;
}

// Every text cut short after each of its bytes.
std::vector<std::string> Prefixes(const std::vector<std::string>& texts) {
    // Lengths run from 0 to one less than the text's size: "<r/>" gives the empty text, "<", "<r"
    // and "<r/", but not "<r/>" itself. The whole text therefore has to be read separately, which
    // the callers do before they pass a table here. The number of results is the sum of the text
    // lengths, which grows fast for long tables.
    std::vector<std::string> prefixes;
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n < text.size(); ++n) {
            prefixes.push_back(text.substr(0, n));
        }
    }
    return prefixes;
}

// Wraps strInner in nDepth elements whose names and attribute values carry their level: Nested(2,
// "t") is "<e0 a='0'><e1 a='1'>t</e1></e0>". With a depth of 0 the inner text comes back alone.
std::string Nested(int nDepth, const std::string& strInner) {
    std::string text;
    for (int i = 0; i < nDepth; ++i) {
        text += "<e" + std::to_string(i) + " a='" + std::to_string(i) + "'>";
    }
    text += strInner;
    // End tags go from the innermost level outwards, or the names would not match their start
    // tags.
    for (int i = nDepth - 1; i >= 0; --i) {
        text += "</e" + std::to_string(i) + ">";
    }
    return text;
}

// Reads the raw bytes: binary mode leaves line ends alone, and istreambuf_iterator, unlike
// istream_iterator, skips no whitespace. A file that can't be opened gives an empty string, not an
// error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The oracle's own rule first: which declarations it cuts out, and which it
// leaves for tinyxml2 to end at their first '>'.
TEST(ReadOracleDocTypeRule, CutsOnlyWhereTheGrammarEndsADeclarationLater) {
    struct Case {
        std::string text;
        std::string replaced;
    };
    const std::vector<Case> cases = {
        {R"(<!DOCTYPE r [<!ENTITY lf "<t>&#xA;</t>">]><r>text</r>)", "<r>text</r>"},
        {R"(<!DOCTYPE r SYSTEM "a>b"><r/>)", "<r/>"},
        {R"(<!DOCTYPE r PUBLIC 'p>' "s>"><r/>)", "<r/>"},
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r/>", "<r/>"},
        {"<!DOCTYPE r [<!-- ]> -->]><r/>", "<r/>"},
        {"<!DOCTYPE r [<?pi ]> ?>]><r/>", "<r/>"},
        {"<!DOCTYPE r [<!ELEMENT r ANY>] \n><r/>", "<r/>"},
        {R"(<!DOCTYPE r[<!ATTLIST r a CDATA "x>y">]><r/>)", "<r/>"},
        {R"(<!DOCTYPE r SYSTEM 's'[<!NOTATION n SYSTEM "n>">]><r/>)", "<r/>"},
        {R"(<!DOCTYPE r [ %p; <!ENTITY % p "<!ELEMENT r ANY>"> ]><r/>)", "<r/>"},
        {"<!DOCTYPE\tr\r\nPUBLIC\n'p'\t's'\n[\n<!ENTITY\te '>'>\n]\n><r/>", "<r/>"},
        // Comments straight after one another; "<!-->" opens a comment that
        // its own "--" does not close.
        {"<!DOCTYPE r [<!--a--><!--b-->]><r/>", "<r/>"},
        {"<!DOCTYPE r [<!-->-->]><r/>", "<r/>"},
        {"<!DOCTYPE r [<!-->]><r/>", "<!DOCTYPE r [<!-->]><r/>"},
        // Several in front of the element, after other nodes.
        {R"(<!DOCTYPE a [<!ENTITY e ">">]><!DOCTYPE b [<!ENTITY e ">">]><r/>)", "<r/>"},
        {"\xEF\xBB\xBF <?xml version='1.0'?>\n<!-- c --><!x>t<![CDATA[c]]><!DOCTYPE r [<!ENTITY e \">\">]>\n<r/>",
         "\xEF\xBB\xBF <?xml version='1.0'?>\n<!-- c --><!x>t<![CDATA[c]]>\n<r/>"},
        {R"(<!DOCTYPE r [<!ENTITY e ">">]>)", ""},
        {"\xEF\xBB\xBFt<!DOCTYPE r [<!ENTITY e \">\">]> \n", "\xEF\xBB\xBFt \n"},
        // The grammar's end is the first '>'.
        {"<!DOCTYPE r><r/>", "<!DOCTYPE r><r/>"},
        {"<!DOCTYPE r [ ]><r/>", "<!DOCTYPE r [ ]><r/>"},
        {"<!DOCTYPE r SYSTEM 's'><r/>", "<!DOCTYPE r SYSTEM 's'><r/>"},
        // Not the grammar's shape: a literal without its keyword, in the
        // subset or after it, a keyword without its literals or whitespace,
        // no name, no whitespace after the name, anything else in the subset.
        {R"(<!DOCTYPE x "a><r>1</r><q/>"><s/>)", R"(<!DOCTYPE x "a><r>1</r><q/>"><s/>)"},
        {R"(<!DOCTYPE"><"></g>)", R"(<!DOCTYPE"><"></g>)"},
        {R"(<!DOCTYPE r [ "]" ]><r/>)", R"(<!DOCTYPE r [ "]" ]><r/>)"},
        {R"(<!DOCTYPE r ["]>"]><r/>)", R"(<!DOCTYPE r ["]>"]><r/>)"},
        {R"(<!DOCTYPE r [<!ENTITY e ">">] "x"><r/>)", R"(<!DOCTYPE r [<!ENTITY e ">">] "x"><r/>)"},
        {R"(<!DOCTYPE r SYSTEM [<!ENTITY e ">">]><r/>)", R"(<!DOCTYPE r SYSTEM [<!ENTITY e ">">]><r/>)"},
        {R"(<!DOCTYPE r SYSTEM"s>"><r/>)", R"(<!DOCTYPE r SYSTEM"s>"><r/>)"},
        {R"(<!DOCTYPE r PUBLIC "p>"><r/>)", R"(<!DOCTYPE r PUBLIC "p>"><r/>)"},
        {R"(<!DOCTYPE r PUBLIC "p""s>"><r/>)", R"(<!DOCTYPE r PUBLIC "p""s>"><r/>)"},
        {R"(<!DOCTYPE r SYSTEMS "s>"><r/>)", R"(<!DOCTYPE r SYSTEMS "s>"><r/>)"},
        {R"(<!DOCTYPE [<!ENTITY e ">">]><r/>)", R"(<!DOCTYPE [<!ENTITY e ">">]><r/>)"},
        {R"(<!DOCTYPEr[<!ENTITY e ">">]><r/>)", R"(<!DOCTYPEr[<!ENTITY e ">">]><r/>)"},
        {R"(<!DOCTYPE r"s>"><r/>)", R"(<!DOCTYPE r"s>"><r/>)"},
        {R"(<!DOCTYPE r [<!ENTITYe ">">]><r/>)", R"(<!DOCTYPE r [<!ENTITYe ">">]><r/>)"},
        {R"(<!DOCTYPE r [<!FOO e ">">]><r/>)", R"(<!DOCTYPE r [<!FOO e ">">]><r/>)"},
        {R"(<!DOCTYPE r [<![INCLUDE[<!ENTITY e ">">]]>]><r/>)", R"(<!DOCTYPE r [<![INCLUDE[<!ENTITY e ">">]]>]><r/>)"},
        {R"(<!DOCTYPE r [% p; <!ENTITY e ">">]><r/>)", R"(<!DOCTYPE r [% p; <!ENTITY e ">">]><r/>)"},
        {R"(<!DOCTYPE r [%p <!ENTITY e ">">]><r/>)", R"(<!DOCTYPE r [%p <!ENTITY e ">">]><r/>)"},
        {R"(<!DOCTYPE r [x<!ENTITY e ">">]><r/>)", R"(<!DOCTYPE r [x<!ENTITY e ">">]><r/>)"},
        // The text ends before the grammar's end.
        {R"(<!DOCTYPE r [<!ENTITY e ">"<r/>)", R"(<!DOCTYPE r [<!ENTITY e ">"<r/>)"},
        {R"(<!DOCTYPE r SYSTEM "a><r/>)", R"(<!DOCTYPE r SYSTEM "a><r/>)"},
        {"<!DOCTYPE r [<!-- ]><r/>", "<!DOCTYPE r [<!-- ]><r/>"},
        {"<!DOCTYPE r [<? ]><r/>", "<!DOCTYPE r [<? ]><r/>"},
        {R"(<!DOCTYPE r [<!ENTITY e ">">])", R"(<!DOCTYPE r [<!ENTITY e ">">])"},
        // Not a document type declaration in front of the first element.
        {R"(<!doctype r [<!ENTITY e ">">]><r/>)", R"(<!doctype r [<!ENTITY e ">">]><r/>)"},
        {R"(<r/><!DOCTYPE r [<!ENTITY e ">">]>)", R"(<r/><!DOCTYPE r [<!ENTITY e ">">]>)"},
        {R"(<r><!DOCTYPE r [<!ENTITY e ">">]></r>)", R"(<r><!DOCTYPE r [<!ENTITY e ">">]></r>)"},
        {R"(</x><!DOCTYPE r [<!ENTITY e ">">]><r/>)", R"(</x><!DOCTYPE r [<!ENTITY e ">">]><r/>)"},
        {R"(<!-- <!DOCTYPE r [<!ENTITY e ">">]> --><r/>)", R"(<!-- <!DOCTYPE r [<!ENTITY e ">">]> --><r/>)"},
        {R"(<?pi <!DOCTYPE r [<!ENTITY e ">">]> ?><r/>)", R"(<?pi <!DOCTYPE r [<!ENTITY e ">">]> ?><r/>)"},
        {R"(<![CDATA[<!DOCTYPE r [<!ENTITY e ">">]>]]><r/>)", R"(<![CDATA[<!DOCTYPE r [<!ENTITY e ">">]>]]><r/>)"},
        {R"(<!x [<!ENTITY e ">">]><r/>)", R"(<!x [<!ENTITY e ">">]><r/>)"},
        {R"(<!-- never closed <!DOCTYPE r [<!ENTITY e ">">]><r/>)",
         R"(<!-- never closed <!DOCTYPE r [<!ENTITY e ">">]><r/>)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutDocTypes(c.text), c.replaced) << testing::PrintToString(c.text);
    }
}

// The declared exception in the reader's own words: the example reads the
// element after the declaration, with its text.
TEST(ReadOracleDocTypeRule, DeclarationWithAnAngleBracketInItsSubsetReadsTheElement) {
    // The first '>' of this text belongs to the <t> inside the entity's quoted value. This test
    // asks the parser directly, without the reference, so it holds the result even if CutDocTypes
    // and the parser should come to share a mistake.
    KQ::KQ_GXMLParser parser;
    // An assertion, because the printed tree says nothing about the declaration if the text was
    // refused.
    ASSERT_EQ(parser.Parser(R"(<!DOCTYPE r [<!ENTITY lf "<t>&#xA;</t>">]><r>text</r>)"), 1);
    EXPECT_EQ(parser.GetXml(), "<r>text</r>\n");
}

// Damaged declarations, whose quotes no longer pair as they did, end at their
// first '>' and read as tinyxml2 reads them, where a rule that takes a
// literal wherever it starts swallows elements. The catalog lost three
// bytes: the closing quotes of its public identifier and of a systemId, and
// a letter of its end tag. tinyxml2 refuses it; such a rule read it as its
// last <public/> alone.
TEST(ReadOracleDocTypeRule, DamagedDeclarationsReadAsTinyxml2ReadsThem) {
    const std::string strCatalog =
        "<?xml version='1.0'?>\n"
        "<!DOCTYPE catalog PUBLIC \"-//OASIS//DTD Entity Resolution XML Catalog V1.0//EN\"\n"
        "    \"http://www.oasis-open.org/committees/entity/release/1.0/catalog.dtd\">\n"
        "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\" prefer=\"public\">\n"
        "<public publicId=\"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
        "        uri=\"docbookx.dtd\"/>\n"
        "<system systemId=\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"\n"
        "        uri=\"docbookx.dtd\"/>\n"
        "<public publicId=\"-//OASIS//ENTITIES DocBook Notations V4.5//EN\"\n"
        "        uri=\"dbnotnx.mod\"/>\n"
        "<!-- End of catalog data -->\n"
        "</catalog>\n";
    std::string strDamaged = strCatalog;
    strDamaged.erase(strDamaged.find("</catalog>") + 6, 1);
    strDamaged.erase(strDamaged.find("xml/4.5/docbookx.dtd\"") + 20, 1);
    strDamaged.erase(strDamaged.find("V1.0//EN\"") + 8, 1);
    ASSERT_EQ(strDamaged.size(), strCatalog.size() - 3);
    struct Case {
        std::string text;
        int nResult;
        std::string printed;
    };
    const Case cases[] = {
        {R"(<!DOCTYPE x "a><r>1</r><q/>"><s/>)", 1, "<r>1</r>\n"},
        {R"(<!DOCTYPE"><"></g>)", 0, ""},
        {strDamaged, 0, ""},
        {strCatalog, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutDocTypes(c.text), c.text);
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        EXPECT_EQ(doc.Parse(c.text.data(), c.text.size()) == tinyxml2::XML_SUCCESS, c.nResult == 1);
        KQ::KQ_GXMLParser parser;
        EXPECT_EQ(parser.Parser(c.text), c.nResult);
        if (!c.printed.empty()) {
            EXPECT_EQ(parser.GetXml(), c.printed);
        }
    }
    ExpectSameReading({cases[0].text, cases[1].text, cases[2].text, cases[3].text});
    KQ::KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(strCatalog), 1);
    EXPECT_EQ(parser.GetRootElement()->GetElementName(), "catalog");
    EXPECT_NE(parser.GetRootElement()->FindChildElement("system"), nullptr);
}

TEST(ReadOracle, DocumentTypeDeclarations) {
    const std::vector<std::string> declarations = {
        "<!DOCTYPE r>",
        "<!DOCTYPE r SYSTEM \"r.dtd\">",
        "<!DOCTYPE r SYSTEM \"a>b\">",
        "<!DOCTYPE r PUBLIC '-//x//y>' 'r>.dtd'>",
        "<!DOCTYPE r [<!ENTITY e \"<t>&#xA;</t>\">]>",
        "<!DOCTYPE r [\n  <!ELEMENT r (#PCDATA)>\n  <!ATTLIST r a CDATA \"x>y\">\n]>",
        "<!DOCTYPE r [<!-- > ] --><?pi > ] ?>]>",
        "<!DOCTYPE r [<!--a--><!--b-->]>",
        "<!DOCTYPE r [<!-->-->]>",
        "<!DOCTYPE r [<!-->]>",
        "<!DOCTYPE r PUBLIC 'p>' \"s\" [ %e; <!NOTATION n SYSTEM 'n>'> ]>",
        "<!DOCTYPE r [<!ENTITY e \">\"> x]>",
        "<!DOCTYPE r \"a>\">",
        "<!DOCTYPE\"><\">",
        "<!DOCTYPE r [ ]>",
        "<!DOCTYPE r [ \"]>\" ]>",
        "<!DOCTYPE r [<!ENTITY e 'x'>] >",
        "<!DOCTYPE r [<!ENTITY e 'x'>",
        "<!DOCTYPE r [\"unterminated>]>",
        "<!DOCTYPE r \"unterminated>",
        "<!DOCTYPE r [<!-- unterminated>]>",
        "<!DOCTYPE r [<?unterminated>]>",
        "<!DOCTYPE r [<!ENTITY e \">\">]",
        "<!doctype r [<!ENTITY e \">\">]>",
        "<!DOCTYPEr[\">\"]>",
        "<!DOCTYPE",
        "<!DOCTYPE r",
        "",
        "<!x>",
        "<!ELEMENT r ANY>",
    };
    const std::vector<std::string> contexts = {
        "@<r>text</r>",
        "@",
        "<?xml version=\"1.0\"?>\n@\n<r/>",
        "\xEF\xBB\xBF@<r/>",
        "<!-- c -->@<r/>",
        "@<?xml version=\"1.0\"?><r/>",
        "@@<r/>",
        "top text@<r/>",
        "top text@",
        "top text@@",
        "top text@ @ ",
        "top text@\n@<r/>",
        "top text@ <",
        " @ \xEF\xBB\xBF<?pi?><r/>",
        "\xEF\xBB\xBF@\xEF\xBB\xBF<r/>",
        "@ <!-- c --> <?pi?> <r a='1'>t<c/></r> ",
        "<r>@</r>",
        "<r>t@u</r>",
        "<r/>@",
        "<r/>@<s/>",
        "</x>@<r/>",
    };
    const std::vector<std::string> texts = Fill(contexts, declarations);
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 50);
    EXPECT_GT(tally.nRefused, 50);
    ExpectSameReading(Prefixes(texts), Source::StringOnly);
}

// Every byte at the start of a name, inside one, around names and values, as
// text and as a value, in element and attribute names, start and end tags.
TEST(ReadOracle, NameBytes) {
    // Besides the single bytes added below, whole characters of two, three and four UTF-8 bytes, a
    // lead byte without its continuation, and a byte order mark where it is not at the start of
    // the text.
    std::vector<std::string> pieces = {"", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\xEF\xBB\xBF"};
    for (int b = 0; b < 256; ++b) {
        // Built as a count and a character, so byte 0 becomes a string of length one; a C string
        // would end there and lose it. The cast carries values above 127 into char.
        pieces.emplace_back(1, static_cast<char>(b));
    }
    // With 262 pieces these 30 forms make 7860 texts. Some forms put the piece into both tags and
    // others into just one of them, so a byte is tested both for being allowed in a name and for
    // making two names differ.
    const std::vector<std::string> forms = {
        "<@/>",
        "<@a/>",
        "<a@/>",
        "<a@b/>",
        "<a@b>t</a@b>",
        "<a@b>t</ab>",
        "<ab>t</a@b>",
        "<r></r@>",
        "<r></@r>",
        "<r/@>",
        "<r @=\"1\"/>",
        "<r @a=\"1\"/>",
        "<r a@=\"1\"/>",
        "<r a@b=\"1\"/>",
        "<r a@b='1' a@b='2'/>",
        "<r a=@\"1\"/>",
        "<r a=\"1\"@/>",
        "<r a='1'@b='2'/>",
        "<r@a=\"1\"/>",
        "<r a='1'></r@a='1'>",
        "<r>@</r>",
        "<r a=\"@\"/>",
        "<r>t@<c/></r>",
        "@<r/>",
        "<r/>@",
        "<!--@--><r/>",
        "<?@?><r/>",
        "<r><![CDATA[@]]></r>",
        "<!@><r/>",
        "<r>&@;</r>",
    };
    const Tally tally = ExpectSameReading(Fill(forms, pieces), Source::StringOnly);
    EXPECT_GT(tally.nAccepted, 1000);
    EXPECT_GT(tally.nRefused, 1000);
}

TEST(ReadOracle, AttributeQuotesAndWhitespace) {
    // Whole tags without a place to fill in. They cover a quote of one kind inside the other, '>'
    // and "/>" inside values, missing or mixed quotes, repeated names, names that differ just in
    // case or punctuation, and attributes on end tags.
    const std::vector<std::string> attributes = {
        "<r a=\"v\"/>",
        "<r a='v'/>",
        "<r a=\"it's\"/>",
        "<r a='say \"hi\"'/>",
        "<r a=\"a>b\" b='/>' c=\"a/b\" d='<' e=\"</r>\"/>",
        "<r a=\"\" b=''/>",
        "<r a=\"v'/>",
        "<r a='v\"/>",
        "<r a=\"v/>",
        "<r a=v/>",
        "<r a/>",
        "<r a=/>",
        "<r =\"v\"/>",
        "<r a==\"v\"/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r a=\"1\" b=\"2\" a=\"3\"/>",
        "<r a=\"1\" A=\"2\" a:a=\"3\" a.a=\"4\"/>",
        "<r a=\"1\"b='2'/>",
        "<r a=\"1\"/ >",
        "<r a=\"1\" / >",
        "<r a=\"1\">t</r a=\"1\">",
        "<r></r a=\"1\" a=\"2\">",
        "<r></r a=\"1\" b>",
        "<r></r a='1'/>",
        "<r a=\"1\">t<c b='x' c='&#65;'>u</c></r>",
        "<r a=\"1\"",
        "<r a=\"1\" ",
        "<r a=\"1\"/",
        "<r a='1' \"/>",
        "<r 1a='1'/>",
        "<r -a='1'/>",
        "<r _a='1' :b='2'/>",
    };
    // The whitespace bytes one by one, among them the vertical tab and form feed that XML itself
    // does not count as whitespace, then CR LF as a pair and a mixed run.
    const std::vector<std::string> spaces = {"", " ", "\t", "\n", "\r", "\r\n", "\v", "\f", "  \t\n\r\n "};
    // The places around the parts of a tag: before and after a name, on both sides of '=', between
    // attributes, inside "/>", and between "</" and the name. The last forms put whitespace
    // between nodes.
    const std::vector<std::string> forms = {
        "<r@a=\"1\"/>",
        "<r a@=\"1\"/>",
        "<r a=@\"1\"/>",
        "<r a=\"1\"@b=\"2\"/>",
        "<r a=\"1\"@/>",
        "<r a=\"1\"@>t</r>",
        "<@r/>",
        "<r>t</@r>",
        "<r>t</r@>",
        "<r@/>",
        "<r/@>",
        "<r a=\"1\"@>t</r@a='1'@>",
        "<r@a@=@'1'@b@=@\"2\"@>",
        "<r>@<c/>@</r>",
        "<r><c/>@<d/>@t</r>",
    };
    std::vector<std::string> texts = Fill(forms, spaces);
    // The whole tags join after the filling, as they hold no '@' and would otherwise be repeated
    // for each kind of whitespace.
    texts.insert(texts.end(), attributes.begin(), attributes.end());
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 40);
    EXPECT_GT(tally.nRefused, 40);
    // Cutting is limited to the whole tags, where a cut can fall inside a name, a quoted value or
    // an end tag.
    ExpectSameReading(Prefixes(attributes), Source::StringOnly);
}

TEST(ReadOracle, LineEnds) {
    // Runs in both orders, because pairing decides the result: "\r\n" can be taken as one line
    // end, while "\n\r" starts with an LF that has no CR in front of it.
    const std::vector<std::string> ends = {"\r", "\n", "\r\n", "\n\r", "\r\r", "\n\n", "\r\n\r\n", "\n\r\n", "\r\r\n"};
    // Line ends meet the start and end of texts, values and CDATA sections, where a pair could be
    // split. The forms with references set a CR that was written as "&#13;" beside a raw line end:
    // filled with "\n", "&#13;@" has a CR and an LF next to each other that came from different
    // sources. A reader that decoded references first and paired line ends afterwards would merge
    // them.
    const std::vector<std::string> forms = {
        "<r>@</r>",
        "<r>a@b</r>",
        "<r>@a@</r>",
        "<r a=\"@\"/>",
        "<r a=\"x@y\" b='@x@'/>",
        "<r><![CDATA[@x@]]></r>",
        "<r>@<c/></r>",
        "<r>x@<c/></r>",
        "<r>@&#65;@&amp;@</r>",
        "<r a='&#13;@&#10;'>&#13;@&#xD;&#xA;</r>",
        "@<r/>@",
        "<r>@<!--@-->@</r>",
        "<?xml version=\"1.0\"?>@<!DOCTYPE r@[@<!ENTITY e \">@\">@]>@<r>@</r>@",
        "<r@a='1'@>x@</r@>",
    };
    const std::vector<std::string> texts = Fill(forms, ends);
    ExpectSameReading(texts);
    ExpectSameReading(Prefixes(texts), Source::StringOnly);
}

TEST(ReadOracle, EntitiesAndCharacterReferences) {
    std::vector<std::string> references = {
        "&amp;",
        "&lt;",
        "&gt;",
        "&quot;",
        "&apos;",
        "&AMP;",
        "&Amp;",
        "&amp",
        "&lt",
        "&am;",
        "&ampx;",
        "&;",
        "&",
        "&&",
        "&amp;amp;",
        "& amp;",
        "&foo;",
        "x & y",
        "a&&b;",
        // Character references: the ranges of UTF-8's encoded lengths,
        // surrogates, zero, past U+10FFFF, past 32 and 64 bits, malformed.
        "&#",
        "&#;",
        "&#x",
        "&#x;",
        "&#X41;",
        "&#x41;",
        "&#65;",
        "&#065;",
        "&#0;",
        "&#x0;",
        "&#00;",
        "&#9;",
        "&#10;",
        "&#13;",
        "&#xD;",
        "&#32;",
        "&#127;",
        "&#128;",
        "&#x7FF;",
        "&#x800;",
        "&#xFFFF;",
        "&#xFFFE;",
        "&#x10000;",
        "&#x10FFFF;",
        "&#x110000;",
        "&#1114111;",
        "&#1114112;",
        "&#xD7FF;",
        "&#xD800;",
        "&#xDBFF;",
        "&#xDC00;",
        "&#xDFFF;",
        "&#xE000;",
        "&#55296;",
        "&#57343;",
        "&#4294967296;",
        "&#4294967361;",
        "&#x100000041;",
        "&#xFFFFFFFF;",
        "&#x1FFFFFFFF;",
        "&#18446744073709551681;",
        "&#-65;",
        "&#+65;",
        "&# 65;",
        "&#65 ;",
        "&#x-41;",
        "&#xG;",
        "&#65a;",
        "&#x41g;",
        "&#a;",
        "&#X;",
        "&#xx41;",
        "&#;;",
        "&#65;;",
        "&#65",
        "&#x41",
        "&#65&#66;",
        "&#&#65;",
        "&&#65;",
        "&#6&#x35;;",
        "&#x 41;",
        "&#xa;",
        "&#xAbCd;",
        "&#1",
        "&#x1",
        "&lt;&#60;&#x3c;&gt;",
        "&#60;r/&#62;",
        // Huge digit runs, with and without their ';'.
        "&#" + std::string(200, '1') + ";",
        "&#x" + std::string(100, 'f') + ";",
        "&#" + std::string(100, '0') + "65;",
        "&#x" + std::string(100, '0') + "41;",
        "&#" + std::string(300, '9'),
        // Each digit's place value wraps in 32 bits, and so does its product
        // with the digit: 8 * 10^29 wraps to 0.
        "&#8" + std::string(29, '0') + "65;",
        "&#2" + std::string(31, '0') + ";",
    };
    std::string strRun;
    for (int i = 0; i < 60; ++i) {
        strRun += "&#1";
    }
    references.push_back(strRun);
    references.push_back(strRun + ";");
    // Values that decode to about the 256 bytes the decoder holds itself,
    // and to far more, their last bytes written after an entity.
    for (const std::size_t nPad : {250, 251, 252, 255, 256, 257, 1000, 5000}) {
        references.push_back(std::string(nPad, 'v') + "&amp;\r\n&#x10000;&lt;");
    }
    const std::vector<std::string> forms = {
        "<r>@</r>",
        "<r>x@y</r>",
        "<r a=\"@\"/>",
        "<r a='x@y'/>",
        "<r><![CDATA[@]]></r>",
        "<r><c/>@</r>",
        "<r>@<c/></r>",
        "<r>@",
        "<r a=\"@",
        "<r><!--@--></r>",
        "<r>@@</r>",
        "<r a='@' b=\"@\"/>",
        "<r>@</r>@<s>@</s>",
        "<r>@<![CDATA[@]]>@</r>",
    };
    const std::vector<std::string> texts = Fill(forms, references);
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 500);
    ExpectSameReading(Prefixes(Fill({"<r a='@'>@</r>"}, references)), Source::StringOnly);
}

// Comments, CDATA sections, declarations, processing instructions and the
// other tokens, whole and broken, in every position of a document.
TEST(ReadOracle, TokensInEveryPosition) {
    const std::vector<std::string> tokens = {
        // Comments.
        "<!---->",
        "<!-- c -->",
        "<!--->",
        "<!-- a -- b -->",
        "<!--a--->",
        "<!-- > -->",
        "<!-- <r> -->",
        "<!-- never closed",
        "<!-",
        "<!--",
        "<!-- -- >",
        "<!--\r\n-->",
        // CDATA.
        "<![CDATA[]]>",
        "<![CDATA[x]]>",
        "<![CDATA[]]]>",
        "<![CDATA[a]]]]>",
        "<![CDATA[<&amp;>]]>",
        "<![CDATA[\r\n\r]]>",
        "<![CDATA[ never closed",
        "<![CDATA",
        "<![cdata[x]]>",
        "<![CDATA[]]",
        "<![CDATA[ ]]>",
        "<![CDATA[]]>]]>",
        "<![",
        // Declarations and processing instructions.
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
        "<?"
        "?>",
        "<?pi?>",
        "<?pi a > b?>",
        "<?pi never closed",
        "<?",
        "<?xml?>",
        "<? ?>",
        "<?pi ?>?>",
        "<?pi\r\n?>",
        // Document type declarations and other declarations.
        "<!DOCTYPE r>",
        "<!DOCTYPE r [<!ENTITY e \">\">]>",
        "<!x>",
        "",
        "<!",
        "<!DOCTYPE r",
        // Elements, end tags and text.
        "<c/>",
        "<c>t</c>",
        "<c a='1'>t<d/></c>",
        "<c>",
        "</c>",
        "</r>",
        "<c></d>",
        "< c/>",
        "<c/ >",
        "<r/>",
        "t",
        " ",
        "\r\n",
        "&amp;",
        "&#65;",
        "]]>",
        ">",
        "<",
        "</",
        "<c",
        "&",
    };
    // The last two contexts are unbalanced and leave it to the token to complete them: "<r>@"
    // filled with "</r>" becomes the whole element "<r></r>", and with "<c/>" it stays open. The
    // others show a token next to the declaration, a comment, text, a child and the root's own
    // tags.
    const std::vector<std::string> contexts = {
        "@<r/>",
        "<?xml version=\"1.0\"?>@<r/>",
        "@<?xml version=\"1.0\"?><r/>",
        "\xEF\xBB\xBF@<r/>",
        " \n@\n<r/>",
        "<!-- c -->@<r/>",
        "<!DOCTYPE r>@<r/>",
        "<r>@</r>",
        "<r>@t</r>",
        "<r>t@</r>",
        "<r>t@u</r>",
        "<r><c/>@</r>",
        "<r>@<c/></r>",
        "<r a='1'>@<c>x</c>@</r>",
        "<r><c>@</c></r>",
        "<r/>@",
        "<r/>@<s/>",
        "<r/><s/>@",
        "@",
        "<r>@",
        "@</r>",
    };
    const std::vector<std::string> texts = Fill(contexts, tokens);
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 300);
    EXPECT_GT(tally.nRefused, 300);
    // Cuts after each byte also produce the broken beginnings of tokens that the table lists just
    // whole, in each of the contexts.
    ExpectSameReading(Prefixes(texts), Source::StringOnly);
}

TEST(ReadOracle, EndTagsAndTopLevel) {
    // End tags that differ from the start tag in case, length or prefix, that close elements in
    // the wrong order, or that stand before, behind or without a root. Pairs such as "</r >" and
    // "</ r>" differ in where the whitespace stands. Some rows go on with junk or a second element
    // behind the first one.
    const std::vector<std::string> texts = {
        "<r></s>",
        "<r></R>",
        "<r></r >",
        "<r></r\n>",
        "<r></ r>",
        "</r>",
        "</r><r/>",
        "<r/></r>",
        "<r/></s>",
        "<r></r/>",
        "<r></>",
        "<r></r",
        "<r><c></r></c>",
        "<r><c/></c></r>",
        "<r>t</r></r>",
        "<r></rr>",
        "<rr></r>",
        "<r></r>junk",
        "<r></r>junk<",
        "<r/></r></x>junk<",
        "<a:b></a:b>",
        "<a:b></a>",
        "<r><c></c></r><s>",
        "<r/><s>",
        "<r/>text",
        "<r/>text<s/>",
        "text",
        "text<r/>",
        " text <r/>",
        "<r/>\n\n",
        "<r/><r/>",
        "<r>a</r><r>b</r>",
        "<r><c></c ></r>",
        "<r><c></c\t\r\n></r>",
        "<r><c></c x></r>",
        "<r/ >",
        "<r / >",
        "<r /  >",
        "<r//>",
        "<r/ />",
        "<r>\xEF\xBB\xBF</r>",
        "<r/>\xEF\xBB\xBF",
    };
    ExpectSameReading(texts);
    ExpectSameReading(Prefixes(texts), Source::StringOnly);
}

TEST(ReadOracle, ByteOrderMarks) {
    const std::string kMark = "\xEF\xBB\xBF";
    std::vector<std::string> texts = {
        kMark + "<r/>",
        " " + kMark + "<r/>",
        kMark + kMark + "<r/>",
        "\xEF\xBB<r/>",
        "\xEF<r/>",
        kMark,
        kMark + " ",
        " " + kMark + " \n",
        kMark + "\t\r\n\v\f",
        kMark + "\0<r/>",
        kMark + "<!-- c -->",
        kMark + "<?xml version='1.0'?>\n<r>t</r>",
        "\t" + kMark + "<?xml version='1.0'?><r/>",
        kMark + "text<r/>",
        kMark + " " + kMark + "<r/>",
        "\n\n" + kMark + "\n\n<r/>\n",
        "<r/>" + kMark,
        "<r>" + kMark + "</r>",
        // UTF-16 and UTF-32 marks: the text is converted first, and its zero
        // bytes don't end it.
        "\xFE\xFF<r/>",
        "\xFF\xFE<r/>",
        "\xFF\xFEx<r/>",
        "\xFE\xFF"
        "a<r/>",
        std::string("\xFF\xFE<\0r\0/\0>\0", 10),
        std::string("\0\0\xFE\xFF", 4),
        std::string("\xFF\xFE\0\0<r/>", 8),
        "\xFE\xFF",
        "\xFF\xFE",
        kMark + "\xFE\xFF<r/>",
    };
    for (const WideForm form : kWideForms) {
        for (const std::string& strOriginal :
             {std::string("<r a='1'>t<c/></r>"), std::string("<r>\xC3\xA9</b>"), std::string("<r/>\0<<")}) {
            texts.push_back(Widen(strOriginal, form));
        }
        texts.push_back(Widen("<r/>", form) + "\xFF");
    }
    ExpectSameReading(texts);
}

// tinyxml2 counts the document as a level and refuses a text that reaches
// its limit: 98 levels read, 99 are refused. An empty-element tag opens no
// level.
TEST(ReadOracle, NestingDepth) {
    // The depths run from 95 to 101, so both sides of the limit are tried with each kind of
    // content.
    std::vector<std::string> texts;
    for (int nDepth = 95; nDepth <= 101; ++nDepth) {
        // The contents differ in what they add to the depth. "<leaf>x</leaf>" is a level of its
        // own, so it reaches the limit one wrapper earlier than "<leaf/>": with 98 wrappers
        // "<leaf/>" is still read, while an element with a separate end tag is refused.
        for (const std::string& strInner : {std::string(), std::string("t"), std::string("<leaf/>"),
                                            std::string("<leaf>x</leaf>"), std::string("<!-- c -->")}) {
            texts.push_back(Nested(nDepth, strInner));
            // A neighbour in front of or behind the deep element shows whether the level count
            // returns to where it was once an element is closed.
            texts.push_back("<?xml version='1.0'?>" + Nested(nDepth, strInner) + "<after/>");
            texts.push_back("<first/>" + Nested(nDepth, strInner));
        }
        // The '@' marks the middle, and the text is cut there, which leaves start tags without an
        // end tag. For a depth of 95 it ends with "<e94 a='94'>". Such a text can fail for its
        // depth or for its missing end tags, and both readers have to agree on it.
        const std::string strOpen = Nested(nDepth, "@");
        texts.push_back(strOpen.substr(0, strOpen.find('@')));
    }
    ExpectSameReading(texts);

    // The border itself, asked of the parser without the reference. The two texts differ just in
    // how the innermost element is written.
    KQ::KQ_GXMLParser deepest;
    EXPECT_EQ(deepest.Parser(Nested(98, "<leaf/>")), 1);
    KQ::KQ_GXMLParser tooDeep;
    EXPECT_EQ(tooDeep.Parser(Nested(98, "<leaf></leaf>")), 0);
}

// The texts that the other test files read, so that every one of them is
// also held to tinyxml2.
TEST(ReadOracle, TextsOfTheOtherTests) {
    using namespace std::string_literals;
    std::vector<std::string> texts = {
        // Reading.
        R"(<new id="2" k="v"><c>x</c><d/></new>)",
        "<r>new<x/></r>",
        "<r><b>new</b><b>newer</b></r>",
        "<r><a><b><x>3</x></b><x>2</x></a><x>1</x></r>",
        R"(<r a="1"><c>v</c></r>)",
        "<r>text</r>",
        "<r><!--c-->text</r>",
        "<r><c/>text</r>",
        "<r>first<c/>second</r>",
        "<r>t<!--c-->more</r>",
        "<r><![CDATA[]]></r>",
        "<r><![CDATA[&amp; <x> &#65;]]></r>",
        "<r><![CDATA[a\r\nb]]></r>",
        "<r> \n\t </r>",
        "<r>  <c/>  </r>",
        "<r/>",
        "<r>  a b\n</r>",
        "<r>a\r\nb\n\rc\rd</r>",
        "<r>&amp;&lt;&gt;&quot;&apos;</r>",
        "<r>&#65;&#x42;&#xE9;</r>",
        "<r>\xE2\x82\xAC 5</r>",
        "\xEF\xBB\xBF<r>text</r>",
        "<?xml version=\"1.0\"?><!--c--><r>text</r>",
        "<r>\n  <a>\n    <b> x </b>\n  </a>\n</r>",
        "<r b=\"x&amp;&#65;&lt;&quot;\" a='  sp\r\n\t' ns:c=\"&apos;\"/>",
        "<?xml version=\"1.0\"?><!-- only a comment -->",
        "<!-- c -->",
        "<?xml version=\"1.0\"?>",
        "\xEF\xBB\xBF<!-- c -->",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n",
        "<?xml version=\"1.0\"?><?xml-stylesheet href=\"s.css\"?>\n<r>v</r>",
        "<a x=\"1\">one</a><b y=\"2\"><c/></b>",
        "<r>v</r>\0<<<"s,
        R"(<r a="1">v<c><d>x</d></c></r>)",
        R"(<r b="2"><e/><f></r>)",
        R"(<new n="1" m="2">text<c a="x">one<d/></c><c>two</c></new>)",
        // Hostile bytes.
        "<r a0=\"0\" a1=\"1\" a0=\"again\"/>",
        "<a>x</a>\0<b>never closed"s,
        "\0<a/>"s,
        "<a>x\0</a>"s,
        "<a b=\"1\0\"/>"s,
        "<r a=\"x&#13;y\">p&#13;q&#xD;&#10;</r>",
        // Files.
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<doc a=\"1\">\r\n  <item>v\r\nw</item>\r\n</doc>\r\n",
        "<doc><open></doc>",
        " \r\n\t\n",
        "<other/>",
        // Allocation failure.
        "<imported-root-with-a-long-name attribute-with-a-long-name=\"read &amp; merged into the root\" n=\"5\">"
        "text of the imported root element"
        "<item-with-a-long-name a=\"1\" b=\"a value that needs the heap\">first imported item text"
        "</item-with-a-long-name><!-- a comment that is not imported -->"
        "<item-with-a-long-name><![CDATA[second imported item <in CDATA>]]>"
        "<leaf-with-a-long-name>leaf of the second imported item</leaf-with-a-long-name>"
        "</item-with-a-long-name></imported-root-with-a-long-name>",
    };
    const std::vector<std::string> refused = RefusedTexts();
    texts.insert(texts.end(), refused.begin(), refused.end());
    for (const std::string& strBad :
         {"\x80"s, "\xC0\x80"s, "\xFF\xFE"s, "\xE2\x82"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s}) {
        texts.push_back("<n" + strBad + " v=\"" + strBad + "\">" + strBad + "</n" + strBad + ">\n");
    }
    for (const char* strText : {"&foo;", "x & y", "&", "&amp", "a&&b;", "&lt", "&unknown"}) {
        texts.push_back(std::string("<r a=\"") + strText + "\">" + strText + "</r>");
    }
    // Long texts: many attributes on one tag, and runs of references that
    // don't decode, in each place a value can stand.
    std::string strWide = "<doc>\r\n<item";
    std::string strAttributes;
    for (int i = 0; i < 4000; ++i) {
        strWide += " a" + std::to_string(i) + "=\"&#x41;\r\n\"";
        strAttributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    texts.push_back(strWide + "/>\r\n</doc>");
    texts.push_back("<r" + strAttributes + "/>");
    texts.push_back("<r></r" + strAttributes + ">");
    texts.push_back("<r" + strAttributes + " a0=\"again\"/>");
    texts.push_back("<r></r" + strAttributes + " a3999=\"again\">");
    std::string strReferences;
    for (int i = 0; i < 40000; ++i) {
        strReferences += "&#1";
    }
    for (const char* form : {"<r>@</r>", "<doc><r>@</r><item>p</item></doc>", "<r><c/>@</r>", "<r><!--@--></r>",
                             "<r><![CDATA[@]]></r>", "<r a='@'/>"}) {
        texts.push_back(Fill({form}, {strReferences}).front());
    }
    texts.push_back(ReadFile(KQ_TEST_DATA_DIR "/../../examples/data/inventory.xml"));
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 60);
    EXPECT_GT(tally.nRefused, 30);
}

// Attributes in the form used by the wide cases: names n<i>, values <i>, one
// space before each, or none where bTight is set.
std::string Attributes(int nFirst, int nCount, bool bTight = false) {
    std::string text;
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        // Attributes(3, 2) is ' n3="3" n4="4"', and with bTight ' n3="3"n4="4"'. The first
        // attribute keeps its space in both cases, or it would run into the tag name in front of
        // it. The parentheses around the name make it a std::string before it is added, since two
        // C strings can't be added to each other.
        text += (bTight && i > nFirst ? "" : " ") + ("n" + std::to_string(i)) + "=\"" + std::to_string(i) + "\"";
    }
    return text;
}

std::string Attribute(const std::string& strName, const std::string& strValue) {
    // The value is passed with its quotes, so the caller chooses their kind and can hold the other
    // kind inside.
    return " " + strName + "=" + strValue;
}

// Tags of many attributes, about a multiple of 32 of them, with repeated
// names near and far, in every kind of tag and node.
constexpr int kGroup = 32;

TEST(ReadOracle, ManyAttributes) {
    // Attributes that break the plain n<i> pattern: good and bad references, a "/>" inside quotes,
    // line ends, spaces around '=', empty values, and names with punctuation or bytes above 127.
    const std::string strValues =
        Attribute("e", "\"&lt;&amp;&#65;&#x42;&#x;&#;&bogus;&#1\"") + Attribute("q", "'say \"hi\" > /> <'") +
        Attribute("d", "\"it's\r\nx\ry\n\"") + std::string(" s = \"spaced\"") + Attribute("u", "'\xC3\xA9\xFF'") +
        Attribute("x:y.z-1", "\"\"") + Attribute("_", "''") + Attribute("\xC3\xA9t\xC3\xA9", "\"1\"");
    // Two groups of 32 and five more: 69 attributes, n0 to n68.
    const std::string strWide = Attributes(0, 2 * kGroup + 5);
    // The ranges overlap where a repeated name is wanted. Attributes(0, 32) followed by
    // Attributes(31, 5) has n31 twice in a row, across the border of a group, while strWide
    // followed by Attributes(0, 1) repeats n0 after 69 attributes. "n10x" merely begins like n10
    // and is a name of its own. In comments, CDATA, declarations and plain text the same
    // repetition stands where there are no attributes to compare.
    const std::vector<std::string> texts = {
        "<r" + Attributes(0, kGroup) + "/>",
        "<r" + Attributes(0, kGroup + 1) + "/>",
        "<r" + strWide + ">t</r>",
        "<r" + Attributes(0, 3 * kGroup, true) + "/>",
        "<r\t" + Attributes(0, kGroup) + "\r\n\t" + Attributes(kGroup, 9) + " \n/>",
        "<r" + Attributes(0, kGroup - 3) + strValues + Attributes(kGroup, kGroup) + ">v</r>",
        "<r" + Attributes(0, kGroup) + Attributes(kGroup - 1, 5) + "/>",
        "<r" + strWide + Attributes(0, 1) + "/>",
        "<r" + Attributes(0, 3) + Attributes(2, kGroup) + "/>",
        "<r" + Attributes(0, kGroup) + " n10x='1'/>",
        "<r" + Attributes(0, kGroup) + " n" + Attributes(kGroup + 1, 3) + "/>",
        "<r" + Attributes(0, kGroup - 1) + " m=v" + Attributes(kGroup, 3) + "/>",
        "<r" + Attributes(0, kGroup + 4) + " m=\"v/>",
        "<r" + Attributes(0, kGroup) + " 1a=\"v\"/>",
        "<r" + Attributes(0, kGroup) + "\"/>",
        "<r" + strWide,
        "<r" + strWide + "/",
        "<r><c></c" + strWide + "></r>",
        "<r></r" + strWide + Attributes(7, 1) + ">",
        "<r></c" + strWide + "/><d" + strWide + "/></r>",
        "<r/></r" + strWide + ">junk<",
        "<r/></r" + strWide + Attributes(9, 1) + ">",
        "<r/></r><s" + strWide + "n0='1'/>",
        "<r></s" + strWide + ">",
        "<r><!--<c" + strWide + Attributes(0, 1) + "/>--></r>",
        "<r><![CDATA[<c" + strWide + Attributes(0, 1) + "/>]]></r>",
        "<?xml" + strWide + Attributes(0, 1) + "?><r/>",
        "<!DOCTYPE r" + strWide + Attributes(0, 1) + "><r/>",
        "<r>n0=\"0\" n0=\"0\"" + strWide + "</r>",
        "<r" + strWide + "><a" + strWide + "><b/><c" + strWide + "/></a><d" + strWide + ">x</d></r>",
        "<r/><s" + strWide + "/>",
        "<r/><s" + strWide + Attributes(3, 1) + "/>",
        "\xEF\xBB\xBF<?xml version='1.0'?>\n<r" + strWide + "/>",
        "<r/>" + std::string(1, '\0') + "<s" + strWide + Attributes(3, 1) + "/>",
    };
    const Tally tally = ExpectSameReading(texts);
    EXPECT_GT(tally.nAccepted, 10);
    EXPECT_GT(tally.nRefused, 10);
}

// Names that the reader's hash puts into one slot of any table of up to 4096
// slots, so that a tag of them runs out of its probe budget and the names
// are sorted: the repeat reported must still be the first in the text, not
// the first in sorted order nor a later one of a name used three times.
TEST(ReadOracle, RepeatedNamesFoundBySorting) {
    std::vector<std::string> names;
    for (std::size_t i = 0; names.size() < 64; ++i) {
        std::string strName = "c" + std::to_string(i);
        if ((ReadNameHash(strName) & 4095) == (ReadNameHash("c0") & 4095)) {
            names.push_back(std::move(strName));
        }
    }
    std::string strTag = "<r";
    for (const std::string& strName : names) {
        strTag += " " + strName + "='1'";
    }
    // names[2] again at the first repeat, and once more; names[1] and
    // names[0] (sorted in front of it) later.
    const std::string strRepeatAt = strTag + " " + names[2] + "='2'";
    const std::string strRepeated = strRepeatAt + " " + names[2] + "='3' " + names[1] + "='2' " + names[0] + "='2'/>";
    KQ::KQ_GXMLParser parser;
    EXPECT_EQ(parser.Parser(strRepeated), 0);
    EXPECT_EQ(parser.GetErrorCode(), KQ::XmlError::RepeatedAttribute);
    EXPECT_EQ(parser.GetErrorOffset(), strRepeatAt.size() - names[2].size() - 4);
    EXPECT_EQ(parser.Parser(strTag + "/>"), 1);
    ExpectSameReading({strRepeated, strTag + "/>", strTag + " " + names[63] + "='2'/>"});
}

// A text that ends in the middle of "/>": the byte after the text is never
// read, whatever it is.
TEST(ReadOracle, TextEndingInASlash) {
    for (const std::string text : {"<r/>", "<r a='1'/>", "<r><c/></r>"}) {
        const std::string_view cut(text.data(), text.find("/>") + 1);
        KQ::KQ_GXMLParser parser;
        zrReadFault fault;
        std::string strConverted;
        EXPECT_EQ(
            ReadXmlText(cut, 0, nullptr, static_cast<zrXmlElement&>(*parser.GetRootElement()), fault, strConverted), 0)
            << cut;
        EXPECT_EQ(fault.code, KQ::XmlError::MalformedTag) << cut;
    }
    ExpectSameReading({"<r/", "<r a='1'/", "<r><c/"});
}

// Random texts full of tags of many attributes: names from a few spellings,
// sometimes used twice near or far; values with references, both quotes, '>'
// and CR/LF; no whitespace between attributes now and then; broken
// attributes; end tags with attributes; the same bytes inside comments, CDATA
// and declarations.
class WideMaker {
public:
    // The start value fixes the sequence of the generator, so the same seed in the same build
    // makes the same texts again, and a failure can be repeated.
    explicit WideMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        // The element always follows this beginning, so each text has at least one tag; a tail
        // comes in one text of four.
        std::string text = Pick({"", "\n", "<?xml version='1.0'?>", "<!DOCTYPE r>"});
        Element(text, 0);
        if (Chance(4)) {
            // The list is built in full before one entry is picked, so both attribute lists are
            // made, and use up random numbers, even if neither ends up in the text. Reordering or
            // adding entries therefore changes the texts that follow for the same seed.
            text += Pick({"<s" + Attributes() + "/>", "</r" + Attributes() + ">", "<!--x-->", " "});
        }
        return text;
    }

private:
    // Appends one element to the text and calls itself for children. The name is kept for the end
    // tag, so the two tags match, and the faults come from broken attributes and from the stray
    // tags.
    void Element(std::string& text, int nDepth) {
        const std::string name = Pick({"r", "a", "x:y"});
        text += "<" + name + Attributes();
        if (Chance(4)) {
            text += "/>";
            return;
        }
        text += '>';
        // The depth has no hard limit, but it ends by itself. From level 2 on there are 0 or 1
        // nodes, so half a node on average; a third of the nodes are elements, and three quarters
        // of the elements have content. That leaves one further level for about every eighth
        // element.
        const int nNodes = Between(0, nDepth >= 2 ? 1 : 3);
        for (int i = 0; i < nNodes; ++i) {
            switch (Between(0, 5)) {
                case 0:
                case 1: Element(text, nDepth + 1); break;
                case 2: text += "<!--<c" + Attributes() + "/>-->"; break;
                case 3: text += "<![CDATA[<c" + Attributes() + ">]]>"; break;
                // A complete "<c>" whose end tag carries the attributes, closed half of the time
                // with "/>".
                case 4: text += "<c></c" + Attributes() + (Chance(2) ? "/>" : ">"); break;
                default: text += Pick({"t", " ", "&#65;&lt;", "\r\n"}); break;
            }
        }
        // One end tag in six also carries attributes, behind a name that matches.
        text += "</" + name + (Chance(6) ? Attributes() : "") + ">";
    }

    std::string Attributes() {
        // The counts lie at and next to multiples of 32: 31, 32, 33, 65 and 96, besides a few
        // small ones. The type has to be named, because a template can't deduce it from a braced
        // list.
        const int nCount = Pick<int>({0, 1, 3, kGroup - 1, kGroup, kGroup + 1, 2 * kGroup + 1, 3 * kGroup});
        std::string text;
        // One list in twelve gets a fault. The drawn place may equal nCount, which the loop does
        // not reach, so a few of these lists stay whole; with no attributes that is the only
        // possible outcome.
        const int nBroken = Chance(12) ? Between(0, nCount) : -1;
        for (int i = 0; i < nCount; ++i) {
            if (i == nBroken) {
                // The fault goes in front of attribute i, and the good attributes go on behind it.
                // What it does depends on them: " b='" opens a value that runs on until the next
                // single quote.
                text += Pick({" b", " b=", " b=x", " \"", " 1=''", " b='", " >", "/"});
            }
            // One separator in eight is left out, but not the first, which parts the attributes
            // from the tag name, and not the one behind a broken " b=".
            if (!Chance(8) || text.empty() || text.back() == '=') {
                text += Pick({" ", "\n", "\t", "  "});
            }
            // Now and then a name used before: just before, or anywhere.
            const int nName = Chance(300) ? (Chance(2) ? std::max(i - 1, 0) : Between(0, i)) : i;
            // The prefix follows from the number, so one number has one spelling: 4 is "n4" and 5
            // is "n.5". Using a number again therefore repeats the name exactly, and different
            // numbers can't collide. With one draw in 300 per attribute, about a quarter of the
            // lists of 96 attributes draw an earlier place.
            const char* const kPrefixes[] = {"n", "n.", "_:", "\xC3\xA9"};
            text += kPrefixes[nName % 4] + std::to_string(nName);
            text += Pick({"=", " = ", "=\n"});
            const std::string quote = Chance(3) ? "'" : "\"";
            text += quote + Value(quote) + quote;
        }
        return text;
    }

    // A value that the quote closes.
    std::string Value(const std::string& quote) {
        std::string value;
        const int nPieces = Between(0, 4);
        for (int i = 0; i < nPieces; ++i) {
            const std::string piece =
                Pick({"v", "&#65;", "&#x42;", "&#", "&lt;", "&amp;", ">", "/>", "\r\n", "\r", "'", "\"", "<"});
            // A piece that is the enclosing quote becomes "q", since it would end the value early.
            // The other kind of quote stays, as do '<' and '>'.
            value += piece == quote ? "q" : piece;
        }
        return value;
    }

    template <class T>
    T Pick(const std::vector<T>& choices) {
        // The list must not be empty: the upper bound would be -1, below the lower one, which the
        // distribution does not allow.
        return choices[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    // Lets a braced list of literals be passed as it is. The template can't take one without a
    // type argument, so this overload is the one chosen.
    std::string Pick(const std::vector<std::string>& choices) { return Pick<std::string>(choices); }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    // True once in nOneIn draws on average; the callers pass 2 or more.
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }

    std::mt19937 m_random;
};

// Random documents of every token kind, whole and broken, with now and then
// a byte dropped, doubled or replaced, or the text cut short.
class DocumentMaker {
public:
    explicit DocumentMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        // The beginnings with a declaration contain a '>' before its real end, so the random texts
        // also reach the rule about cut declarations.
        std::string text = Pick({"", "", " \n", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>\r\n",
                                 "<!DOCTYPE r [<!ENTITY e \"<x>\">]>", "<!DOCTYPE r SYSTEM 'r>.dtd'>\n"});
        // The count is drawn once, when the loop starts, and then counted down. A condition that
        // drew again on each pass would change the spread.
        for (int i = Between(0, 2); i > 0; --i) {
            text += Misc();
        }
        Element(text, 0);
        for (int i = Between(0, 2); i > 0; --i) {
            // One in three of the trailing pieces is an element, an end tag, text or an unclosed
            // start tag; the others are of the same kinds as in front of the element.
            text += Chance(3) ? Pick({"<s/>", "</r>", "t", "<s>"}) : Misc();
        }
        // One document in three is damaged, in up to three places. The size is checked before each
        // change because erasing or cutting can leave nothing, and a place in an empty text can't
        // be drawn.
        for (int i = Chance(3) ? Between(1, 3) : 0; i > 0 && !text.empty(); --i) {
            const std::size_t nAt = static_cast<std::size_t>(Between(0, static_cast<int>(text.size()) - 1));
            switch (Between(0, 3)) {
                case 0: text.erase(nAt, 1); break;
                case 1: text.insert(nAt, 1, text[nAt]); break;
                // The replacements are the bytes that carry meaning in markup, so one change can
                // turn a tag into text or a value into an open one.
                case 2: text[nAt] = Pick({"<", ">", "&", "/", "'", "\"", "=", "!", "?", "-", "]", "\r"})[0]; break;
                // Keeps the bytes in front of nAt; a place of 0 leaves the empty text and ends the
                // loop.
                default: text.resize(nAt); break;
            }
        }
        return text;
    }

private:
    // Nodes other than elements; the last ones meet the rules for byte-order
    // marks and document type declarations in front of the first element.
    std::string Misc() {
        return Pick({"<!-- c -->", "<!---->", "<?pi x?>", " ", "\r\n", "<!-- - -->", "<![CDATA[x]]>", "<!x>", "t",
                     "\xEF\xBB\xBF", "<!DOCTYPE r [\">\"]>", "<!DOCTYPE r [<!ATTLIST r a CDATA '>'>]>",
                     "<!DOCTYPE r>"});
    }

    void Element(std::string& text, int nDepth) {
        const std::string name = Pick({"r", "a", "b:c", "\xC3\xA9", "_1.-"});
        text += "<" + name;
        for (int i = Between(0, 3); i > 0; --i) {
            // Four names for up to three attributes make repeats common without a special case: of
            // the tags with three attributes, 5 in 8 use a name twice (1 - 3/4 * 2/4).
            text += Pick({" ", "\t", "\r\n", "\n"}) + Pick({"a", "b", "c", "x:y"}) + Pick({"=", " = "});
            const std::string quote = Chance(2) ? "'" : "\"";
            text += quote + Value(quote) + quote;
        }
        if (Chance(4)) {
            text += Pick({"/>", " />", "\n/>"});
            return;
        }
        text += '>';
        // From level 3 on there is at most one node, which lets the recursion run out just as in
        // WideMaker.
        for (int i = Between(0, nDepth >= 3 ? 1 : 4); i > 0; --i) {
            switch (Between(0, 5)) {
                case 0:
                case 1: Element(text, nDepth + 1); break;
                case 2: text += Misc(); break;
                // The pieces are not limited to harmless ones: "]]" followed by ">" closes the
                // section early, and the rest of the value is then read as ordinary content.
                case 3: text += "<![CDATA[" + Value("") + "]]>"; break;
                default: {
                    std::string strText = Value("");
                    // Text must not open a tag by chance, so '<' becomes '>'. References and lone
                    // '&' stay in.
                    std::replace(strText.begin(), strText.end(), '<', '>');
                    text += strText;
                    break;
                }
            }
        }
        text += "</" + name + Pick({">", ">", " >", "\n>"});
    }

    std::string Value(const std::string& quote) {
        std::string value;
        for (int i = Between(0, 6); i > 0; --i) {
            // Pieces are joined without separators, so neighbours form new cases: "&#" and "&lt;"
            // give a broken reference whose ';' belongs to the next one, and "\r" before "\n\r"
            // gives a CR LF pair followed by a lone CR.
            const std::string piece =
                Pick({"v",    " ", "\t",   "&#65;", "&#x42;",  "&#xE9;",   "&#0;", "&#xD800;", "&#x110000;",
                      "&#",   "&", "&lt;", "&amp;", "&bogus;", ">",        "/>",   "\r\n",     "\r",
                      "\n\r", "'", "\"",   "<",     "]]",      "\xC3\xA9", "\x80"});
            value += piece == quote ? "q" : piece;
        }
        return value;
    }

    std::string Pick(const std::vector<std::string>& choices) {
        return choices[static_cast<std::size_t>(Between(0, static_cast<int>(choices.size()) - 1))];
    }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }

    std::mt19937 m_random;
};

// Texts of document type declarations one after another, made by the
// grammar and then damaged: a byte dropped, doubled or replaced by one that
// matters to the grammar. Their literals, comments and instructions hold
// '>', quotes and whole declarations, so that declarations start inside what
// the grammar read for the ones before them, often many times over, and the
// rule's remembered searches and places are met from every side.
class DocTypeMaker {
public:
    explicit DocTypeMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        std::string text;
        if (Between(0, 2) == 0) {
            // One declaration, or the start of one, many times over.
            const std::string strUnit =
                Between(0, 1) == 0 ? Declaration().substr(0, static_cast<std::size_t>(Between(10, 40)))
                                   : Pick({"<!DOCTYPE r [<!-- > ", "<!DOCTYPE r [<? > ", "<!DOCTYPE r SYSTEM \"a> ",
                                           "<!DOCTYPE r [<!ENTITY e '> ", "<!DOCTYPE r [<!ENTITY e \"'> ",
                                           "<!DOCTYPE r PUBLIC 'a> ", "<!DOCTYPE r [<!ATTLIST r a '>' "});
            for (int i = Between(2, 40); i > 0; --i) {
                text += strUnit;
            }
        }
        for (int i = Between(1, 6); i > 0; --i) {
            text += Declaration();
            text += Pick({"", "", " ", "t", "<!-- c -->", "<!x>"});
        }
        text += Pick({"<r/>", "<r/>", "", "<r>x</r>"});
        for (int i = Between(0, 3); i > 0 && !text.empty(); --i) {
            const std::size_t nAt = static_cast<std::size_t>(Between(0, static_cast<int>(text.size()) - 1));
            switch (Between(0, 2)) {
                case 0: text.erase(nAt, 1); break;
                case 1: text.insert(nAt, 1, text[nAt]); break;
                default: text[nAt] = Pick({"<", ">", "'", "\"", "[", "]", "-", "?", "%", ";", " ", "x"})[0]; break;
            }
        }
        return text;
    }

private:
    std::string Declaration() {
        std::string text = "<!DOCTYPE" + Pick({" ", "\n", " "}) + Pick({"r", "a:b", "r"});
        switch (Between(0, 3)) {
            case 0: text += " SYSTEM " + Literal(); break;
            case 1: text += " PUBLIC " + Literal() + " " + Literal(); break;
            default: break;
        }
        if (Between(0, 3) > 0) {
            text += Pick({"", " "}) + "[";
            for (int i = Between(0, 4); i > 0; --i) {
                text += Item();
            }
            text += "]" + Pick({"", " "});
        }
        return text + ">";
    }

    std::string Item() {
        switch (Between(0, 5)) {
            case 0: return "<!--" + Content() + "-->";
            case 1: return "<?p" + Content() + "?>";
            case 2: return Pick({" ", "\n", "%e;"});
            default: {
                std::string text = Pick({"<!ENTITY e ", "<!ATTLIST r a CDATA ", "<!ELEMENT r ", "<!NOTATION n "});
                for (int i = Between(0, 2); i > 0; --i) {
                    text += Pick({"x ", "(a|b) "}) + Literal();
                }
                return text + ">";
            }
        }
    }

    std::string Literal() {
        const std::string quote = Pick({"\"", "'"});
        std::string text = Content();
        for (char& c : text) {
            if (c == quote[0]) {
                c = 'q';
            }
        }
        return quote + text + quote;
    }

    std::string Content() {
        std::string text;
        for (int i = Between(0, 3); i > 0; --i) {
            text += Pick({"x", ">", "'", "\"", "]", "<!--", "-->", "?>", "<!DOCTYPE r [", "<!DOCTYPE r SYSTEM '",
                          "<!ENTITY e '", "<r/>", m_strLong});
        }
        return text;
    }

    std::string Pick(const std::vector<std::string>& choices) {
        return choices[static_cast<std::size_t>(Between(0, static_cast<int>(choices.size()) - 1))];
    }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }

    std::mt19937 m_random;
    // Longer than the gaps the rule's searches do not keep.
    const std::string m_strLong = std::string(70, 'x') + " ";
};

// The rule with its remembered searches against the plain transcription of
// the grammar, asked for the declarations of each text as the reader asks:
// each one at or after the end of the one before, by the grammar where it
// has one, or else at its first '>'.
TEST(ReadOracleDocTypeRule, RememberingRuleAgreesWithThePlainGrammar) {
    DocTypeMaker maker(2027);
    int nCut = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = maker.Make();
        zrDocTypeRule rule(text.data(), text.data() + text.size());
        for (std::size_t p = text.find("<!DOCTYPE"); p != std::string::npos; p = text.find("<!DOCTYPE", p)) {
            const char* pEnd = rule.End(text.data() + p);
            const std::size_t nGrammar = read_reference::DocTypeGrammarEnd(text, p);
            ASSERT_EQ(pEnd == nullptr ? std::string::npos : static_cast<std::size_t>(pEnd - text.data()) + 1, nGrammar)
                << testing::PrintToString(text) << " at " << p;
            const std::size_t nFirst = text.find('>', p);
            if (nGrammar != std::string::npos && nGrammar != nFirst + 1) {
                ++nCut;
            }
            p = nGrammar != std::string::npos ? nGrammar : nFirst == std::string::npos ? text.size() : nFirst + 1;
        }
    }
    EXPECT_GT(nCut, 1000);
}

// The chains of declarations that start inside one another cost the rule's
// searches a number of bytes linear in the text: counted at n and at 4n bytes,
// the count grows about fourfold, where searching the same bytes again for
// each declaration would make it grow sixteenfold. Each declaration is asked
// for after the first '>' of the one before, as the reader asks.
TEST(ReadOracleDocTypeRule, SearchesOfChainedDeclarationsCostLinearTime) {
    constexpr std::size_t kBytes = 32 << 10;
    for (const DocTypeChain& chain : DocTypeChains(kBytes)) {
        SCOPED_TRACE(chain.strRepeated);
        std::size_t searched[2] = {};
        for (const std::size_t nTimes : {1, 4}) {
            const std::string text = DocTypeChainText(chain, nTimes * kBytes);
            zrDocTypeRule rule(text.data(), text.data() + text.size());
            for (std::size_t p = text.find("<!DOCTYPE"); p != std::string::npos; p = text.find("<!DOCTYPE", p)) {
                ASSERT_EQ(rule.End(text.data() + p), nullptr);
                p = text.find('>', p) + 1;
            }
            searched[nTimes / 4] = rule.BytesSearched();
        }
        EXPECT_LE(searched[1], 5 * searched[0]) << "bytes searched at n: " << searched[0];
    }
}

// Documents whose whitespace runs, names, values and texts run from no byte
// to a few of the reader's 16-byte steps, with the bytes that end them or
// change them (quotes, '<', '&', CR, LF, zero, bytes from 0x80) at every
// place of a step, and now and then cut short, so that those bytes also
// stand among the last bytes of the text, fewer than a step.
class StepEdgeMaker {
public:
    explicit StepEdgeMaker(std::uint32_t nStart) : m_random(nStart) {}

    std::string Make() {
        std::string text = Space(0);
        Element(text, 0);
        text += Space(0);
        if (Chance(3)) {
            text.resize(static_cast<std::size_t>(Between(0, static_cast<int>(text.size()))));
        }
        return text;
    }

private:
    void Element(std::string& text, int nDepth) {
        const std::string name = Name();
        text += '<' + name;
        for (int i = Between(0, 3); i > 0; --i) {
            const char quote = Chance(2) ? '"' : '\'';
            text += Space(1) + Name() + Space(0) + '=' + Space(0) + quote + Run(quote) + quote;
        }
        text += Space(0);
        if (Chance(4)) {
            text += "/>";
            return;
        }
        text += '>';
        for (int i = Between(0, 3); i > 0; --i) {
            if (nDepth < 3 && Chance(2)) {
                text += Space(0);
                Element(text, nDepth + 1);
            } else {
                text += Space(0) + Run('<');
            }
        }
        text += "</" + (Chance(10) ? Name() : name) + Space(0) + '>';
    }

    std::string Space(int nMin) {
        std::string space;
        for (int n = Between(nMin, Chance(2) ? 2 : 40); n > 0; --n) {
            space += Pick(" \t\n\r\v\f");
        }
        return space;
    }

    std::string Name() {
        std::string name(1, Pick("aZ_:\xC3"));
        for (int n = Between(0, Chance(2) ? 6 : 40); n > 0; --n) {
            name += Pick("az09.-_:\x80\xBF\xFF");
        }
        return name;
    }

    // Bytes up to the one that ends them, which they never hold.
    std::string Run(char end) {
        std::string run;
        for (int n = Between(0, 40); n > 0; --n) {
            const std::string piece = PickPiece();
            if (piece.find(end) == std::string::npos) {
                run += piece;
            }
        }
        return run;
    }

    std::string PickPiece() {
        switch (Between(0, 12)) {
            case 0: return "&";
            case 1: return "&amp;";
            case 2: return "&#x41;";
            case 3: return "\r";
            case 4: return "\r\n";
            case 5: return "\n";
            case 6: return "\xC3\xA9";
            case 7: return "\"'>";
            case 8: return Chance(20) ? std::string(1, '\0') : " ";
            default: return "v";
        }
    }

    char Pick(const char* pBytes) { return pBytes[Between(0, static_cast<int>(std::strlen(pBytes)) - 1)]; }
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    bool Chance(int nOneIn) { return Between(1, nOneIn) == 1; }

    std::mt19937 m_random;
};

// The maker is taken by value and its generator moves on from text to text, so one list holds
// different texts, while a new maker with the same seed starts the same list again.
template <class Maker>
std::vector<std::string> Made(Maker maker, int nTexts) {
    std::vector<std::string> texts;
    for (int i = 0; i < nTexts; ++i) {
        texts.push_back(maker.Make());
    }
    return texts;
}

TEST(ReadOracle, RandomTexts) {
    const Tally references = ExpectSameReading(Made(read_texts::TextMaker(20261224), 2000), Source::StringOnly);
    EXPECT_GT(references.nAccepted, 500);
    const Tally wide = ExpectSameReading(Made(WideMaker(1224), 1000), Source::StringOnly);
    EXPECT_GT(wide.nAccepted, 100);
    EXPECT_GT(wide.nRefused, 100);
    const Tally documents = ExpectSameReading(Made(DocumentMaker(7), 3000), Source::StringOnly);
    EXPECT_GT(documents.nAccepted, 500);
    EXPECT_GT(documents.nRefused, 500);
    const Tally declarations = ExpectSameReading(Made(DocTypeMaker(27), 3000), Source::StringOnly);
    EXPECT_GT(declarations.nAccepted, 500);
    EXPECT_GT(declarations.nRefused, 500);
    const Tally edges = ExpectSameReading(Made(StepEdgeMaker(16), 3000), Source::StringOnly);
    EXPECT_GT(edges.nAccepted, 500);
    EXPECT_GT(edges.nRefused, 500);
}

TEST(HeavyReadOracle, ManyMoreRandomTexts) {
    for (std::uint32_t nSeed = 1; nSeed <= 20; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        ExpectSameReading(Made(read_texts::TextMaker(nSeed), 10000), Source::StringOnly);
        ExpectSameReading(Made(WideMaker(nSeed), 2000), Source::StringOnly);
        ExpectSameReading(Made(DocumentMaker(nSeed), 10000), Source::StringOnly);
        ExpectSameReading(Made(DocTypeMaker(nSeed), 10000), Source::StringOnly);
        ExpectSameReading(Made(StepEdgeMaker(nSeed), 10000), Source::StringOnly);
    }
}

// The inputs the fuzz targets keep, every one of them a text to read.
TEST(ReadOracle, FuzzCorpora) {
    std::vector<std::string> texts;
    // The corpora lie one folder deep, and directory_iterator does not descend by itself, so two
    // loops are needed. Opening one on something that is no directory throws, which fails the
    // test.
    for (const auto& folder : std::filesystem::directory_iterator(KQ_FUZZ_CORPUS_DIR)) {
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            texts.push_back(ReadFile(file.path()));
        }
    }
    // An empty or nearly empty corpus would agree with the reference without testing anything, so
    // too few files stop the test here.
    ASSERT_GT(texts.size(), 300u);
    ExpectSameReading(texts);
}

// The line of a refused text that tinyxml2 reports, against the reader's. For
// a fault in a tag tinyxml2 gives the line of the tag's '<', and for an end
// tag that does not match the line of the open element's start tag: the
// reader's GetErrorStartLine. For a fault in an attribute it gives the line
// of the attribute's name, and for a text that ends inside an element the
// line of the element's start tag or of the text it ends in: a line from the
// reader's GetErrorStartLine to its GetErrorLine. tinyxml2 counts only line feeds,
// where a lone CR also ends a line of the reader's, and the texts whose
// document type declaration the reference cuts out have other lines in
// tinyxml2: texts with either are left out.
TEST(ReadOracle, FaultLines) {
    using KQ::XmlError;
    std::vector<std::string> texts = Made(DocumentMaker(11), 20000);
    for (const char* pText : {"<r>\n<e a=\"1\n b=\"2\"\n c=\"3\"/>", "<r>\n<e\n a\n=\n1/>", "<r>\n<\n\n1/></r>",
                              "<r>\n<a>\n</b\n\n x='1'>", "<r>\n<a>\n</a\n\n x='1>", "<r>\n<e a='1'\n a='2'/>"}) {
        texts.emplace_back(pText);
    }
    int nCompared = 0;
    int nDifferences = 0;
    for (const std::string& text : texts) {
        KQ::KQ_GXMLParser parser;
        const auto LoneCarriageReturn = [&text](std::size_t p) {
            return text[p] == '\r' && (p + 1 == text.size() || text[p + 1] != '\n');
        };
        bool bLoneCarriageReturn = false;
        for (std::size_t p = 0; p < text.size() && !bLoneCarriageReturn; ++p) {
            bLoneCarriageReturn = LoneCarriageReturn(p);
        }
        if (bLoneCarriageReturn || CutDocTypes(text) != text || parser.Parser(text) != 0) {
            continue;
        }
        tinyxml2::XMLDocument reference(true, tinyxml2::PRESERVE_WHITESPACE);
        reference.Parse(text.data(), text.size());
        const int nReference = reference.ErrorLineNum();
        const XmlError code = parser.GetErrorCode();
        bool bSame = true;
        if (code == XmlError::MalformedAttribute || code == XmlError::RepeatedAttribute ||
            code == XmlError::UnclosedElement) {
            bSame = parser.GetErrorStartLine() <= nReference && nReference <= parser.GetErrorLine();
        } else if (code == XmlError::MalformedTag || code == XmlError::BadName || code == XmlError::MismatchedEndTag) {
            bSame = parser.GetErrorStartLine() == nReference;
        } else {
            continue;
        }
        ++nCompared;
        if (!bSame && ++nDifferences <= 5) {
            ADD_FAILURE() << testing::PrintToString(text) << ": tinyxml2 says line " << nReference << ", the reader "
                          << parser.GetErrorLine() << " from line " << parser.GetErrorStartLine() << " ("
                          << parser.GetErrorMessage() << ")";
        }
    }
    EXPECT_EQ(nDifferences, 0);
    EXPECT_GT(nCompared, 1000);
}

}  // namespace
