// The classic-locale conversions (std::to_chars / std::from_chars behind our
// own grammar) must give exactly what the Boost.Format / Boost.LexicalCast
// path gives: the same text, the same value, the same sign and NaN bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "values/NumberText.h"
#include "values/zrXmlValue.h"

namespace {

// Runs each number conversion twice, once through the fast path and once through Boost, and treats
// the Boost result as the expected one. Two helpers carry the checks: one turns a value into text,
// the other reads a text back, and both also go through zrXmlValue or the parser's check so that
// the layers above cannot differ. The tests feed them tables of edge cases, combinations of text
// parts, and random input. The random engines start from this constant or from it plus one or two,
// so a failing case comes up again on the next run. The last tests change the global locale and
// expect the conversions to follow it.
constexpr std::uint64_t kRandomStart = 20240611;

// Gives the object's bytes as hex, highest address first, so on a little-endian machine a double
// -0.0 reads 8000000000000000. Comparing these strings is stricter than ==, which calls -0.0 and
// 0.0 equal and a NaN unequal to itself.
template <class T>
std::string Bits(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::string out;
    // Room for two hex digits and the terminating null.
    char hex[3];
    // The index is unsigned, so it is tested before it is decremented: the body sees sizeof(T) - 1
    // down to 0, and the loop ends without needing a negative value.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out += hex;
    }
    return out;
}

// Through the value too: a fresh one, and one whose long text leaves spare
// capacity, which the setter writes into.
template <class T>
void ExpectSameText(const T& value) {
    const std::string expected = BoostNumberToText(value);
    // A failed ASSERT returns from this helper only. The loops in the calling tests go on, so one
    // run can report several differing values, and the bits in the message tell apart values that
    // print alike.
    ASSERT_EQ(NumberToText(value), expected) << "bits " << Bits(value);
    ASSERT_EQ(zrXmlValue(value).Text(), expected) << "bits " << Bits(value);
    zrXmlValue longer(std::string(40, 'x'));
    longer.SetXmlValue(value);
    ASSERT_EQ(longer.Text(), expected) << "bits " << Bits(value);
}

// The value and whether the text converted at all, through the reads and
// through the facade's check, which must agree with Boost on both.
template <class T>
void ExpectSameRead(const std::string& text) {
    // The results start without a value and their bits are compared even when the conversion
    // fails, so every read has to store something on failure too, and the same thing Boost's path
    // stores.
    T fast;
    const bool bFast = ReadNumberText(text, fast);
    T boost;
    const bool bBoost = BoostReadNumberText(text, boost);
    ASSERT_EQ(Bits(fast), Bits(boost)) << "text \"" << text << "\" read as " << typeid(T).name();
    ASSERT_EQ(bFast, bBoost) << "text \"" << text << "\" read as " << typeid(T).name();
    ASSERT_EQ(Bits(TextToNumber<T>(text)), Bits(boost));
    T checked;
    ASSERT_EQ(KQ::KQ_GXMLParser::ConvertText(text, checked), bBoost ? 1 : 0);
    ASSERT_EQ(Bits(checked), Bits(boost));
}

// One text can be good for one type and out of range for the next: 2147483648 is too large for int
// but fits unsigned int, and 1.5 is a number only for the floating types.
void ExpectSameReadAllForms(const std::string& text) {
    ExpectSameRead<int>(text);
    ExpectSameRead<unsigned int>(text);
    ExpectSameRead<float>(text);
    ExpectSameRead<double>(text);
    ExpectSameRead<unsigned long long>(text);
}

// Copies the first sizeof(T) bytes of the pattern, so T may be at most eight bytes wide; a
// four-byte type gets the low half on a little-endian machine. Unlike a numeric cast, this reaches
// NaNs, infinities and subnormals.
template <class T>
T FromBits(std::uint64_t bits) {
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

template <class T>
std::vector<T> Limits() {
    using L = std::numeric_limits<T>;
    // For unsigned types lowest() is 0, so 0 and 1 appear twice, which only repeats a check. For
    // floating types max() - 1 rounds back to max().
    std::vector<T> values = {T(0), T(1), L::max(), T(L::max() - 1), L::lowest(), T(L::lowest() + 1)};
    if constexpr (std::is_floating_point<T>::value) {
        // Several of these sit where six-digit rendering changes form: 999999.5 rounds up to 1e+06
        // while 999999.4 stays 999999, and 0.00009999995 lies where rounding can lift the exponent
        // from -5 to -4, the point at which scientific notation gives way to fixed.
        const std::vector<T> more = {
            -T(0),         L::min(),       -L::min(),      L::denorm_min(),  -L::denorm_min(),
            L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),  L::signaling_NaN(),
            T(1234567),    T(999999.5),    T(999999.4),    T(100000),        T(123.456789),
            T(-2.5),       T(0.1),         T(0.0001),      T(0.00009999995), T(0.00001),
            T(1e100),      T(1e-100),      T(0.5),         T(1.5),           T(2.5)};
        values.insert(values.end(), more.begin(), more.end());
    } else {
        values.push_back(T(10));
        // One digit shorter than the maximum: for int, 2147483647 / 10 is 214748364.
        values.push_back(T(L::max() / 10));
    }
    return values;
}

// The engine comes by reference, so successive calls continue one sequence. Changing a count or
// the order of the calls changes the random values every later type gets.
template <class T>
void CompareSetters(std::mt19937_64& random, int nRandom) {
    for (const T& value : Limits<T>()) {
        ExpectSameText(value);
    }
    for (int i = 0; i < nRandom; ++i) {
        const std::uint64_t bits = random();
        ExpectSameText(FromBits<T>(bits));
        // Small magnitudes too, where fixed notation and rounding at the
        // sixth digit matter.
        if constexpr (std::is_floating_point<T>::value) {
            // The shift leaves 53 bits, which a double holds exactly, and the -53 scales them into
            // [0, 1). The rest multiplies by a power of two from 2^-20 to 2^19, so the results
            // stay below 524288.
            ExpectSameText(static_cast<T>(std::ldexp(static_cast<double>(bits >> 11), -53 + int(bits % 40) - 20)));
        } else {
            // Numbers of up to five digits, which random patterns of the full width seldom
            // produce.
            ExpectSameText(static_cast<T>(bits % 100000));
        }
    }
}

TEST(NumberPaths, SettersRenderLikeBoostForLimitsAndRandomBitPatterns) {
    std::mt19937_64 random(kRandomStart);
    CompareSetters<int>(random, 5000);
    CompareSetters<unsigned int>(random, 5000);
    CompareSetters<float>(random, 5000);
    CompareSetters<double>(random, 5000);
    CompareSetters<unsigned long long>(random, 5000);
}

// The expected texts are written out here, so a mistake shared by both paths would still show. Six
// significant digits are kept, and the exponent form starts at 1e+06 upwards and below 0.0001.
TEST(NumberPaths, RenderedTextsMatchGeneralNotation) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234567, "1.23457e+06"},
        {999999.5, "1e+06"},
        {100000, "100000"},
        {0.00001, "1e-05"},
        {-0.0, "-0"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberToText(c.value), c.text);
    }
    EXPECT_EQ(NumberToText(0.1f), "0.1");
    // 2^24 is exact as a float but has eight digits, so it is still cut to six.
    EXPECT_EQ(NumberToText(16777216.0f), "1.67772e+07");
}

// Texts put together from every part of the grammar, each part with its
// valid forms and the near misses next to them.
TEST(NumberPaths, ReadsMatchBoostAcrossTheGrammar) {
    const char* signs[] = {"", "+", "-", "+-", "--", "-+"};
    // The values stand on both sides of the integer limits; 2147483648 fits int only with a minus
    // sign. The two longest are the midpoint between the largest float and 2^128, and the largest
    // finite double written out in full.
    const char* integers[] = {"",
                              "0",
                              "00",
                              "7",
                              "007",
                              "42",
                              "2147483647",
                              "2147483648",
                              "2147483649",
                              "4294967295",
                              "4294967296",
                              "00004294967295",
                              "18446744073709551615",
                              "18446744073709551616",
                              "99999999999999999999",
                              "340282356779733661637539395458142568448",
                              "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589"
                              "558632766878171540458953514382464234321326889464182768467546703537516986049910576551282"
                              "076245490090389328944075868508455133942304583236903222948165808559332123348274797826204"
                              "144723168738177180919299881250404026184124858368"};
    const char* fractions[] = {"", ".", ".5", ".000", ".0000001", "..5", ".5.5"};
    // The last two exponents do not fit a 64-bit integer themselves. The digits still decide the
    // outcome: with 0 in front the value is zero however large the exponent.
    const char* exponents[] = {"",
                               "e",
                               "E",
                               "e+",
                               "e-",
                               "e5",
                               "E-5",
                               "e+05",
                               "e308",
                               "e309",
                               "e-308",
                               "e-324",
                               "e-330",
                               "e38",
                               "e39",
                               "e-45",
                               "e-46",
                               "e-38",
                               "e0",
                               "e-00001",
                               "e5.5",
                               "ex",
                               "e+-1",
                               "e99999999999999999999",
                               "e-99999999999999999999"};
    for (const char* sign : signs) {
        for (const char* integer : integers) {
            for (const char* fraction : fractions) {
                for (const char* exponent : exponents) {
                    // All four parts can be empty, so the empty text is covered as well. Each
                    // entry added to one table multiplies the number of texts by the sizes of the
                    // other three.
                    ExpectSameReadAllForms(std::string(sign) + integer + fraction + exponent);
                }
            }
        }
    }
}

TEST(NumberPaths, ReadsMatchBoostForSpecialWordsAndStrayCharacters) {
    const char* words[] = {"inf",  "INF",   "iNf",      "Infinity", "INFINITY", "infinit", "infinityy", "infx",
                           "in",   "i",     "nan",      "NAN",      "NaN",      "nan()",   "NAN()",     "nan(1)",
                           "nan(", "nan)",  "nan(x)y",  "nanx",     "nan()x",   "nan(()",  "nan(a b)",  "nan((",
                           "na",   "n",     "nan(0x1)", "infnan",   "nani",     "nan ",    "inf ",      "i nf",
                           "0x1A", "0x1p3", "1,000",    "1_000",    "1 000",    " 42",     "42 ",       "\t42",
                           "42\n", "e5",    ".e5",      ".",        "-.",       "+.",      "-",         "+",
                           "++1",  "1e5e5", "١٢",       "0b101",    "1.5f",     "1d",      "$1"};
    const char* signs[] = {"", "+", "-"};
    for (const char* sign : signs) {
        for (const char* word : words) {
            ExpectSameReadAllForms(std::string(sign) + word);
        }
    }
    // The explicit length keeps the null byte inside the string: '4', null, '2'. The literal is
    // split because "\02" would be read as a single octal escape.
    ExpectSameReadAllForms(
        std::string("4\0"
                    "2",
                    3));
}

// Correctly rounded reads right at the subnormal and overflow boundaries,
// where from_chars reports range errors of its own.
TEST(NumberPaths, ReadsMatchBoostAtRoundingBoundaries) {
    // Neighbours around a rounding midpoint: 2.4703282292062327e-324 is just under half the
    // smallest subnormal double and gives zero, while the text ending in 28 is just over and gives
    // the subnormal. The pair near 7.0065e-46 does the same for float.
    const char* texts[] = {"2.4703282292062327e-324",
                           "2.4703282292062328e-324",
                           "4.9406564584124654e-324",
                           "2.2250738585072011e-308",
                           "2.2250738585072014e-308",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "1.7976931348623159e308",
                           "1e-400",
                           "-1e-400",
                           "1e400",
                           "-1e400",
                           "7.006492321624085e-46",
                           "7.006492321624087e-46",
                           "1.401298464324817e-45",
                           "1.1754942e-38",
                           "3.4028234663852886e38",
                           "3.4028235677973366e38",
                           "3.4028236e38",
                           "-3.4028236e38",
                           "0.000000000000000000000000000000000000000000000000001",
                           "1e-46",
                           "-1e-46",
                           "0e999999",
                           "-0e-999999",
                           "-0",
                           "+0",
                           "-0.0",
                           "0.000e5"};
    for (const char* text : texts) {
        ExpectSameReadAllForms(text);
    }
    std::mt19937_64 random(kRandomStart + 1);
    char buffer[64];
    for (int i = 0; i < 3000; ++i) {
        const double value = FromBits<double>(random());
        // Seventeen significant digits are enough to identify any double, and nine any float.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        ExpectSameReadAllForms(buffer);
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(static_cast<float>(value)));
        ExpectSameReadAllForms(buffer);
        ExpectSameReadAllForms(BoostNumberToText(value));
    }
}

// The bytes just outside the digit range ('/' before '0', ':' after '9')
// wherever a digit may stand: first, last, after the point, in the exponent.
TEST(NumberPaths, ReadsMatchBoostNextToTheDigitRange) {
    // A digit test one too wide would count ':' as ten and '/' as minus one, so "1:" would read as
    // 20 and "1/" as 9 instead of failing.
    const char* texts[] = {":",          "/",    "1:",  "1/",          ":1",
                           "/1",         "-:",   "+:",  "-1:",         "9:",
                           "0:",         "1:0",  "1.:", "1./",         ".:",
                           "1.5:",       "1e:",  "1e/", "1e5:",        "1e-:",
                           "9/9",        "99:9", "-/",  "4294967295:", "18446744073709551615:",
                           "2147483648:"};
    for (const char* text : texts) {
        ExpectSameReadAllForms(text);
    }
}

// Tiny magnitudes written with leading zeros before and after the point and an
// exponent that brings them only part of the way back, in both signs: the
// read must give the nearest subnormal or a zero of the right sign.
TEST(NumberPaths, ReadsMatchBoostForUnderflowWithLeadingZerosAndExponents) {
    const char* signs[] = {"", "-", "+"};
    const char* integers[] = {"", "0", "0000000"};
    const char* points[] = {"", "."};
    // After a point, n zeros put the first digit at 10^-(n+1), so the runs gather around the
    // limits of float and double. Without a point they are plain leading zeros and must not change
    // the value.
    const std::size_t zeroRuns[] = {0, 1, 37, 38, 44, 45, 46, 104, 306, 307, 322, 323, 324, 400};
    // With 45 zeros after the point, 669 means 6.69e-46, under half the smallest float subnormal,
    // and reads as zero; 939072 means 9.39e-46 and rounds up to that subnormal.
    const char* digits[] = {"669", "939072", "1", "9", "4940656458412465441765687928682213723651"};
    const char* exponents[] = {"", "E20", "e+20", "e38", "e45", "e46", "e300", "e-5", "E400", "e-0"};
    for (const char* sign : signs) {
        for (const char* integer : integers) {
            for (const char* point : points) {
                for (const std::size_t nZeros : zeroRuns) {
                    for (const char* digit : digits) {
                        for (const char* exponent : exponents) {
                            ExpectSameReadAllForms(std::string(sign) + integer + point + std::string(nZeros, '0') +
                                                   digit + exponent);
                        }
                    }
                }
            }
        }
    }
}

TEST(NumberPaths, ReadsMatchBoostForRandomTexts) {
    // The ten digits have to stay first, because the loop below picks a digit by indexing the
    // first ten characters.
    const std::string alphabet = "0123456789+-.eEinfatyINFATY() x,:/";
    std::mt19937_64 random(kRandomStart + 2);
    for (int i = 0; i < 20000; ++i) {
        std::string text(1 + random() % 10, ' ');
        for (char& c : text) {
            // Mostly digits, so that many texts are numbers or nearly so.
            c = random() % 2 == 0 ? alphabet[random() % 10] : alphabet[random() % alphabet.size()];
        }
        ExpectSameReadAllForms(text);
    }
}

// A numpunct that groups by three with ',' and uses ';' as the decimal point.
class GroupingPunct : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    char do_decimal_point() const override { return ';'; }
    // The string holds a byte of value three, not the character '3', which would mean groups of 51
    // digits. The last entry repeats, so all groups further left have three digits too.
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberPaths, OtherGlobalLocaleFollowsTheLocaleThroughBoost) {
    {
        // The locale takes ownership of the facet, so nothing deletes it here. The guard's scope
        // ends before the last two checks, which expect classic behaviour again.
        GlobalLocale guard(std::locale(std::locale::classic(), new GroupingPunct));
        EXPECT_EQ(NumberToText(1234567), "1,234,567");
        EXPECT_EQ(zrXmlValue(4294967295u).GetXmlValueString(), "4,294,967,295");
        EXPECT_EQ(NumberToText(2.5), "2;5");
        EXPECT_EQ(TextToNumber<int>("1,234,567"), 1234567);
        EXPECT_EQ(zrXmlValue(std::string("-7,000")).GetXmlValueInt(), -7000);
        EXPECT_EQ(TextToNumber<double>("2;5"), 2.5);
        // With ';' as the decimal point, "2.5" is not a number, and a failed read gives zero.
        EXPECT_EQ(TextToNumber<double>("2.5"), 0.0);
        EXPECT_EQ(TextToNumber<int>(""), 0);
        // Includes a misplaced separator, the wrong decimal point and a grouped number one above
        // the unsigned int maximum. Only agreement with Boost is asked for, not a particular
        // result.
        for (const char* text : {"1,000", "12,34", "1;5", "1.5", "-0", "nan(1)", "1e5", "4,294,967,296"}) {
            ExpectSameReadAllForms(text);
        }
        for (double value : {1234567.0, 0.00001, -0.0, 123456.0}) {
            ExpectSameText(value);
        }
    }
    EXPECT_EQ(NumberToText(1234567), "1234567");
    EXPECT_EQ(TextToNumber<int>("1,234,567"), 0);
}

// Each conversion asks for the global locale anew: a host that switches it
// between two calls, back and forth, gets each call's own locale, whether
// the value is read, checked or set.
TEST(NumberPaths, GlobalLocaleSwitchedBetweenCallsIsFollowed) {
    const std::locale grouping(std::locale::classic(), new GroupingPunct);
    // Both values are built before any switch and keep their text, so the same object must give a
    // different number as the locale changes.
    const zrXmlValue grouped(std::string("1,234"));
    const zrXmlValue plain(std::string("2.5"));
    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        {
            GlobalLocale guard(grouping);
            EXPECT_EQ(grouped.GetXmlValueInt(), 1234);
            EXPECT_EQ(plain.GetXmlValueDouble(), 0.0);
            int nValue = 0;
            EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText("1,234", nValue), 1);
            EXPECT_EQ(nValue, 1234);
            EXPECT_EQ(zrXmlValue(1234).Text(), "1,234");
        }
        EXPECT_EQ(grouped.GetXmlValueInt(), 0);
        EXPECT_EQ(plain.GetXmlValueDouble(), 2.5);
        // Starts at 1 so that the zero checked below can only come from the failed conversion
        // storing it.
        int nValue = 1;
        EXPECT_EQ(KQ::KQ_GXMLParser::ConvertText("1,234", nValue), 0);
        EXPECT_EQ(nValue, 0);
        EXPECT_EQ(zrXmlValue(1234).Text(), "1234");
        // A global locale equal to the classic one but not the same object
        // reads and writes as the classic one does.
        GlobalLocale guard(std::locale(std::locale::classic(), new std::numpunct<char>()));
        EXPECT_EQ(grouped.GetXmlValueInt(), 0);
        EXPECT_EQ(plain.GetXmlValueDouble(), 2.5);
        EXPECT_EQ(zrXmlValue(1234).Text(), "1234");
    }
}

}  // namespace
