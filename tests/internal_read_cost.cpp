// The reader's price of a text against what tinyxml2 really does with it: on
// random texts that tinyxml2 accepts, the searches for ';', the bytes they
// pass and the attribute name comparisons counted in tinyxml2's own calls
// must be exactly the ones ReadCost found.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/ReadCost.h"
#include "read_texts.h"
#include "tinyxml2_calls.h"

namespace {

using read_texts::TextMaker;

TEST(ReadCost, MatchesTinyxml2sSearchesAndComparisons) {
    TextMaker maker(20261224);
    int nAccepted = 0;
    std::uint64_t nAllSearches = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = maker.Make();
        const Tinyxml2Calls calls = CountTinyxml2Calls(text);
        if (!calls.bAccepted) {
            continue;
        }
        ++nAccepted;
        nAllSearches += calls.nSearches;
        ReadCost cost(text);
        cost.Total();
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_EQ(calls.nComparisons, cost.Comparisons());
        ASSERT_EQ(calls.nSearches, cost.Searches());
        ASSERT_EQ(calls.nSearchedBytes, cost.SearchedBytes());
    }
    EXPECT_GT(nAccepted, 5000);
    EXPECT_GT(nAllSearches, 10000u);
}

}  // namespace
