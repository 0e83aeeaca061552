// Element attributes: the seven AddAttribute forms, the seven reads, removal
// one record at a time, order, and first-match lookups.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

// Checks how an element stores and finds attributes as text records. The fixture tests share a
// root element "e", rebuilt with its parser for each test, and drive it through add, read and
// remove calls. Reads convert the text of the first record whose name matches, so a removal can
// expose a later record of the same name. Where order matters, the printed document is compared as
// a whole, which also catches a change to a neighbouring record.
class Attributes : public ::testing::Test {
protected:
    KQ::KQ_GXMLParser m_parser;
    // Initialized from m_parser, so it must stay declared after it. The tests use the pointer
    // without freeing it.
    KQ::iXmlElement* m_pElement = m_parser.GetCreateRootElement("e");
};

TEST(AttributeForms, EveryFormAddsARecordWithItsTextForm) {
    struct Row {
        const char* form;
        std::function<int(KQ::iXmlElement*)> add;
        const char* text;
    };
    const SYSTEMTIME st = {2024, 5, 3, 15, 12, 30, 45, 500};
    // The numeric rows sit at the edges of the text form. Float and double print with six
    // significant digits, so 123.456789f becomes "123.457" and 0.00001 turns to exponent form. The
    // string row keeps its outer spaces and its bare ampersand, as the read returns the text
    // unescaped.
    const Row rows[] = {
        {"String", [](KQ::iXmlElement* p) { return p->AddAttribute("v", std::string(" a&b ")); }, " a&b "},
        {"Int", [](KQ::iXmlElement* p) { return p->AddAttribute("v", INT_MIN); }, "-2147483648"},
        {"DWORD", [](KQ::iXmlElement* p) { return p->AddAttribute("v", UINT_MAX); }, "4294967295"},
        {"Float", [](KQ::iXmlElement* p) { return p->AddAttribute("v", 123.456789f); }, "123.457"},
        {"Double", [](KQ::iXmlElement* p) { return p->AddAttribute("v", 0.00001); }, "1e-05"},
        {"ULONGLONG", [](KQ::iXmlElement* p) { return p->AddAttribute("v", ULLONG_MAX); }, "18446744073709551615"},
        {"SYSTEMTIME", [&st](KQ::iXmlElement* p) { return p->AddAttribute("v", st); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        // A new parser for each row keeps "v" unique; with a shared element the reads would return
        // the first row's record every time.
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* pElement = parser.GetCreateRootElement("e");
        EXPECT_EQ(row.add(pElement), 1);
        EXPECT_EQ(pElement->GetAttributeString("v"), row.text);
        // Holds for the SYSTEMTIME row too: its record has empty text, so the time passed in does
        // not come back.
        EXPECT_TRUE(IsAllZero(pElement->GetAttributeTIME("v")));
        EXPECT_EQ(pElement->GetElementString(), "") << "the element's own value is untouched";
    }
}

TEST_F(Attributes, ReadsConvertTheTextInEachForm) {
    m_pElement->AddAttribute("seven", 7);
    m_pElement->AddAttribute("half", 1.5);
    m_pElement->AddAttribute("minus", -1);

    EXPECT_EQ(m_pElement->GetAttributeString("seven"), "7");
    EXPECT_EQ(m_pElement->GetAttributeInt("seven"), 7);
    EXPECT_EQ(m_pElement->GetAttributeDWORD("seven"), 7u);
    EXPECT_EQ(m_pElement->GetAttributeFloat("seven"), 7.0f);
    EXPECT_EQ(m_pElement->GetAttributeDouble("seven"), 7.0);
    EXPECT_EQ(m_pElement->GetAttributeULONGLONG("seven"), 7u);
    EXPECT_TRUE(IsAllZero(m_pElement->GetAttributeTIME("seven")));

    EXPECT_EQ(m_pElement->GetAttributeString("half"), "1.5");
    // The text "1.5" is not cut down to 1: an integer read of a fraction gives 0, while the float
    // read below takes it whole.
    EXPECT_EQ(m_pElement->GetAttributeInt("half"), 0);
    EXPECT_EQ(m_pElement->GetAttributeFloat("half"), 1.5f);

    // The stored text is "-1", and the unsigned reads wrap it: 2^32 - 1 here and 2^64 - 1 on the
    // next line.
    EXPECT_EQ(m_pElement->GetAttributeDWORD("minus"), 4294967295u);
    EXPECT_EQ(m_pElement->GetAttributeULONGLONG("minus"), 18446744073709551615ull);
}

TEST_F(Attributes, MissingAttributeReadsAsEmptyAndIsNotRemoved) {
    m_pElement->AddAttribute("present", 5);
    // One name that was not added, one that differs from "present" only in case, and the empty
    // name. All three must miss.
    for (const std::string& strName : {std::string("absent"), std::string("Present"), std::string("")}) {
        SCOPED_TRACE("name \"" + strName + "\"");
        EXPECT_EQ(m_pElement->GetAttributeString(strName), "");
        EXPECT_EQ(m_pElement->GetAttributeInt(strName), 0);
        EXPECT_EQ(m_pElement->GetAttributeDWORD(strName), 0u);
        EXPECT_EQ(m_pElement->GetAttributeFloat(strName), 0.0f);
        EXPECT_EQ(m_pElement->GetAttributeDouble(strName), 0.0);
        EXPECT_EQ(m_pElement->GetAttributeULONGLONG(strName), 0u);
        EXPECT_TRUE(IsAllZero(m_pElement->GetAttributeTIME(strName)));
        EXPECT_EQ(m_pElement->RemoveAttribute(strName), 0);
    }
    // Proves that neither the failed reads nor the failed removals created or dropped a record.
    EXPECT_EQ(Doc(m_pElement), "<e present=\"5\"/>\n");
}

TEST_F(Attributes, DuplicatesAreReadFirstAndRemovedOneByOne) {
    EXPECT_EQ(m_pElement->AddAttribute("n", 1), 1);
    // A repeated name is accepted and adds a second record; it does not overwrite the value 1.
    EXPECT_EQ(m_pElement->AddAttribute("n", 2), 1);
    EXPECT_EQ(m_pElement->GetAttributeInt("n"), 1);
    EXPECT_EQ(m_pElement->RemoveAttribute("n"), 1);
    // The removal took the first record, so the second, with value 2, is now the first match.
    EXPECT_EQ(m_pElement->GetAttributeInt("n"), 2);
    EXPECT_EQ(m_pElement->RemoveAttribute("n"), 1);
    EXPECT_EQ(m_pElement->GetAttributeString("n"), "");
    // With both records gone the result is 0, which is how a caller can tell that a loop of
    // removals is done.
    EXPECT_EQ(m_pElement->RemoveAttribute("n"), 0);
}

TEST_F(Attributes, OnlyTheFirstMatchIsRead) {
    m_pElement->AddAttribute("n", std::string("x"));
    m_pElement->AddAttribute("n", 5);
    EXPECT_EQ(m_pElement->GetAttributeInt("n"), 0) << "a later record that converts is not consulted";
    EXPECT_EQ(m_pElement->GetAttributeString("n"), "x");
}

TEST_F(Attributes, OrderIsKeptThroughRemoval) {
    m_pElement->AddAttribute("a", 1);
    m_pElement->AddAttribute("b", 2);
    m_pElement->AddAttribute("c", 3);
    m_pElement->AddAttribute("d", 4);
    EXPECT_EQ(Doc(m_pElement), "<e a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>\n");
    EXPECT_EQ(m_pElement->RemoveAttribute("b"), 1);
    EXPECT_EQ(Doc(m_pElement), "<e a=\"1\" c=\"3\" d=\"4\"/>\n");
    EXPECT_EQ(m_pElement->RemoveAttribute("B"), 0);
    EXPECT_EQ(Doc(m_pElement), "<e a=\"1\" c=\"3\" d=\"4\"/>\n");
    m_pElement->AddAttribute("b", 5);
    // The name "b" does not get its old place back: a new record goes to the end, behind "d".
    EXPECT_EQ(Doc(m_pElement), "<e a=\"1\" c=\"3\" d=\"4\" b=\"5\"/>\n");
    EXPECT_EQ(m_pElement->RemoveAttribute("a"), 1);
    EXPECT_EQ(m_pElement->RemoveAttribute("b"), 1);
    EXPECT_EQ(Doc(m_pElement), "<e c=\"3\" d=\"4\"/>\n");
}

// Random adds and removals, from the front, the back and in between, against
// a plain list: the records print in the list's order after every step, as
// the list grows, shrinks and fills again.
TEST_F(Attributes, OrderIsKeptThroughAnyAddsAndRemovals) {
    // The fixed seed repeats the same sequence of draws on each run with the same library, so a
    // failing step can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::string> model;
    int nNext = 0;
    for (int nStep = 0; nStep < 3000 && !HasFailure(); ++nStep) {
        // Phases of 500 steps alternate: steps 0 to 499 grow the list, 500 to 999 shrink it, and
        // so on for three rounds.
        const bool bGrow = (nStep / 500) % 2 == 0;
        // A draw from 0 to 9 adds in six of ten cases while growing and in three of ten while
        // shrinking. An empty list forces an add, which also keeps model.size() - 1 below from
        // wrapping around.
        if (model.empty() || std::uniform_int_distribution<int>(0, 9)(rng) < (bGrow ? 6 : 3)) {
            // The counter moves on before the next line uses it, so "n0" gets the value 1. Names
            // are never reused, so removal by name hits exactly the record chosen in the model.
            model.push_back("n" + std::to_string(nNext++));
            m_pElement->AddAttribute(model.back(), nNext);
        } else {
            std::size_t nPlace = 0;
            // Front, back and a random place are equally likely, so the two ends are hit often
            // even when the list is long.
            switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
                case 0: break;
                case 1: nPlace = model.size() - 1; break;
                default: nPlace = std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng); break;
            }
            // Must come before the erase, which would shift another name into nPlace or leave the
            // index past the end.
            ASSERT_EQ(m_pElement->RemoveAttribute(model[nPlace]), 1);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(nPlace));
        }
        // Each value is one more than the number in its name.
        std::string strExpected = "<e";
        for (const std::string& name : model) {
            strExpected += " " + name + "=\"" + std::to_string(std::stoi(name.substr(1)) + 1) + "\"";
        }
        strExpected += "/>\n";
        ASSERT_EQ(Doc(m_pElement), strExpected) << "step " << nStep;
    }
}

TEST_F(Attributes, NamesMatchAsZeroTerminatedCaseSensitiveBytes) {
    // The explicit length keeps all four bytes; without it the string would end at the zero byte
    // as "ab".
    const std::string strEmbedded("ab\0c", 4);
    m_pElement->AddAttribute("Id", 1);
    m_pElement->AddAttribute("", 2);
    m_pElement->AddAttribute(strEmbedded, 3);

    struct Row {
        std::string name;
        int nValue;
    };
    // The values 1, 2 and 3 name the record that was hit, and 0 means no match. Comparison stops
    // at the zero byte, so "ab" and "ab\0x" both find the third record, while "abc" does not.
    const Row rows[] = {
        {"Id", 1},  {"id", 0}, {"ID", 0},        {"Id ", 0},
        {"", 2},    {"ab", 3}, {strEmbedded, 3}, {std::string("ab\0x", 4), 3},
        {"abc", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("name \"" + row.name + "\"");
        EXPECT_EQ(m_pElement->GetAttributeInt(row.name), row.nValue);
    }

    // The empty name matches only the record with an empty name and is no wildcard: "Id" is still
    // there at the end.
    EXPECT_EQ(m_pElement->RemoveAttribute(""), 1);
    EXPECT_EQ(m_pElement->GetAttributeInt(""), 0);
    EXPECT_EQ(m_pElement->RemoveAttribute("ab"), 1) << "the prefix before the zero byte removes the record";
    EXPECT_EQ(m_pElement->GetAttributeInt(strEmbedded), 0);
    EXPECT_EQ(m_pElement->GetAttributeInt("Id"), 1);
}

}  // namespace
