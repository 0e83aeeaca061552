// Arbitrary bytes against the reader's price: for every text tinyxml2
// accepts, the searches for ';', the bytes they pass and the attribute name
// comparisons that tinyxml2 really makes must be the ones ReadCost finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/tinyxml2_calls.h"
#include "document/ReadCost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::min(text.find('\0'), text.size()));
    const Tinyxml2Calls calls = CountTinyxml2Calls(text);
    if (!calls.bAccepted) {
        return 0;
    }
    ReadCost cost(text);
    cost.Total();
    if (calls.nComparisons != cost.Comparisons() || calls.nSearches != cost.Searches() ||
        calls.nSearchedBytes != cost.SearchedBytes()) {
        std::abort();
    }
    return 0;
}
