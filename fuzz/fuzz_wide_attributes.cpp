// Arbitrary bytes read by the reader and by tinyxml2 alone must give the same
// result and the same tree. Each byte 0x01 stands for a run of attributes
// long enough to make its tag wide (names w<i>, values that decode), so that
// the fuzzer reaches wide tags, their group boundaries and their duplicates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/read_reference.h"
#include "document/ReadCost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0x01) {
            text += static_cast<char>(data[i]);
            continue;
        }
        for (std::size_t n = 0; n < ReadCost::kWideAttributes + 2; ++n) {
            text += (n % 5 == 4 ? "" : " ") + ("w" + std::to_string(n)) + (n % 2 == 0 ? "='&#65;'" : "=\"&lt;\"");
        }
    }
    int nResult = 0;
    if (!ReadDifference(text, nResult).empty()) {
        std::abort();
    }
    return 0;
}
