#include <KQ_XMLParser.h>

#include <cassert>
#include <locale>
#include <string>

// Decimal comma and '.' between groups of three digits, as German locales have.
struct GermanNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("order");

    // The conversions follow the global locale at the moment of each call.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GermanNumbers));
    KQ::iXmlElement* qty = root->AddChildElement("qty", 1234567);
    KQ::iXmlElement* price = root->AddChildElement("price", 12.5);
    assert(parser.GetXml() ==
           "<order>\n"
           "    <qty>1.234.567</qty>\n"
           "    <price>12,5</price>\n"
           "</order>\n");
    assert(qty->GetElementInt() == 1234567);  // read back under the same locale
    assert(price->GetElementDouble() == 12.5);

    // The classic form of a number is not a number here.
    KQ::iXmlElement* classic = root->AddChildElement("classic", std::string("12.5"));
    assert(classic->GetElementDouble() == 0.0);

    // Under the classic locale, the texts written above no longer read.
    std::locale::global(previous);
    assert(qty->GetElementInt() == 0);
    assert(price->GetElementDouble() == 0.0);
    assert(classic->GetElementDouble() == 12.5);
    return 0;
}
