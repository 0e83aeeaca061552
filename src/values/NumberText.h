// Conversions between numbers and their text forms.
#ifndef ZR_NUMBERTEXT_H
#define ZR_NUMBERTEXT_H

#include <string>

// The number in its text form: general notation with 6 significant digits for
// floating point, plain decimal for integers. Throws only on lack of memory,
// or std::length_error should a text ever outgrow its rendering buffer.
template <class T>
std::string NumberToText(const T& Value);

// Replaces strText with the text form of Value, as NumberToText gives it but
// without building a temporary string. If rendering throws (see above),
// strText keeps its content.
template <class T>
void AssignNumberText(const T& Value, std::string& strText);

// Whether the whole text is a number of the form T: true with Value set to
// it, false with Value set to 0.
template <class T>
bool ReadNumberText(const std::string& strText, T& Value);

// The whole text read as T, or 0 when it is not a number of that form.
template <class T>
T TextToNumber(const std::string& strText) {
    T Value;
    ReadNumberText(strText, Value);
    return Value;
}

// Whether the global locale is the classic one, which decides the path of
// every conversion; asked anew by each.
bool IsClassicLocale();

// The stream-based conversions through Boost.Format and Boost.LexicalCast.
// They follow the global locale and are what the functions above use
// whenever it is not the classic one; in the classic locale those produce the
// same results with std::to_chars / std::from_chars.
template <class T>
std::string BoostNumberToText(const T& Value);

template <class T>
bool BoostReadNumberText(const std::string& strText, T& Value);

template <class T>
T BoostTextToNumber(const std::string& strText) {
    T Value;
    BoostReadNumberText(strText, Value);
    return Value;
}

#endif
