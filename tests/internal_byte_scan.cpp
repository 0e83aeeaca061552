// The reader's searches of 16 bytes a step against plain loops, from every
// place of texts of every length up to a few steps, dense with the bytes
// they look for, every byte value included. Each text is copied into a block
// of exactly its size, so that a step loading a byte past the text is seen
// by the address sanitizer and valgrind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "xml/ByteScan.h"
#include "xml/XmlChars.h"

namespace {

// Texts of each size from 0 to 80, half from all byte values, half from
// kBytes, each in a block of its own size.
class Texts {
public:
    Texts(unsigned nSeed, std::string bytes) : m_random(nSeed), m_strBytes(std::move(bytes)) {}

    template <class Check>
    void ForEach(Check check) {
        for (std::size_t nSize = 0; nSize <= 80; ++nSize) {
            for (int nText = 0; nText < 20; ++nText) {
                const std::unique_ptr<char[]> block(new char[std::max<std::size_t>(nSize, 1)]);
                for (std::size_t i = 0; i < nSize; ++i) {
                    block[i] = nText % 2 == 0 ? static_cast<char>(m_random() % 256)
                                              : m_strBytes[m_random() % m_strBytes.size()];
                }
                check(block.get(), block.get() + nSize, m_random);
            }
        }
    }

private:
    std::mt19937 m_random;
    std::string m_strBytes;
};

TEST(ByteScan, DecodeWorkIsFoundWhereAPlainLoopFindsIt) {
    Texts(5, std::string("\r&\na\x8D\xA6")).ForEach([](const char* pBegin, const char* pEnd, std::mt19937& random) {
        for (const char* p = pBegin; p <= pEnd; ++p) {
            for (const bool bEntities : {false, true}) {
                const char* pWork = p;
                while (pWork < pEnd && *pWork != '\r' && !(bEntities && *pWork == '&')) {
                    ++pWork;
                }
                // Searched in the whole text and, as in a value, up to a
                // place before its end.
                ASSERT_EQ(FindDecodeWork(p, pEnd, pEnd, bEntities), pWork) << "size " << pEnd - pBegin;
                const char* pTo = p + random() % (pEnd - p + 1);
                ASSERT_EQ(FindDecodeWork(p, pTo, pEnd, bEntities), std::min(pWork, pTo)) << "size " << pEnd - pBegin;
            }
        }
    });
}

// A value's closing quote or a text's '<', whichever of it, a CR and an '&'
// comes first.
TEST(ByteScan, EndOrDecodeWorkIsFoundWhereAPlainLoopFindsIt) {
    Texts(7, std::string("\r&\n<\"'a\0\x80\xFF", 10)).ForEach([](const char* pBegin, const char* pEnd, std::mt19937&) {
        for (const char* p = pBegin; p <= pEnd; ++p) {
            for (const char stop : {'<', '"', '\''}) {
                const char* pFound = p;
                while (pFound < pEnd && *pFound != stop && *pFound != '\r' && *pFound != '&') {
                    ++pFound;
                }
                ASSERT_EQ(FindEndOrDecodeWork(p, pEnd, stop), pFound) << "size " << pEnd - pBegin;
            }
        }
    });
}

TEST(ByteScan, SpaceRunsEndWhereThePlainStepEndsThem) {
    Texts(11, std::string(" \t\n\v\f\r\x08\x0E\x1F!\0\xA0 \n  ", 16))
        .ForEach([](const char* pBegin, const char* pEnd, std::mt19937&) {
            for (const char* p = pBegin; p <= pEnd; ++p) {
                ASSERT_EQ(SkipSpaceRun(p, pEnd), SkipSpace(p, pEnd)) << "size " << pEnd - pBegin;
            }
        });
}

// Two names of up to 16 bytes somewhere in a text with 16 bytes from each.
TEST(ByteScan, ShortNamesCompareAsTheirBytes) {
    Texts(13, std::string("ab\0\x80", 4)).ForEach([](char* pBegin, char* pEnd, std::mt19937& random) {
        if (pEnd - pBegin < 16) {
            return;
        }
        for (int i = 0; i < 40; ++i) {
            char* a = pBegin + random() % (pEnd - pBegin - 15);
            char* b = pBegin + random() % (pEnd - pBegin - 15);
            const std::size_t nLength = random() % 17;
            if (i % 2 == 0) {
                // The same bytes, one of them changed now and then, also
                // the one just past the name.
                std::memmove(b, a, nLength);
                if (i % 4 == 0) {
                    b[random() % std::min<std::size_t>(nLength + 1, 16)] ^= static_cast<char>(1 << (random() % 8));
                }
            }
            ASSERT_EQ(SameShortBytes(a, b, nLength), std::memcmp(a, b, nLength) == 0) << "length " << nLength;
        }
    });
}

}  // namespace
