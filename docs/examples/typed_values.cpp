#include <KQ_XMLParser.h>

#include <cassert>
#include <cmath>
#include <string>

int main() {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* e = parser.GetRootElement();

    // Setting a number stores its text form; every read converts that text anew.
    e->SetElementValue(-5);
    assert(e->GetElementString() == "-5");
    assert(e->GetElementDWORD() == 4294967291u);  // '-' wraps modulo 2^32
    assert(e->GetElementDouble() == -5.0);

    // Floating values keep 6 significant digits, like printf("%g").
    e->SetElementValue(1234567.0);
    assert(e->GetElementString() == "1.23457e+06");
    assert(e->GetElementDouble() == 1234570.0);
    assert(e->GetElementInt() == 0);  // not an integer text

    // The integer forms accept only an optional sign and decimal digits.
    const char* refusedByInt[] = {"", " 42", "42 ", "3.5", "1e3", "0x1A", "1,000", "2147483648"};
    for (const char* text : refusedByInt) {
        e->SetElementValue(std::string(text));
        assert(e->GetElementInt() == 0);
    }
    e->SetElementValue(std::string("2147483648"));
    assert(e->GetElementDWORD() == 2147483648u);  // fits 32 bits unsigned

    // The floating forms also take inf, nan and exponents, but fail on overflow.
    e->SetElementValue(std::string("-Infinity"));
    assert(std::isinf(e->GetElementDouble()) && e->GetElementDouble() < 0);
    e->SetElementValue(std::string("1e39"));
    assert(e->GetElementFloat() == 0.0f);  // beyond float's range
    assert(e->GetElementDouble() == 1e39);

    // A read gives 0 for a stored 0 and for a text that is no number alike;
    // ConvertText tells them apart by the same rules.
    int n = -1;
    assert(KQ::KQ_GXMLParser::ConvertText("0", n) == 1 && n == 0);
    assert(KQ::KQ_GXMLParser::ConvertText("twelve", n) == 0 && n == 0);
    float f = -1;
    assert(KQ::KQ_GXMLParser::ConvertText(e->GetElementString(), f) == 0);  // "1e39" is beyond float
    double d = 0;
    assert(KQ::KQ_GXMLParser::ConvertText(e->GetElementString(), d) == 1 && d == 1e39);

    // SYSTEMTIME carries no data: setting it keeps the text, reading gives zeros.
    SYSTEMTIME when = {2024, 5, 3, 17, 12, 30, 0, 0};
    assert(e->SetElementValue(when) == 1);
    assert(e->GetElementString() == "1e39");
    SYSTEMTIME read = e->GetElementTIME();
    assert(read.wYear == 0 && read.wMonth == 0 && read.wDay == 0 && read.wMilliseconds == 0);
    return 0;
}
