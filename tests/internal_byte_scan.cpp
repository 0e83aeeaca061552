// The decoder's search of 16 bytes a step against a plain loop, from every
// place of texts of every length up to a few steps, dense with the bytes it
// looks for, every byte value included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "xml/ByteScan.h"

namespace {

TEST(ByteScan, DecodeWorkIsFoundWhereAPlainLoopFindsIt) {
    std::mt19937 random(5);
    const char kBytes[] = {'\r', '&', '\n', 'a', '\x8D', '\xA6'};
    for (std::size_t nSize = 0; nSize <= 80; ++nSize) {
        for (int nText = 0; nText < 20; ++nText) {
            std::string strText(nSize, ' ');
            for (char& c : strText) {
                // Half of the texts from all byte values, half from the
                // bytes looked for and bytes close to them.
                c = nText % 2 == 0 ? static_cast<char>(random() % 256) : kBytes[random() % sizeof kBytes];
            }
            const char* pBegin = strText.data();
            const char* pEnd = pBegin + nSize;
            for (const char* p = pBegin; p <= pEnd; ++p) {
                for (const bool bEntities : {false, true}) {
                    const char* pWork = p;
                    while (pWork < pEnd && *pWork != '\r' && !(bEntities && *pWork == '&')) {
                        ++pWork;
                    }
                    // Searched in the whole text and, as in a value, up to
                    // a place before its end.
                    ASSERT_EQ(FindDecodeWork(p, pEnd, pEnd, bEntities), pWork) << "size " << nSize;
                    const char* pTo = p + random() % (pEnd - p + 1);
                    ASSERT_EQ(FindDecodeWork(p, pTo, pEnd, bEntities), std::min(pWork, pTo)) << "size " << nSize;
                }
            }
        }
    }
}

}  // namespace
