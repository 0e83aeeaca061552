// Conversions between numbers and text, in two paths that give the same
// results. Under the classic global locale the numbers are rendered with
// std::to_chars and read with std::from_chars behind a grammar of our own that
// accepts exactly what Boost.LexicalCast accepts; under any other locale they
// go through Boost.Format and Boost.LexicalCast, which follow the locale.
// tests/internal_number_paths.cpp holds the two paths equal.
#include "values/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "values/LocaleIdentity.h"
#include "values/zrXmlValue.h"

namespace {

// A stream turns an exception thrown while it writes (its buffer failing to
// grow) into its bad state, so Boost.Format would hand back a short or empty
// text as if all went well. The value is written through this wrapper, which
// gives that failure back as std::bad_alloc.
template <class T>
struct CheckedWrite {
    const T& value;
};

template <class T>
std::ostream& operator<<(std::ostream& os, const CheckedWrite<T>& write) {
    os << write.value;
    if (os.bad()) {
        throw std::bad_alloc();
    }
    return os;
}

}  // namespace

template <class T>
std::string BoostNumberToText(const T& Value) {
    return boost::str(boost::format("%1%") % CheckedWrite<T>{Value});
}

template <class T>
bool BoostReadNumberText(const std::string& strText, T& Value) {
    // A failed conversion may leave a part of a number behind.
    if (boost::conversion::try_lexical_convert(strText, Value)) {
        return true;
    }
    Value = T(0);
    return false;
}

// Asked anew by every conversion, since a host may switch the global locale
// between two calls: a copy of the global locale is compared with the classic
// one by the identity of their implementation (LocaleIdentity.h says why). A
// global locale that merely equals the classic one takes the stream path,
// which reads and writes the same under it.
bool IsClassicLocale() {
    static const void* const pClassic = LocaleIdentity(std::locale::classic());
    const std::locale global;
    return LocaleIdentity(global) == pClassic;
}

namespace {

// The precision of a stream in its default state.
constexpr int kSignificantDigits = 6;

// A double's decimal exponent, subnormals included, has at most three digits.
constexpr std::size_t kExponentDigits = 3;
static_assert(std::numeric_limits<double>::max_exponent10 < 1000 &&
                  std::numeric_limits<double>::min_exponent10 - std::numeric_limits<double>::max_digits10 > -1000,
              "the exponent of a double no longer fits kExponentDigits");

// Room for the longest text of each form. An integer has at most digits10 + 1
// digits and a sign: -2147483648, 18446744073709551615. Scientific notation
// has the significant digits, a sign, a point, 'e', the exponent's sign and
// its digits: -1.23457e-308. Fixed notation, used only for decimal exponents
// from -4 to kSignificantDigits - 1, is never longer than that.
template <class T>
constexpr std::size_t kLongestText = std::is_floating_point<T>::value
                                         ? static_cast<std::size_t>(kSignificantDigits) + 4 + kExponentDigits
                                         : static_cast<std::size_t>(std::numeric_limits<T>::digits10) + 2;
static_assert(kLongestText<double> == sizeof("-1.23457e-308") - 1, "the floating-point buffer is not exact");
static_assert(kLongestText<int> >= sizeof("-2147483648") - 1 &&
                  kLongestText<unsigned long long> >= sizeof("18446744073709551615") - 1,
              "an integer buffer is too small");

// The stream's default state prints floating point like %g: 6 significant
// digits, trailing zeros dropped, inf / nan with their sign. A float is
// widened first, as the stream does. Returns the end of the text written from
// pFirst, which needs room for kLongestText<T> characters. Should the text
// ever not fit, this throws rather than leave unspecified bytes behind.
template <class T>
char* FastNumberToText(const T& Value, char* pFirst, char* pLast) {
    std::to_chars_result result{};
    if constexpr (std::is_floating_point<T>::value) {
        result =
            std::to_chars(pFirst, pLast, static_cast<double>(Value), std::chars_format::general, kSignificantDigits);
    } else {
        result = std::to_chars(pFirst, pLast, Value);
    }
    if (result.ec != std::errc()) {
        throw std::length_error("number text longer than its buffer");
    }
    return result.ptr;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Steps over one leading '+' or '-' of the text [p, pEnd), which may be
// empty; true when it was '-'.
bool SkipSign(const char*& p, const char* pEnd) {
    if (p == pEnd || (*p != '-' && *p != '+')) {
        return false;
    }
    return *p++ == '-';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsLower(const char* p, const char* pWord, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (Lower(p[i]) != pWord[i]) {
            return false;
        }
    }
    return true;
}

// An optional sign, then digits only; the magnitude must fit the unsigned
// type of the form's width. Int allows up to 2^31 - 1, or 2^31 after '-';
// the unsigned forms wrap a negated magnitude.
template <class T>
bool FastReadInteger(const std::string& strText, T& Value) {
    using Magnitude = typename std::conditional<sizeof(T) <= 4, std::uint32_t, std::uint64_t>::type;
    const char* p = strText.data();
    const char* const pEnd = p + strText.size();
    const bool bNegative = SkipSign(p, pEnd);
    // Digits only: a second sign fails in the loop.
    if (p == pEnd) {
        return false;
    }
    Magnitude magnitude = 0;
    for (; p != pEnd; ++p) {
        const unsigned nDigit = static_cast<unsigned char>(*p) - unsigned('0');
        if (nDigit > 9 || __builtin_mul_overflow(magnitude, Magnitude(10), &magnitude) ||
            __builtin_add_overflow(magnitude, Magnitude(nDigit), &magnitude)) {
            return false;
        }
    }
    if constexpr (std::is_signed<T>::value) {
        const Magnitude nMax = static_cast<Magnitude>(std::numeric_limits<T>::max());
        if (magnitude > nMax + (bNegative ? 1u : 0u)) {
            return false;
        }
    }
    Value = bNegative ? static_cast<T>(Magnitude(0) - magnitude) : static_cast<T>(magnitude);
    return true;
}

// The words inf, infinity and nan, in any case, after an optional sign; nan
// may be followed by a part in parentheses that ends the text. Returns false
// when the text is not one of them.
template <class T>
bool ReadSpecialWord(const char* p, const char* pEnd, T& Value) {
    const bool bNegative = SkipSign(p, pEnd);
    const std::size_t n = static_cast<std::size_t>(pEnd - p);
    if (n < 3) {
        return false;
    }
    if (EqualsLower(p, "nan", 3)) {
        if (n > 3 && (n < 5 || p[3] != '(' || pEnd[-1] != ')')) {
            return false;
        }
        Value = std::copysign(std::numeric_limits<T>::quiet_NaN(), bNegative ? T(-1) : T(1));
        return true;
    }
    if ((n == 3 && EqualsLower(p, "inf", 3)) || (n == 8 && EqualsLower(p, "infinity", 8))) {
        Value = bNegative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    return false;
}

// The decimal grammar: optional sign, digits with at most one point and at
// least one digit, then optionally 'e' or 'E', an optional sign and digits.
// On success pNumber points past a '+' (from_chars does not take one) and
// nScale tells whether the number lies above 1 (positive) or below it, which
// decides between overflow and underflow when from_chars reports a range
// error.
bool MatchDecimal(const char* p, const char* pEnd, const char*& pNumber, long long& nScale) {
    pNumber = p;
    if (!SkipSign(p, pEnd)) {
        pNumber = p;
    }
    long long nIntegerDigits = 0;
    long long nLeadingFractionZeros = 0;
    bool bNonZero = false;
    bool bDigits = false;
    for (; p != pEnd && IsDecimalDigit(*p); ++p) {
        bDigits = true;
        if (*p != '0' || bNonZero) {
            bNonZero = true;
            ++nIntegerDigits;
        }
    }
    if (p != pEnd && *p == '.') {
        for (++p; p != pEnd && IsDecimalDigit(*p); ++p) {
            bDigits = true;
            if (!bNonZero) {
                if (*p == '0') {
                    ++nLeadingFractionZeros;
                } else {
                    bNonZero = true;
                }
            }
        }
    }
    if (!bDigits) {
        return false;
    }
    long long nExponent = 0;
    if (p != pEnd && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool bNegativeExponent = p != pEnd && *p == '-';
        if (p != pEnd && (*p == '-' || *p == '+')) {
            ++p;
        }
        if (p == pEnd) {
            return false;
        }
        constexpr long long kExponentCap = 1000000000;
        for (; p != pEnd && IsDecimalDigit(*p); ++p) {
            if (nExponent < kExponentCap) {
                nExponent = nExponent * 10 + (*p - '0');
            }
        }
        if (bNegativeExponent) {
            nExponent = -nExponent;
        }
    }
    if (p != pEnd) {
        return false;
    }
    nScale = nExponent + (nIntegerDigits > 0 ? nIntegerDigits : -nLeadingFractionZeros);
    return true;
}

template <class T>
bool FastReadFloating(const std::string& strText, T& Value) {
    const char* const pBegin = strText.data();
    const char* const pEnd = pBegin + strText.size();
    if (ReadSpecialWord(pBegin, pEnd, Value)) {
        return true;
    }
    const char* pNumber = nullptr;
    long long nScale = 0;
    if (!MatchDecimal(pBegin, pEnd, pNumber, nScale)) {
        return false;
    }
    T number = T(0);
    const std::from_chars_result result = std::from_chars(pNumber, pEnd, number);
    if (result.ec == std::errc() && result.ptr == pEnd) {
        Value = number;
        return true;
    }
    // Beyond the largest finite value the read fails. A range error for a tiny
    // number is underflow, which is no failure; the stream gives the nearest
    // subnormal or zero there, so that rare case is left to it.
    if (result.ec == std::errc::result_out_of_range && nScale <= 0) {
        return BoostReadNumberText(strText, Value);
    }
    return false;
}

}  // namespace

template <class T>
void AssignNumberText(const T& Value, std::string& strText) {
    if (!IsClassicLocale()) {
        std::string strRendered = BoostNumberToText(Value);
        strText.swap(strRendered);
        return;
    }
    char buffer[kLongestText<T>];
    const char* const pEnd = FastNumberToText(Value, buffer, buffer + kLongestText<T>);
    const std::size_t nLength = static_cast<std::size_t>(pEnd - buffer);
    if (nLength > strText.capacity()) {
        // Only this branch allocates; it may throw before the text changes.
        std::string strRendered(buffer, nLength);
        strText.swap(strRendered);
        return;
    }
    // Within the capacity neither call allocates, so neither can throw.
    strText.clear();
    strText.append(buffer, nLength);
}

template <class T>
std::string NumberToText(const T& Value) {
    std::string strText;
    AssignNumberText(Value, strText);
    return strText;
}

template <class T>
bool ReadNumberText(const std::string& strText, T& Value) {
    Value = T(0);
    // Every read of a missing attribute or child reads the empty text: it is
    // answered before the locale is asked for.
    if (strText.empty()) {
        return false;
    }
    if (!IsClassicLocale()) {
        return BoostReadNumberText(strText, Value);
    }
    if constexpr (std::is_floating_point<T>::value) {
        return FastReadFloating(strText, Value);
    } else {
        return FastReadInteger(strText, Value);
    }
}

// Instantiates the conversions of NumberText.h (NumberToText, AssignNumberText,
// ReadNumberText and their Boost paths) for the five numeric forms.
// Type names a type in every use, never an expression to be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZR_INSTANTIATE_CONVERSIONS(Type, Word)                       \
    template std::string NumberToText<Type>(const Type&);            \
    template void AssignNumberText<Type>(const Type&, std::string&); \
    template bool ReadNumberText<Type>(const std::string&, Type&);   \
    template std::string BoostNumberToText<Type>(const Type&);       \
    template bool BoostReadNumberText<Type>(const std::string&, Type&);
// NOLINTEND(bugprone-macro-parentheses)
ZR_NUMBER_FORMS(ZR_INSTANTIATE_CONVERSIONS)
#undef ZR_INSTANTIATE_CONVERSIONS
