// Values in both directions. Arbitrary text is read in every form from an
// element's own value, a child's value and an attribute; the three places must
// agree, and the integer forms must follow the decimal rules exactly (checked
// against an independent reader below). Arbitrary numbers go through every
// setter; each stores the %g or decimal text form, and the integer forms read
// back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "KQ_XMLParser.h"

namespace {

void Check(bool bCondition) {
    if (!bCondition) {
        std::abort();
    }
}

// Optional sign, then one or more ASCII digits and nothing else; the
// magnitude must fit nBits. A '-' negates modulo 2^nBits. Returns false when
// the text is refused.
bool ReadDecimal(const std::string& str, int nBits, bool& bNegative, std::uint64_t& nMagnitude) {
    std::size_t i = 0;
    bNegative = false;
    if (i < str.size() && (str[i] == '+' || str[i] == '-')) {
        bNegative = str[i] == '-';
        ++i;
    }
    if (i == str.size()) {
        return false;
    }
    const std::uint64_t nLimit = nBits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull;
    nMagnitude = 0;
    for (; i < str.size(); ++i) {
        if (str[i] < '0' || str[i] > '9') {
            return false;
        }
        const std::uint64_t nDigit = static_cast<std::uint64_t>(str[i] - '0');
        if (nMagnitude > (nLimit - nDigit) / 10) {
            return false;
        }
        nMagnitude = nMagnitude * 10 + nDigit;
    }
    return true;
}

int ExpectedInt(const std::string& str) {
    bool bNegative = false;
    std::uint64_t n = 0;
    if (!ReadDecimal(str, 32, bNegative, n) || n > (bNegative ? 2147483648ull : 2147483647ull)) {
        return 0;
    }
    return bNegative ? static_cast<int>(-static_cast<std::int64_t>(n)) : static_cast<int>(n);
}

template <class T>
T ExpectedUnsigned(const std::string& str) {
    bool bNegative = false;
    std::uint64_t n = 0;
    if (!ReadDecimal(str, sizeof(T) * 8, bNegative, n)) {
        return 0;
    }
    return bNegative ? static_cast<T>(0 - static_cast<T>(n)) : static_cast<T>(n);
}

template <class T>
bool SameNumber(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0 ||
           (std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b));
}

bool ZeroTime(const SYSTEMTIME& st) {
    static const SYSTEMTIME kZero = {};
    return std::memcmp(&st, &kZero, sizeof st) == 0;
}

std::string GText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

void CheckTextReads(KQ::iXmlElement* pRoot, const std::string& strText) {
    pRoot->SetElementValue(strText);
    KQ::iXmlElement* pChild = pRoot->AddChildElement("v", strText);
    pRoot->AddAttribute("v", strText);

    Check(pRoot->GetElementString() == strText);
    Check(pRoot->GetChildElementString("v") == strText);
    Check(pRoot->GetAttributeString("v") == strText);
    Check(pChild->GetElementString() == strText);

    const int nInt = ExpectedInt(strText);
    Check(pRoot->GetElementInt() == nInt && pRoot->GetChildElementInt("v") == nInt &&
          pRoot->GetAttributeInt("v") == nInt);
    const unsigned int nDword = ExpectedUnsigned<unsigned int>(strText);
    Check(pRoot->GetElementDWORD() == nDword && pRoot->GetChildElementDWORD("v") == nDword &&
          pRoot->GetAttributeDWORD("v") == nDword);
    const unsigned long long nUll = ExpectedUnsigned<unsigned long long>(strText);
    Check(pRoot->GetElementULONGLONG() == nUll && pRoot->GetChildElementULONGLONG("v") == nUll &&
          pRoot->GetAttributeULONGLONG("v") == nUll);

    const float f = pRoot->GetElementFloat();
    Check(SameNumber(f, pRoot->GetChildElementFloat("v")) && SameNumber(f, pRoot->GetAttributeFloat("v")));
    Check(!std::isinf(f) || strText.find_first_of("iI") != std::string::npos);
    const double d = pRoot->GetElementDouble();
    Check(SameNumber(d, pRoot->GetChildElementDouble("v")) && SameNumber(d, pRoot->GetAttributeDouble("v")));
    Check(!std::isinf(d) || strText.find_first_of("iI") != std::string::npos);
    // Every integer the integer forms accept is also a valid decimal number.
    if (nUll != 0 && !std::isnan(d)) {
        Check(d != 0.0);
    }

    Check(ZeroTime(pRoot->GetElementTIME()) && ZeroTime(pRoot->GetChildElementTIME("v")) &&
          ZeroTime(pRoot->GetAttributeTIME("v")));

    // The facade's check gives the getters' values, and tells a failure from
    // a stored 0: for the integer forms exactly when the decimal rules refuse
    // the text, for the floating forms never with a value other than 0.
    bool bNegative = false;
    std::uint64_t nMagnitude = 0;
    int nChecked = -1;
    Check(KQ::KQ_GXMLParser::ConvertText(strText, nChecked) ==
              ((ReadDecimal(strText, 32, bNegative, nMagnitude) &&
                nMagnitude <= (bNegative ? 2147483648ull : 2147483647ull))
                   ? 1
                   : 0) &&
          nChecked == nInt);
    unsigned int nDwordChecked = 1;
    Check(KQ::KQ_GXMLParser::ConvertText(strText, nDwordChecked) ==
              (ReadDecimal(strText, 32, bNegative, nMagnitude) ? 1 : 0) &&
          nDwordChecked == nDword);
    unsigned long long nUllChecked = 1;
    Check(KQ::KQ_GXMLParser::ConvertText(strText, nUllChecked) ==
              (ReadDecimal(strText, 64, bNegative, nMagnitude) ? 1 : 0) &&
          nUllChecked == nUll);
    float fChecked = 1;
    const int nFloatConverts = KQ::KQ_GXMLParser::ConvertText(strText, fChecked);
    Check(SameNumber(fChecked, f) && (nFloatConverts == 1 || fChecked == 0.0f));
    double dChecked = 1;
    const int nDoubleConverts = KQ::KQ_GXMLParser::ConvertText(strText, dChecked);
    Check(SameNumber(dChecked, d) && (nDoubleConverts == 1 || dChecked == 0.0));
    // Whatever a float accepts, a double accepts too.
    Check(nFloatConverts == 0 || nDoubleConverts == 1);
}

// Each setter of one element, the attribute and the three creation families
// store the same text; Check that text and, for integers, the exact read-back.
template <class T, class Read>
void CheckSetters(KQ::iXmlElement* pRoot, const T& value, const std::string& strExpected, Read read) {
    pRoot->SetElementValue(value);
    KQ::iXmlElement* pAdded = pRoot->AddChildElement("n", value);
    KQ::iXmlElement* pBefore = pRoot->InsertChildElementBefore("n", value, pAdded);
    KQ::iXmlElement* pAfter = pRoot->InsertChildElementAfter("n", value, pAdded);
    pRoot->AddAttribute("n", value);
    for (KQ::iXmlElement* pElement : {pRoot, pAdded, pBefore, pAfter}) {
        Check(pElement->GetElementString() == strExpected);
        Check(read(pElement));
    }
    Check(pRoot->GetAttributeString("n") == strExpected);
    pRoot->RemoveChildElement("n");
    pRoot->RemoveAttribute("n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* pRoot = parser.GetCreateRootElement("r");

    const int nInt = provider.ConsumeIntegral<int>();
    const unsigned int nDword = provider.ConsumeIntegral<unsigned int>();
    const unsigned long long nUll = provider.ConsumeIntegral<unsigned long long>();
    float f = 0;
    double d = 0;
    provider.ConsumeData(&f, sizeof f);
    provider.ConsumeData(&d, sizeof d);

    CheckSetters(pRoot, nInt, std::to_string(nInt), [&](KQ::iXmlElement* p) { return p->GetElementInt() == nInt; });
    CheckSetters(pRoot, nDword, std::to_string(nDword),
                 [&](KQ::iXmlElement* p) { return p->GetElementDWORD() == nDword; });
    CheckSetters(pRoot, nUll, std::to_string(nUll),
                 [&](KQ::iXmlElement* p) { return p->GetElementULONGLONG() == nUll; });
    const std::string strFloat = GText(f);
    CheckSetters(pRoot, f, strFloat, [&](KQ::iXmlElement* p) {
        return std::isnan(f) ? std::isnan(p->GetElementFloat())
                             : SameNumber(p->GetElementFloat(), std::strtof(strFloat.c_str(), nullptr));
    });
    const std::string strDouble = GText(d);
    CheckSetters(pRoot, d, strDouble, [&](KQ::iXmlElement* p) {
        return std::isnan(d) ? std::isnan(p->GetElementDouble())
                             : SameNumber(p->GetElementDouble(), std::strtod(strDouble.c_str(), nullptr));
    });

    // A SYSTEMTIME stores nothing: the text set last stays.
    const SYSTEMTIME st = {1, 2, 3, 4, 5, 6, 7, 8};
    pRoot->SetElementValue(st);
    Check(pRoot->GetElementString() == strDouble);

    CheckTextReads(pRoot, provider.ConsumeRemainingBytesAsString());
    return 0;
}
