// The text value: the text is the value of record, and every typed form is
// converted from it, or into it, at the moment of the call (NumberText.cpp
// does the conversions). The date/time form carries no data: setting it
// keeps the text and reading it gives all zeros.
#include "values/zrXmlValue.h"

#include <exception>

#include "values/NumberText.h"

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

// Defines zrXmlValue::GetXmlValueString, zrXmlValue::GetXmlValueInt,
// zrXmlValue::GetXmlValueDWORD, zrXmlValue::GetXmlValueFloat,
// zrXmlValue::GetXmlValueDouble, zrXmlValue::GetXmlValueULONGLONG,
// zrXmlValue::GetXmlValueTIME.
#define ZR_DEFINE_VALUE_READ(Type, Word) \
    Type zrXmlValue::GetXmlValue##Word() const { return TextAs##Word(m_strTextValue); }
ZR_VALUE_FORMS(ZR_DEFINE_VALUE_READ)
#undef ZR_DEFINE_VALUE_READ

std::string TextAsString(std::string_view text) { return std::string(text); }
// Defines TextAsInt, TextAsDWORD, TextAsFloat, TextAsDouble and
// TextAsULONGLONG.
#define ZR_DEFINE_TEXT_READ(Type, Word) \
    Type TextAs##Word(std::string_view text) { return TextToNumber<Type>(std::string(text)); }
ZR_NUMBER_FORMS(ZR_DEFINE_TEXT_READ)
#undef ZR_DEFINE_TEXT_READ
SYSTEMTIME TextAsTIME(std::string_view) { return SYSTEMTIME(); }

// Instantiates zrXmlValue::SetXmlValue for the five numeric forms.
#define ZR_INSTANTIATE_SETTER(Type, Word) template int zrXmlValue::SetXmlValue<Type, void>(const Type&);
ZR_NUMBER_FORMS(ZR_INSTANTIATE_SETTER)
#undef ZR_INSTANTIATE_SETTER
