// One value held as text, the table of the typed forms it is read and
// written in, and the typed reads of a text.
#ifndef ZR_XML_VALUE_H
#define ZR_XML_VALUE_H

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "KQ_XMLParser.h"

// The five numeric forms, in interface order: the C++ type and the word that
// ends the names of its typed operations. Their values are rendered and read
// as numbers; the value templates and the conversions are instantiated for
// these types only.
#define ZR_NUMBER_FORMS(X) \
    X(int, Int)            \
    X(unsigned int, DWORD) \
    X(float, Float)        \
    X(double, Double)      \
    X(unsigned long long, ULONGLONG)

// The seven typed forms, in interface order: text, the numeric forms, and the
// date/time record. Every typed family is generated from this one table so
// the forms can't drift apart.
#define ZR_VALUE_FORMS(X) X(std::string, String) ZR_NUMBER_FORMS(X) X(SYSTEMTIME, TIME)

// The value templates take the numeric forms and no other type, so a bool, a
// long or a char fails to compile instead of failing to link.
#define ZR_IS_FORM_TYPE(Type, Word) std::is_same<T, Type>::value ||
template <class T>
constexpr bool kIsNumberForm = ZR_NUMBER_FORMS(ZR_IS_FORM_TYPE) false;
#undef ZR_IS_FORM_TYPE

// Two names match when they are equal as zero-terminated byte strings: the
// bytes after an embedded zero byte are neither compared nor printed. No copy
// is made, and the comparison stops at the first byte that differs; names are
// short, so it is written out here rather than called.
inline bool NameMatch(const std::string& strLeft, const std::string& strRight) {
    const char* pLeft = strLeft.c_str();
    const char* pRight = strRight.c_str();
    while (*pLeft == *pRight && *pLeft != '\0') {
        ++pLeft;
        ++pRight;
    }
    return *pLeft == *pRight;
}

// One value, held as text; the typed forms are converted on every call.
class zrXmlValue {
public:
    zrXmlValue() = default;
    explicit zrXmlValue(const std::string& Value) : m_strTextValue(Value) {}
    explicit zrXmlValue(std::string&& Value) : m_strTextValue(std::move(Value)) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrXmlValue(const T& Value) {
        SetXmlValue(Value);
    }
    explicit zrXmlValue(const SYSTEMTIME&) {}

    int SetXmlValue(const std::string& Value);
    // Renders the number as text; 0 (text unchanged) if rendering failed.
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    int SetXmlValue(const T& Value);
    int SetXmlValue(const SYSTEMTIME& Value);

    // The text read in each form (GetXmlValueString, GetXmlValueInt,
    // GetXmlValueDWORD, GetXmlValueFloat, GetXmlValueDouble,
    // GetXmlValueULONGLONG, GetXmlValueTIME): a copy for text, 0 when a number
    // does not convert, all zeros for SYSTEMTIME.
#define ZR_DECLARE_VALUE_READ(Type, Word) Type GetXmlValue##Word() const;
    ZR_VALUE_FORMS(ZR_DECLARE_VALUE_READ)
#undef ZR_DECLARE_VALUE_READ

    const std::string& Text() const { return m_strTextValue; }

private:
    std::string m_strTextValue;
};

// How a value the host passes is stored: the text itself, the number
// rendered (empty when rendering fails, as zrXmlValue's constructor leaves
// it), or nothing for the date/time form. For the length of one call.
class zrHostText {
public:
    explicit zrHostText(const std::string& Value) : m_View(Value) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrHostText(const T& Value) : m_Rendered(Value), m_View(m_Rendered.Text()) {}
    explicit zrHostText(const SYSTEMTIME&) {}
    zrHostText(const zrHostText&) = delete;
    zrHostText& operator=(const zrHostText&) = delete;

    std::string_view View() const { return m_View; }

private:
    zrXmlValue m_Rendered;
    std::string_view m_View;
};

// The typed reads of a text of the tree, as zrXmlValue reads its own:
// TextAsString, TextAsInt, TextAsDWORD, TextAsFloat, TextAsDouble,
// TextAsULONGLONG, TextAsTIME.
#define ZR_DECLARE_TEXT_READ(Type, Word) Type TextAs##Word(std::string_view text);
ZR_VALUE_FORMS(ZR_DECLARE_TEXT_READ)
#undef ZR_DECLARE_TEXT_READ

#endif
