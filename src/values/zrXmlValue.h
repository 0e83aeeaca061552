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
// bytes after an embedded zero byte are neither compared nor printed. name is
// a name up to its first zero byte (a text of the tree gives its CView),
// strName a host's name. No copy is made, and the comparison stops at the
// first byte that differs; names are short, so it is written out here rather
// than called. Every lookup by name comes here.
inline bool NameMatch(std::string_view name, const std::string& strName) {
    const char* pName = strName.c_str();
    for (const char c : name) {
        if (*pName != c) {
            return false;
        }
        ++pName;
    }
    return *pName == '\0';
}

// Two host names (a search's stored name and the one asked for).
inline bool NameMatch(const std::string& strLeft, const std::string& strRight) {
    return NameMatch(std::string_view(strLeft.c_str()), strRight);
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

// A value the host passes, as the text it is stored as: the text itself or
// the number rendered. The one rule for a value that gives no text (a number
// whose rendering fails, and the date/time form, which carries no data):
// what it is stored into keeps the text it had, which for a new element or
// attribute is the empty text. For the length of one call.
class zrHostText {
public:
    explicit zrHostText(const std::string& Value) : m_bText(true), m_View(Value) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrHostText(const T& Value) {
        m_bText = m_Rendered.SetXmlValue(Value) != 0;
        m_View = m_Rendered.Text();
    }
    explicit zrHostText(const SYSTEMTIME&) {}
    zrHostText(const zrHostText&) = delete;
    zrHostText& operator=(const zrHostText&) = delete;

    // False when the value gives no text; View() is then empty.
    bool HasText() const { return m_bText; }
    std::string_view View() const { return m_View; }

private:
    zrXmlValue m_Rendered;
    bool m_bText = false;
    std::string_view m_View;
};

// The typed reads of a text, of the tree's or of a zrXmlValue's:
// TextAsString, TextAsInt, TextAsDWORD, TextAsFloat, TextAsDouble,
// TextAsULONGLONG, TextAsTIME.
#define ZR_DECLARE_TEXT_READ(Type, Word) Type TextAs##Word(std::string_view text);
ZR_VALUE_FORMS(ZR_DECLARE_TEXT_READ)
#undef ZR_DECLARE_TEXT_READ

#endif
