// Number conversions: every numeric SetElementValue and typed read, through
// the element interface, against the Boost.Format / Boost.LexicalCast path on
// the same values. Names are <operation>/<form>/<ours|boost>.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "KQ_XMLParser.h"
#include "values/NumberText.h"

namespace bench {

namespace {

// Values seeds a new generator with this on every call, so the ours and boost rows of one type
// convert the same sequence.
constexpr std::uint64_t kRandomStart = 0x6e756d62657273ULL;
// The mask kValueCount - 1 is 1023, so index 1023 is followed by 0 again; with a count that is no
// power of two the mask would skip values.
constexpr std::size_t kValueCount = 1024;  // a power of two, cycled through with a mask

// Builds the inputs before timing starts. An integer is a random 64-bit word shifted right by 0 to
// 63 and cut to T: a shift of 60 leaves 0 to 15, while one of 32 or less still fills a 32-bit
// type, so an int can come out negative.
template <class T>
std::vector<T> Values() {
    std::mt19937_64 random(kRandomStart);
    std::vector<T> values(kValueCount);
    for (T& value : values) {
        if constexpr (std::is_floating_point<T>::value) {
            // Magnitudes from 1e-10 to 1e10, both signs, rarely a whole number.
            const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
            // The remainder becomes an int before 10 is subtracted, since the unsigned difference
            // would wrap below zero. A remainder of 3 gives the exponent -7, so a mantissa of 0.5
            // yields 5e-8.
            value = static_cast<T>(mantissa * std::pow(10.0, static_cast<int>(random() % 21) - 10));
        } else {
            // Every length of digits, not just the longest.
            value = static_cast<T>(random() >> (random() % 64));
        }
    }
    return values;
}

// One element is overwritten on every pass, so the loop times the setter without creating
// elements.
template <class T>
void SetOurs(benchmark::State& state) {
    const std::vector<T> values = Values<T>();
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* element = parser.GetCreateRootElement("value");
    std::size_t i = 0;
    for (auto _ : state) {
        element->SetElementValue(values[i++ & (kValueCount - 1)]);
    }
    // Reads the element once after the loop, so that the last stored text counts as used.
    benchmark::DoNotOptimize(element->GetElementString());
}

// What the setter did before: a Boost.Format text swapped into the value.
template <class T>
void SetBoost(benchmark::State& state) {
    const std::vector<T> values = Values<T>();
    std::string text;
    std::size_t i = 0;
    for (auto _ : state) {
        std::string rendered = BoostNumberToText(values[i++ & (kValueCount - 1)]);
        text.swap(rendered);
        benchmark::DoNotOptimize(text.data());
    }
}

// Boost renders the texts for both read rows, so ours and boost parse identical input, independent
// of what the library's own setter writes.
template <class T>
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const T& value : Values<T>()) {
        texts.push_back(BoostNumberToText(value));
    }
    return texts;
}

// Declared without a body: each type read needs a specialization that picks its getter, and a type
// without one fails to link instead of being read through a wrong getter.
template <class T>
T ReadElement(KQ::iXmlElement* element);
template <>
int ReadElement<int>(KQ::iXmlElement* element) {
    return element->GetElementInt();
}
template <>
unsigned int ReadElement<unsigned int>(KQ::iXmlElement* element) {
    return element->GetElementDWORD();
}
template <>
float ReadElement<float>(KQ::iXmlElement* element) {
    return element->GetElementFloat();
}
template <>
double ReadElement<double>(KQ::iXmlElement* element) {
    return element->GetElementDouble();
}
template <>
unsigned long long ReadElement<unsigned long long>(KQ::iXmlElement* element) {
    return element->GetElementULONGLONG();
}

// The child elements are created and their pointers collected before the loop, which leaves only
// the getter call and its conversion to be timed.
template <class T>
void ReadOurs(benchmark::State& state) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("values");
    std::vector<KQ::iXmlElement*> elements;
    for (const std::string& text : Texts<T>()) {
        elements.push_back(root->AddChildElement("value", text));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadElement<T>(elements[i++ & (kValueCount - 1)]));
    }
}

template <class T>
void ReadBoost(benchmark::State& state) {
    const std::vector<std::string> texts = Texts<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoostTextToNumber<T>(texts[i++ & (kValueCount - 1)]));
    }
}

// A read of a missing attribute converts the empty text.
void ReadMissingOurs(benchmark::State& state) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* element = parser.GetCreateRootElement("value");
    for (auto _ : state) {
        benchmark::DoNotOptimize(element->GetAttributeDouble("missing"));
    }
}

void ReadMissingBoost(benchmark::State& state) {
    const std::string empty;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoostTextToNumber<double>(empty));
    }
}

// The text starts with no digit, so this row times the path on which no number can be read.
void ReadRefusedOurs(benchmark::State& state) {
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* element = parser.GetCreateRootElement("value");
    element->SetElementValue(std::string("n/a"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(element->GetElementInt());
    }
}

void ReadRefusedBoost(benchmark::State& state) {
    const std::string text = "n/a";
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoostTextToNumber<int>(text));
    }
}

// The one check each conversion makes to choose its path, and the plain
// comparison of locales it replaces.
void LocaleCheck(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsClassicLocale());
    }
}

// Default construction copies the current global locale, so each pass pays for that copy as well
// as for the comparison.
void LocaleCompare(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::locale() == std::locale::classic());
    }
}

// T selects the functions, while form only labels the rows; the two must be kept in step by the
// caller.
template <class T>
void RegisterForm(const char* form) {
    benchmark::RegisterBenchmark((std::string("set/") + form + "/ours").c_str(), SetOurs<T>);
    benchmark::RegisterBenchmark((std::string("set/") + form + "/boost").c_str(), SetBoost<T>);
    benchmark::RegisterBenchmark((std::string("read/") + form + "/ours").c_str(), ReadOurs<T>);
    benchmark::RegisterBenchmark((std::string("read/") + form + "/boost").c_str(), ReadBoost<T>);
}

}  // namespace

// The labels follow the getters' suffixes, so unsigned int appears as DWORD. The rows after the
// five forms are each bound to one type, and the two locale rows have no boost partner.
void RegisterNumberBenchmarks() {
    RegisterForm<int>("Int");
    RegisterForm<unsigned int>("DWORD");
    RegisterForm<float>("Float");
    RegisterForm<double>("Double");
    RegisterForm<unsigned long long>("ULONGLONG");
    benchmark::RegisterBenchmark("read_missing/Double/ours", ReadMissingOurs);
    benchmark::RegisterBenchmark("read_missing/Double/boost", ReadMissingBoost);
    benchmark::RegisterBenchmark("read_refused/Int/ours", ReadRefusedOurs);
    benchmark::RegisterBenchmark("read_refused/Int/boost", ReadRefusedBoost);
    benchmark::RegisterBenchmark("locale_check/classic/ours", LocaleCheck);
    benchmark::RegisterBenchmark("locale_compare/classic/ours", LocaleCompare);
}

}  // namespace bench
