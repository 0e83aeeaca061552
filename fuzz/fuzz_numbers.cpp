// The classic-locale number conversions against the Boost path: the fuzzer's
// bytes are read as text in every numeric form by both, and so is a number
// spelled from them (below); their leading bytes are rendered as a number of
// every form by both. Any difference in text, value or bit pattern (sign of
// zero, NaN sign) aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/NumberText.h"

namespace {

template <class T>
void CompareRead(const std::string& strText) {
    T fast;
    const bool bFast = ReadNumberText(strText, fast);
    T boost;
    const bool bBoost = BoostReadNumberText(strText, boost);
    if (bFast != bBoost || std::memcmp(&fast, &boost, sizeof(T)) != 0) {
        std::abort();
    }
}

void CompareReads(const std::string& strText) {
    CompareRead<int>(strText);
    CompareRead<unsigned int>(strText);
    CompareRead<float>(strText);
    CompareRead<double>(strText);
    CompareRead<unsigned long long>(strText);
}

// Up to nMost digits; now and then the byte just before '0' or just after
// '9' stands in place of one, where an off-by-one digit check would let it in.
void AppendDigits(FuzzedDataProvider& data, std::size_t nMost, std::string& strText) {
    for (std::size_t n = data.ConsumeIntegralInRange<std::size_t>(0, nMost); n > 0; --n) {
        const std::uint8_t nByte = data.ConsumeIntegral<std::uint8_t>();
        strText += nByte < 240 ? static_cast<char>('0' + nByte % 10) : (nByte % 2 == 0 ? '/' : ':');
    }
}

void AppendSign(FuzzedDataProvider& data, std::string& strText) {
    static const char* const kSigns[] = {"", "-", "+", "", "--", "+-"};
    strText += data.PickValueInArray(kSigns);
}

// A decimal spelling of the shapes random bytes rarely reach: runs of zeros
// before and after the point long enough to pass the subnormal range, digits
// after them, and an exponent that may bring a tiny number only part of the
// way back (or past the largest finite value).
std::string SpellNumber(FuzzedDataProvider& data) {
    constexpr std::size_t kLongestZeroRun = 400;
    std::string strText;
    AppendSign(data, strText);
    strText.append(data.ConsumeIntegralInRange<std::size_t>(0, kLongestZeroRun), '0');
    AppendDigits(data, 24, strText);
    if (data.ConsumeBool()) {
        strText += '.';
        strText.append(data.ConsumeIntegralInRange<std::size_t>(0, kLongestZeroRun), '0');
        AppendDigits(data, 24, strText);
    }
    if (data.ConsumeBool()) {
        strText += data.ConsumeBool() ? 'e' : 'E';
        AppendSign(data, strText);
        AppendDigits(data, 6, strText);
    }
    return strText;
}

template <class T>
void CompareText(const std::uint8_t* pData, std::size_t nSize) {
    T value{};
    std::memcpy(&value, pData, nSize < sizeof(T) ? nSize : sizeof(T));
    if (NumberToText(value) != BoostNumberToText(value)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CompareReads(std::string(reinterpret_cast<const char*>(pData), nSize));
    FuzzedDataProvider data(pData, nSize);
    CompareReads(SpellNumber(data));

    CompareText<int>(pData, nSize);
    CompareText<unsigned int>(pData, nSize);
    CompareText<float>(pData, nSize);
    CompareText<double>(pData, nSize);
    CompareText<unsigned long long>(pData, nSize);
    return 0;
}
