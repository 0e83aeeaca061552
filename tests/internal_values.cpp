// The text value and the attribute record: the text forms of numbers, the
// acceptance rules of the typed reads, the date/time form and the behaviour
// of the numeric setters when memory runs out.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "document/XmlDocument.h"
#include "failing_allocator.h"
#include "test_support.h"
#include "values/zrAttribute.h"

namespace {

// The minus sign on these constants matters: the tables use -kDoubleNan and -kFloatNan for a NaN
// whose sign bit is set, and SameFloating tells it from the plain one.
constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr double kDoubleInf = std::numeric_limits<double>::infinity();
constexpr float kFloatNan = std::numeric_limits<float>::quiet_NaN();
constexpr double kDoubleNan = std::numeric_limits<double>::quiet_NaN();

// Formats like the classic locale but is a distinct locale, so the
// conversions can't take any shortcut reserved for the classic one.
std::locale ClassicCopy() { return std::locale(std::locale::classic(), new std::numpunct<char>()); }

// The conversion tables are checked under both.
template <class Check>
void InEachLocale(Check check) {
    // The check runs twice in full, so a table must give the same results under both locales and
    // the check must not depend on state left by the first pass.
    for (const bool bClassic : {true, false}) {
        SCOPED_TRACE(bClassic ? "classic locale" : "copy of the classic locale");
        // Built before check() and alive until the pass ends, so every conversion in the check
        // runs under this locale.
        const GlobalLocale locale(bClassic ? std::locale::classic() : ClassicCopy());
        check();
    }
}

// Equal including the sign of zero and, for NaN, the sign bit.
template <class T>
::testing::AssertionResult SameFloating(T expected, T actual) {
    // A NaN never equals itself, so an expected NaN only asks that the other value is one too. For
    // anything else == is exact, with no tolerance for rounding.
    const bool bSame = std::isnan(expected) ? std::isnan(actual) : expected == actual;
    // The == above takes 0.0 and -0.0 as equal, so the sign is compared apart. Expected -0.0
    // against 0.0 passes the first test and fails here, as does nan against -nan.
    if (bSame && std::signbit(expected) == std::signbit(actual)) {
        return ::testing::AssertionSuccess();
    }
    // The sign bits are printed as well, because the printed values alone may look alike when only
    // the sign differs.
    return ::testing::AssertionFailure() << "expected " << expected << " (signbit " << std::signbit(expected)
                                         << "), got " << actual << " (signbit " << std::signbit(actual) << ")";
}

// The facade's check of a text gives what the typed read gives, whether the
// text converts or not; a failure gives 0 and no stale value.
template <class T>
void ExpectCheckGivesRead(const std::string& strText, T read) {
    // Starts at 1 rather than 0, so that a failed conversion which leaves its output untouched is
    // caught: the checks below want 0 after a failure.
    T checked = T(1);
    const int nConverts = KQ::KQ_GXMLParser::ConvertText(strText, checked);
    // The floating forms need their own branch: EXPECT_EQ would fail on two NaNs and would let a
    // wrong sign of zero pass.
    if constexpr (std::is_floating_point<T>::value) {
        EXPECT_TRUE(SameFloating(read, checked));
        // After a failure the zero must be the positive one. For "-1e400" the result is 0.0, not
        // -0.0, although the text starts with a minus; a converted "-0" may keep its sign.
        EXPECT_TRUE(nConverts == 1 || (checked == T(0) && !std::signbit(checked)));
    } else {
        EXPECT_EQ(checked, read);
        EXPECT_TRUE(nConverts == 1 || checked == T(0));
    }
}

// Renders a number through the setter and returns the stored text. The constructor is compared on
// the way, so every table that goes through here checks both paths.
template <class T>
std::string TextOf(const T& Value) {
    zrXmlValue set;
    EXPECT_EQ(set.SetXmlValue(Value), 1);
    // The constructor renders exactly as the setter does.
    EXPECT_EQ(zrXmlValue(Value).Text(), set.Text());
    return set.GetXmlValueString();
}

// Whether SetXmlValue takes a T. Only the five numeric forms (and the text and
// date/time overloads) may: any other arithmetic type must not compile.
template <class T, class = void>
struct TakesNumber : std::false_type {};
// Chosen only when the SetXmlValue call compiles for a const T&; an ambiguous or missing overload
// drops this form and leaves the false one above. The value then also asks for a constructor from
// T, so true means that both the setter and the constructor take the type.
template <class T>
struct TakesNumber<T, decltype(void(std::declval<zrXmlValue&>().SetXmlValue(std::declval<const T&>())))>
    : std::integral_constant<bool, std::is_constructible<zrXmlValue, const T&>::value> {};
// T is deduced nowhere here, so each form is named by its exact type. Dropping either the setter
// or the constructor of one of them stops the build.
static_assert(TakesNumber<int>::value && TakesNumber<unsigned int>::value && TakesNumber<float>::value &&
                  TakesNumber<double>::value && TakesNumber<unsigned long long>::value,
              "the five numeric forms");
// TakesNumber is already false when just one of setter and constructor refuses the type. The
// constructor is therefore asked about long on its own, which shows that it refuses too and isn't
// hidden behind the setter.
static_assert(!TakesNumber<bool>::value && !TakesNumber<char>::value && !TakesNumber<long>::value &&
                  !TakesNumber<short>::value && !TakesNumber<long double>::value &&
                  !std::is_constructible<zrXmlValue, const long&>::value,
              "no other arithmetic type");

TEST(ValueTextForms, FloatingPointExamplesInBothWidths) {
    struct Row {
        double value;
        const char* text;
    };
    // Six significant digits with trailing zeros dropped, and an exponent when the number is too
    // large or too small for them. 999999.5 rounds to 1000000, which has seven digits, and so
    // becomes 1e+06; 0.0001 is still written out while 0.00001 becomes 1e-05.
    const Row rows[] = {
        {1234567, "1.23457e+06"},
        {999999.5, "1e+06"},
        {100000, "100000"},
        {123.456789, "123.457"},
        {3, "3"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0, "0"},
        {1e100, "1e+100"},
        {-0.000123456789, "-0.000123457"},
    };
    InEachLocale([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text);
            EXPECT_EQ(TextOf(row.value), row.text);
            // Float ends near 3.4e38, so the 1e100 row is checked as double only; converting it to
            // float would be undefined. The other rows round to the same six digits in both
            // widths.
            if (std::fabs(row.value) < 1e38) {
                EXPECT_EQ(TextOf(static_cast<float>(row.value)), row.text);
            }
        }
    });
}

TEST(ValueTextForms, InfinityNanAndNegativeZero) {
    struct Row {
        double value;
        const char* text;
    };
    // The sign is part of the text even where it has no numeric effect: -0.0 gives "-0" and a NaN
    // with its sign bit set gives "-nan".
    const Row rows[] = {
        {kDoubleInf, "inf"}, {-kDoubleInf, "-inf"}, {kDoubleNan, "nan"}, {-kDoubleNan, "-nan"}, {-0.0, "-0"},
    };
    InEachLocale([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text);
            EXPECT_EQ(TextOf(row.value), row.text);
            // No range guard is needed as in the test above, since infinities, NaNs and zeros all
            // exist as float and keep their sign in the conversion.
            EXPECT_EQ(TextOf(static_cast<float>(row.value)), row.text);
        }
    });
}

TEST(ValueTextForms, IntegerLimitsAndRoundTrips) {
    InEachLocale([] {
        // The type of each literal picks the overload: 0, 0u and 0ull go through three different
        // setters and must all end as "0".
        EXPECT_EQ(TextOf(INT_MIN), "-2147483648");
        EXPECT_EQ(TextOf(INT_MAX), "2147483647");
        EXPECT_EQ(TextOf(0), "0");
        EXPECT_EQ(TextOf(-7), "-7");
        EXPECT_EQ(TextOf(UINT_MAX), "4294967295");
        EXPECT_EQ(TextOf(0u), "0");
        EXPECT_EQ(TextOf(ULLONG_MAX), "18446744073709551615");
        EXPECT_EQ(TextOf(0ull), "0");

        // The extremes go to text and back, so an off-by-one limit in either direction shows up
        // here. INT_MIN is the sharpest case, because its magnitude has no positive int.
        EXPECT_EQ(zrXmlValue(INT_MIN).GetXmlValueInt(), INT_MIN);
        EXPECT_EQ(zrXmlValue(UINT_MAX).GetXmlValueDWORD(), UINT_MAX);
        EXPECT_EQ(zrXmlValue(ULLONG_MAX).GetXmlValueULONGLONG(), ULLONG_MAX);
    });
}

TEST(ValueTextForms, FloatingRoundTripLosesDigitsBeyondSix) {
    // The number is kept as text only: 1234567 is stored as "1.23457e+06", and reading that gives
    // 1234570. Both widths hold 1234570 exactly, so plain equality is enough.
    EXPECT_EQ(zrXmlValue(1234567.0).GetXmlValueDouble(), 1234570.0);
    EXPECT_EQ(zrXmlValue(1234567.0f).GetXmlValueFloat(), 1234570.0f);
    EXPECT_TRUE(SameFloating(-kDoubleInf, zrXmlValue(-kDoubleInf).GetXmlValueDouble()));
    EXPECT_TRUE(SameFloating(-kDoubleNan, zrXmlValue(-kDoubleNan).GetXmlValueDouble()));
}

// Every row is read in all five numeric forms.
TEST(ValueReading, AcceptanceRules) {
    // One expected result for each numeric form. A zero may mean a stored zero or a refused text,
    // which this table can't tell apart; the test after it does that.
    struct Row {
        std::string text;
        int nInt;
        unsigned int nDword;
        unsigned long long nUll;
        float fFloat;
        double dDouble;
    };
    // A form that can't take the whole text reads as 0, with nothing kept from a valid beginning.
    // For the unsigned forms the digits must fit first and the minus wraps afterwards:
    // "-4294967295" is out of range for int, wraps to 1 as DWORD, and gives 18446744069414584321
    // in 64 bits. Long runs of zeros check that digits and exponent are weighed together: 400
    // zeros, a 1 and e80 make 1e-321, which double still holds as a denormal while float gets 0.
    const Row rows[] = {
        // The documented examples.
        {"", 0, 0, 0, 0, 0},
        {"42", 42, 42, 42, 42, 42},
        {"+42", 42, 42, 42, 42, 42},
        {"007", 7, 7, 7, 7, 7},
        {"-1", -1, 4294967295u, 18446744073709551615ull, -1, -1},
        {" 42", 0, 0, 0, 0, 0},
        {"42 ", 0, 0, 0, 0, 0},
        {"3.5", 0, 0, 0, 3.5f, 3.5},
        {"1e+06", 0, 0, 0, 1e6f, 1e6},
        {"1e", 0, 0, 0, 0, 0},
        {"0x1A", 0, 0, 0, 0, 0},
        {"1,000", 0, 0, 0, 0, 0},
        {"2147483648", 0, 2147483648u, 2147483648ull, 2147483648.0f, 2147483648.0},
        {"4294967296", 0, 0, 4294967296ull, 4294967296.0f, 4294967296.0},
        {"INF", 0, 0, 0, kFloatInf, kDoubleInf},
        {"-nan", 0, 0, 0, -kFloatNan, -kDoubleNan},
        {"nan(1)", 0, 0, 0, kFloatNan, kDoubleNan},
        // Signs and leading zeros.
        {"-0", 0, 0, 0, -0.0f, -0.0},
        {"+0", 0, 0, 0, 0, 0},
        {"000000000000000000000000042", 42, 42, 42, 42, 42},
        {"-007", -7, 4294967289u, 18446744073709551609ull, -7, -7},
        {"+-1", 0, 0, 0, 0, 0},
        {"--1", 0, 0, 0, 0, 0},
        {"-", 0, 0, 0, 0, 0},
        {"+", 0, 0, 0, 0, 0},
        {"4 2", 0, 0, 0, 0, 0},
        {"\t42", 0, 0, 0, 0, 0},
        {"42\n", 0, 0, 0, 0, 0},
        // Limits and one past them; '-' wraps for the unsigned forms.
        {"2147483647", INT_MAX, 2147483647u, 2147483647ull, 2147483647.0f, 2147483647.0},
        {"-2147483648", INT_MIN, 2147483648u, 18446744071562067968ull, -2147483648.0f, -2147483648.0},
        {"-2147483649", 0, 2147483647u, 18446744071562067967ull, -2147483649.0f, -2147483649.0},
        {"4294967295", 0, UINT_MAX, 4294967295ull, 4294967295.0f, 4294967295.0},
        {"-4294967295", 0, 1u, 18446744069414584321ull, -4294967295.0f, -4294967295.0},
        {"-4294967296", 0, 0, 18446744069414584320ull, -4294967296.0f, -4294967296.0},
        {"18446744073709551615", 0, 0, ULLONG_MAX, 18446744073709551615.0f, 18446744073709551615.0},
        {"18446744073709551616", 0, 0, 0, 18446744073709551616.0f, 18446744073709551616.0},
        {"-18446744073709551615", 0, 0, 1ull, -18446744073709551615.0f, -18446744073709551615.0},
        {"99999999999999999999999", 0, 0, 0, 99999999999999999999999.0f, 99999999999999999999999.0},
        // ':' is the byte after '9', '/' the one before '0'.
        {":", 0, 0, 0, 0, 0},
        {"1:", 0, 0, 0, 0, 0},
        {"/", 0, 0, 0, 0, 0},
        {"1/", 0, 0, 0, 0, 0},
        // Decimal point forms.
        {".5", 0, 0, 0, 0.5f, 0.5},
        {"5.", 0, 0, 0, 5, 5},
        {"-.5", 0, 0, 0, -0.5f, -0.5},
        {".", 0, 0, 0, 0, 0},
        {"1.2.3", 0, 0, 0, 0, 0},
        {"1.5e", 0, 0, 0, 0, 0},
        {"1E5", 0, 0, 0, 1e5f, 1e5},
        {".5e-1", 0, 0, 0, 0.05f, 0.05},
        {"e5", 0, 0, 0, 0, 0},
        {"1e5.5", 0, 0, 0, 0, 0},
        {"12abc", 0, 0, 0, 0, 0},
        // Range of the floating forms: overflow fails, underflow does not.
        {"1e400", 0, 0, 0, 0, 0},
        {"-1e400", 0, 0, 0, 0, 0},
        {"1e39", 0, 0, 0, 0, 1e39},
        {"-1e39", 0, 0, 0, 0, -1e39},
        {"3.4028235e38", 0, 0, 0, std::numeric_limits<float>::max(), 3.4028235e38},
        {"1.7976931348623157e308", 0, 0, 0, 0, std::numeric_limits<double>::max()},
        {"1e-40", 0, 0, 0, 1e-40f, 1e-40},
        {"4.9406564584124654e-324", 0, 0, 0, 0, std::numeric_limits<double>::denorm_min()},
        {"1e-400", 0, 0, 0, 0, 0},
        {"-1e-400", 0, 0, 0, -0.0f, -0.0},
        {"-0000000." + std::string(46, '0') + "669", 0, 0, 0, -0.0f, -6.69e-47},
        {"-0." + std::string(104, '0') + "939072E20", 0, 0, 0, -0.0f, -9.39072e-85},
        {"0." + std::string(400, '0') + "1e80", 0, 0, 0, 0, 1e-321},
        // The words inf, infinity and nan.
        {"inf", 0, 0, 0, kFloatInf, kDoubleInf},
        {"Infinity", 0, 0, 0, kFloatInf, kDoubleInf},
        {"iNf", 0, 0, 0, kFloatInf, kDoubleInf},
        {"-infinity", 0, 0, 0, -kFloatInf, -kDoubleInf},
        {"+INF", 0, 0, 0, kFloatInf, kDoubleInf},
        {"infin", 0, 0, 0, 0, 0},
        {"infinityx", 0, 0, 0, 0, 0},
        {"infx", 0, 0, 0, 0, 0},
        {"NAN()", 0, 0, 0, kFloatNan, kDoubleNan},
        {"nan", 0, 0, 0, kFloatNan, kDoubleNan},
        {"+nan", 0, 0, 0, kFloatNan, kDoubleNan},
        {"-NaN(abc)", 0, 0, 0, -kFloatNan, -kDoubleNan},
        {"nanx", 0, 0, 0, 0, 0},
        {"nan(", 0, 0, 0, 0, 0},
        {"nan(1)x", 0, 0, 0, 0, 0},
        // A trailing exponent mark or sign fails.
        {"1e+", 0, 0, 0, 0, 0},
        {"1e-", 0, 0, 0, 0, 0},
        {"1E", 0, 0, 0, 0, 0},
        {"1.5+", 0, 0, 0, 0, 0},
        {"1.5-", 0, 0, 0, 0, 0},
        // Hexadecimal and grouping.
        {"0x10", 0, 0, 0, 0, 0},
        {"0x1p3", 0, 0, 0, 0, 0},
        {"1 000", 0, 0, 0, 0, 0},
        {"1'000", 0, 0, 0, 0, 0},
        {"1_000", 0, 0, 0, 0, 0},
    };
    InEachLocale([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE("text \"" + row.text + "\"");
            // One const value serves all the reads of a row, so each form is read from the same
            // stored text and no read can depend on an earlier one having changed it.
            const zrXmlValue value(row.text);
            EXPECT_EQ(value.GetXmlValueString(), row.text);
            EXPECT_EQ(value.GetXmlValueInt(), row.nInt);
            EXPECT_EQ(value.GetXmlValueDWORD(), row.nDword);
            EXPECT_EQ(value.GetXmlValueULONGLONG(), row.nUll);
            EXPECT_TRUE(SameFloating(row.fFloat, value.GetXmlValueFloat()));
            EXPECT_TRUE(SameFloating(row.dDouble, value.GetXmlValueDouble()));
            // None of these texts yields a date or time, not even those that are valid numbers.
            EXPECT_TRUE(IsAllZero(value.GetXmlValueTIME()));
            EXPECT_EQ(value.Text(), row.text) << "a read changed the text";
            // The expected field's type selects the ConvertText overload, so the five calls cover
            // the five forms. They compare against the table, not against the value read above.
            ExpectCheckGivesRead(row.text, row.nInt);
            ExpectCheckGivesRead(row.text, row.nDword);
            ExpectCheckGivesRead(row.text, row.nUll);
            ExpectCheckGivesRead(row.text, row.fFloat);
            ExpectCheckGivesRead(row.text, row.dDouble);
        }
    });
}

// Which forms convert a text, one bit each in the order Int, DWORD, Float,
// Double, ULONGLONG: above all the texts whose read is 0 either way.
TEST(ValueReading, CheckTellsAStoredZeroFromAFailure) {
    // Separate powers of two, so that a row can name any mix of forms by joining them with |.
    constexpr unsigned kInt = 1, kDword = 2, kFloat = 4, kDouble = 8, kUll = 16;
    constexpr unsigned kIntegers = kInt | kDword | kUll, kFloating = kFloat | kDouble;
    struct Row {
        std::string text;
        unsigned nConverts;
    };
    // The upper rows would all read as 0 and differ only in whether that zero was really
    // converted: "0.0" converts as floating point but not as an integer, "zero" not at all.
    // Underflow counts as converted, overflow does not, so "1e39" is good for double alone.
    // "-2147483649" fails as int but wraps in the unsigned forms.
    const Row rows[] = {
        {"0", kIntegers | kFloating},
        {"-0", kIntegers | kFloating},
        {"+000", kIntegers | kFloating},
        {"0.0", kFloating},
        {"0e5", kFloating},
        {"1e-400", kFloating},
        {"-1e-50", kFloating},
        {"1e-50", kFloating},
        {"1e39", kDouble},
        {"1e400", 0},
        {"", 0},
        {"zero", 0},
        {" 0", 0},
        {"0 ", 0},
        {"0x0", 0},
        {"2147483648", kDword | kUll | kFloating},
        {"-2147483649", kDword | kUll | kFloating},
        {"4294967296", kUll | kFloating},
        {"18446744073709551616", kFloating},
        {"nan", kFloating},
        {"-inf", kFloating},
        {"twelve hundred", 0},
    };
    InEachLocale([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE("text \"" + row.text + "\"");
            // Five variables of five types, since the type picks the overload. Only the returned
            // flag is checked with them; the converted values are checked by the calls further
            // down.
            int nInt = 1;
            unsigned int nDword = 1;
            float fFloat = 1;
            double dDouble = 1;
            unsigned long long nUll = 1;
            // ConvertText answers 1 or 0, while the masked bit can be as large as 16, hence the
            // reduction to 1 or 0 before comparing.
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText(row.text, nInt), (row.nConverts & kInt) != 0 ? 1 : 0);
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText(row.text, nDword), (row.nConverts & kDword) != 0 ? 1 : 0);
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText(row.text, fFloat), (row.nConverts & kFloat) != 0 ? 1 : 0);
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText(row.text, dDouble), (row.nConverts & kDouble) != 0 ? 1 : 0);
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText(row.text, nUll), (row.nConverts & kUll) != 0 ? 1 : 0);
            const zrXmlValue value(row.text);
            // Here the typed read supplies the expected value, so the check and the read are
            // compared with each other rather than with a table.
            ExpectCheckGivesRead(row.text, value.GetXmlValueInt());
            ExpectCheckGivesRead(row.text, value.GetXmlValueDWORD());
            ExpectCheckGivesRead(row.text, value.GetXmlValueFloat());
            ExpectCheckGivesRead(row.text, value.GetXmlValueDouble());
            ExpectCheckGivesRead(row.text, value.GetXmlValueULONGLONG());
        }
    });
}

TEST(ValueReading, ReadsAcrossForms) {
    const zrXmlValue minusFive(-5);
    EXPECT_EQ(minusFive.GetXmlValueString(), "-5");
    // The stored text is "-5", and the unsigned forms wrap it: 4294967296 - 5 is 4294967291, and
    // the same holds at 64 bits.
    EXPECT_EQ(minusFive.GetXmlValueDWORD(), 4294967291u);
    EXPECT_EQ(minusFive.GetXmlValueULONGLONG(), 18446744073709551611ull);
    EXPECT_EQ(minusFive.GetXmlValueDouble(), -5.0);

    const zrXmlValue twoAndHalf(2.5);
    // "2.5" is refused as a whole by the integer forms; it is not cut down to 2.
    EXPECT_EQ(twoAndHalf.GetXmlValueInt(), 0);
    EXPECT_EQ(twoAndHalf.GetXmlValueDWORD(), 0u);
    EXPECT_EQ(twoAndHalf.GetXmlValueULONGLONG(), 0u);
    EXPECT_EQ(twoAndHalf.GetXmlValueFloat(), 2.5f);
}

TEST(ValueText, NewValueAndTextKeptVerbatim) {
    const zrXmlValue fresh;
    EXPECT_EQ(fresh.GetXmlValueString(), "");
    EXPECT_EQ(fresh.GetXmlValueInt(), 0);
    EXPECT_EQ(fresh.GetXmlValueDWORD(), 0u);
    EXPECT_EQ(fresh.GetXmlValueULONGLONG(), 0u);
    EXPECT_EQ(fresh.GetXmlValueFloat(), 0.0f);
    EXPECT_EQ(fresh.GetXmlValueDouble(), 0.0);
    EXPECT_TRUE(IsAllZero(fresh.GetXmlValueTIME()));

    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The 14 bytes count the two spaces at each end and the four of "&lt;", which must come back
    // undecoded.
    const std::string strPadded("  a &lt; b\0c  ", 14);
    zrXmlValue value(strPadded);
    EXPECT_EQ(value.GetXmlValueString(), strPadded);
    EXPECT_EQ(value.SetXmlValue(std::string("x")), 1);
    EXPECT_EQ(value.GetXmlValueString(), "x");
}

TEST(ValueTime, CarriesNoData) {
    zrXmlValue value(std::string("abc"));
    // The setter reports 1 although it stores nothing: the old text "abc" stays and the time read
    // back is all zero.
    EXPECT_EQ(value.SetXmlValue(SomeTime()), 1);
    EXPECT_EQ(value.GetXmlValueString(), "abc");
    EXPECT_TRUE(IsAllZero(value.GetXmlValueTIME()));

    // With no old text to keep, a value built from a time is empty. The next line shows that text
    // in the usual date form isn't parsed either.
    EXPECT_EQ(zrXmlValue(SomeTime()).GetXmlValueString(), "");
    EXPECT_TRUE(IsAllZero(zrXmlValue(std::string("2024-05-15 12:30:45")).GetXmlValueTIME()));
}

// In the classic locale a number may be rendered without touching the heap
// when its text fits the capacity the old text already has, so there only a
// text longer than a short string's inline buffer is sure to need memory. Any
// other global locale renders through Boost.Format, which always allocates.
TEST(ValueSetterFailure, NumericSetterKeepsOldTextWhenMemoryRunsOut) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "operator new is not this test's own";
    }
    const std::string strOld = "old";
    {
        zrXmlValue value(strOld);
        // Neither of the setter's two answers, so the check below can't pass on a leftover value.
        int nResult = -1;
        {
            // The failing scope holds the call under test and nothing else. The checks come after
            // it, because they may need memory themselves.
            FailingAllocation failing;
            nResult = value.SetXmlValue(18446744073709551615ull);
        }
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(value.Text(), strOld);
    }

    struct Row {
        const char* form;
        std::function<int(zrXmlValue&)> set;
        const char* text;
    };
    // The table is built before any allocation is made to fail, and each lambda's literal fixes
    // the overload it calls, one for each numeric form.
    const Row rows[] = {
        {"Int", [](zrXmlValue& v) { return v.SetXmlValue(-123456789); }, "-123456789"},
        {"DWORD", [](zrXmlValue& v) { return v.SetXmlValue(4000000000u); }, "4000000000"},
        {"Float", [](zrXmlValue& v) { return v.SetXmlValue(2.5f); }, "2.5"},
        {"Double", [](zrXmlValue& v) { return v.SetXmlValue(1234567.0); }, "1.23457e+06"},
        {"ULONGLONG", [](zrXmlValue& v) { return v.SetXmlValue(42ull); }, "42"},
    };
    // Set only now, so the block above still ran in the locale the test started with. From here on
    // even a text as short as "42" needs memory to be rendered, and each row can be made to fail.
    const GlobalLocale otherLocale(ClassicCopy());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        zrXmlValue value(strOld);
        int nResult = -1;
        {
            FailingAllocation failing;
            nResult = row.set(value);
        }
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(value.Text(), strOld);
        // Uses the same value that has just failed, which shows that the failure left it usable
        // and not merely unchanged.
        EXPECT_EQ(row.set(value), 1) << "the setter works again once memory is back";
        EXPECT_EQ(value.Text(), row.text);
    }
}

TEST(ValueSetterFailure, ConstructorAndElementSetterSwallowTheFailure) {
    if (!AllocationCanFail()) {
        GTEST_SKIP() << "operator new is not this test's own";
    }
    const GlobalLocale otherLocale(ClassicCopy());
    // Declared before the element that is built on it, so it is destroyed after the element.
    zrPool pool;
    zrXmlElement element(pool, "e", "old");
    int nResult = -1;
    bool bConstructedEmpty = false;
    {
        FailingAllocation failing;
        // The result is kept in a plain bool, and Text() is asked directly, so that nothing but
        // the constructor's own rendering needs memory inside the failing scope.
        bConstructedEmpty = zrXmlValue(42).Text().empty();
        nResult = element.SetElementValue(7.25);
    }
    EXPECT_TRUE(bConstructedEmpty);
    // Unlike the value's own setter, which returns 0, the element's setter returns 1 even though
    // the number was lost. Only the unchanged text "old" shows that nothing was stored.
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(element.GetElementString(), "old");
}

TEST(AttributeRecord, ConstructionAndValueReference) {
    const zrAttribute empty;
    EXPECT_EQ(empty.GetAttributeName(), "");
    EXPECT_EQ(empty.GetAttributeValue().GetXmlValueString(), "");

    zrAttribute record(std::string("id"), zrXmlValue(std::string("x")));
    EXPECT_EQ(record.GetAttributeName(), "id");
    // GetAttributeValue gives access to the record's own value and not to a copy: the 5 set
    // through it is what the next two reads find.
    EXPECT_EQ(record.GetAttributeValue().SetXmlValue(5), 1);
    EXPECT_EQ(record.GetAttributeValue().GetXmlValueString(), "5");
    EXPECT_EQ(record.GetAttributeValue().GetXmlValueInt(), 5);

    zrAttribute copy = record;
    // An empty name is accepted like any other. Both fields of the copy are changed, so that
    // sharing of either with the source would show in the last two checks.
    EXPECT_EQ(copy.SetAttributeName(""), 1);
    EXPECT_EQ(copy.SetAttributeValue(zrXmlValue(std::string(" y "))), 1);
    EXPECT_EQ(copy.GetAttributeName(), "");
    EXPECT_EQ(copy.GetAttributeValue().GetXmlValueString(), " y ");
    EXPECT_EQ(record.GetAttributeName(), "id") << "a copy shares nothing with its source";
    EXPECT_EQ(record.GetAttributeValue().GetXmlValueString(), "5");
}

// Compares the characters, not the pointers. The text is spelled out here, so a change of version
// has to be made in this line too.
TEST(Version, IsOnePointThree) { EXPECT_STREQ(GetVersion(), "1.3.0"); }

}  // namespace
