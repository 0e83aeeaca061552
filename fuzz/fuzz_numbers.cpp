// The classic-locale number conversions against the Boost path: the fuzzer's
// bytes are read as text in every numeric form by both, and their leading
// bytes are rendered as a number of every form by both. Any difference in
// text, value or bit pattern (sign of zero, NaN sign) aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/NumberText.h"

namespace {

template <class T>
void CompareRead(const std::string& strText) {
    const T fast = TextToNumber<T>(strText);
    const T boost = BoostTextToNumber<T>(strText);
    if (std::memcmp(&fast, &boost, sizeof(T)) != 0) {
        std::abort();
    }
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
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    CompareRead<int>(strText);
    CompareRead<unsigned int>(strText);
    CompareRead<float>(strText);
    CompareRead<double>(strText);
    CompareRead<unsigned long long>(strText);

    CompareText<int>(pData, nSize);
    CompareText<unsigned int>(pData, nSize);
    CompareText<float>(pData, nSize);
    CompareText<double>(pData, nSize);
    CompareText<unsigned long long>(pData, nSize);
    return 0;
}
