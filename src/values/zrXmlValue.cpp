// The text value: the text is the value of record, and every typed form is
// converted from it, or into it, at the moment of the call (NumberText.cpp
// does the conversions). The date/time form carries no data: setting it
// keeps the text and reading it gives all zeros.
#include <exception>

#include "NumberText.h"
#include "zrXMLParser.h"

int zrXmlValue::SetXmlValue(const std::string& Value) {
    m_strTextValue = Value;
    return 1;
}

template <class T, class>
int zrXmlValue::SetXmlValue(const T& Value) {
    try {
        // A failure leaves the old text.
        AssignNumberText(Value, m_strTextValue);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

int zrXmlValue::SetXmlValue(const SYSTEMTIME&) { return 1; }

namespace {

template <class T>
T ReadText(const std::string& strText) {
    return TextToNumber<T>(strText);
}

template <>
std::string ReadText<std::string>(const std::string& strText) {
    return strText;
}

template <>
SYSTEMTIME ReadText<SYSTEMTIME>(const std::string&) {
    return SYSTEMTIME();
}

}  // namespace

#define ZR_DEFINE_VALUE_READ(Type, Word) \
    Type zrXmlValue::GetXmlValue##Word() const { return ReadText<Type>(m_strTextValue); }
ZR_VALUE_FORMS(ZR_DEFINE_VALUE_READ)
#undef ZR_DEFINE_VALUE_READ

template int zrXmlValue::SetXmlValue<int, void>(const int&);
template int zrXmlValue::SetXmlValue<unsigned int, void>(const unsigned int&);
template int zrXmlValue::SetXmlValue<float, void>(const float&);
template int zrXmlValue::SetXmlValue<double, void>(const double&);
template int zrXmlValue::SetXmlValue<unsigned long long, void>(const unsigned long long&);
