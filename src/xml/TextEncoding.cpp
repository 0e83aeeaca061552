// Texts in UTF-16 and UTF-32, converted to UTF-8 in one pass. Runs of ASCII,
// which most markup is, are converted four code units at a time.
#include "xml/TextEncoding.h"

#include <algorithm>
#include <cstring>

#include "xml/XmlChars.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the ASCII runs are read as little-endian words");

namespace {

constexpr bool IsUtf16(zrTextEncoding encoding) {
    return encoding == zrTextEncoding::Utf16LE || encoding == zrTextEncoding::Utf16BE;
}

template <zrTextEncoding Encoding>
std::uint32_t Unit(const unsigned char* p) {
    switch (Encoding) {
        case zrTextEncoding::Utf16LE: return p[0] | std::uint32_t(p[1]) << 8;
        case zrTextEncoding::Utf16BE: return std::uint32_t(p[0]) << 8 | p[1];
        case zrTextEncoding::Utf32LE:
            return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        default: return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
}

// Writes the UTF-8 sequence of nCode, a scalar value, at pOut; returns the
// byte after it.
char* PutUtf8(std::uint32_t nCode, char* pOut) {
    if (nCode < 0x80) {
        *pOut++ = static_cast<char>(nCode);
    } else if (nCode < 0x800) {
        *pOut++ = static_cast<char>(0xC0 | nCode >> 6);
        *pOut++ = static_cast<char>(0x80 | (nCode & 0x3F));
    } else if (nCode < 0x10000) {
        *pOut++ = static_cast<char>(0xE0 | nCode >> 12);
        *pOut++ = static_cast<char>(0x80 | (nCode >> 6 & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (nCode & 0x3F));
    } else {
        *pOut++ = static_cast<char>(0xF0 | nCode >> 18);
        *pOut++ = static_cast<char>(0x80 | (nCode >> 12 & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (nCode >> 6 & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (nCode & 0x3F));
    }
    return pOut;
}

constexpr bool IsHighSurrogate(std::uint32_t n) { return n >= 0xD800 && n <= 0xDBFF; }
constexpr bool IsLowSurrogate(std::uint32_t n) { return n >= 0xDC00 && n <= 0xDFFF; }

// Converts [pBegin, pBegin + nBytes) into pOut, which has room for the
// longest result; returns the end of the output, or null with nBadOffset set.
template <zrTextEncoding Encoding>
char* Convert(const unsigned char* const pBegin, std::size_t nBytes, char* pOut, std::size_t& nBadOffset) {
    constexpr std::size_t kUnit = IsUtf16(Encoding) ? 2 : 4;
    const unsigned char* p = pBegin;
    const unsigned char* const pWholeEnd = pBegin + (nBytes - nBytes % kUnit);
    while (p < pWholeEnd) {
        if constexpr (IsUtf16(Encoding)) {
            // Four units below 0x80: their high bytes are zero and their low
            // bytes below 0x80.
            constexpr std::uint64_t kNotAscii =
                Encoding == zrTextEncoding::Utf16LE ? 0xFF80FF80FF80FF80u : 0x80FF80FF80FF80FFu;
            constexpr int kLowShift = Encoding == zrTextEncoding::Utf16LE ? 0 : 8;
            while (pWholeEnd - p >= 8) {
                std::uint64_t nWord;
                std::memcpy(&nWord, p, 8);
                if ((nWord & kNotAscii) != 0) {
                    break;
                }
                pOut[0] = static_cast<char>(nWord >> kLowShift);
                pOut[1] = static_cast<char>(nWord >> (16 + kLowShift));
                pOut[2] = static_cast<char>(nWord >> (32 + kLowShift));
                pOut[3] = static_cast<char>(nWord >> (48 + kLowShift));
                pOut += 4;
                p += 8;
            }
            if (p == pWholeEnd) {
                break;
            }
            std::uint32_t nCode = Unit<Encoding>(p);
            if (IsHighSurrogate(nCode)) {
                if (pWholeEnd - p < 4 || !IsLowSurrogate(Unit<Encoding>(p + 2))) {
                    nBadOffset = static_cast<std::size_t>(p - pBegin);
                    return nullptr;
                }
                nCode = 0x10000 + ((nCode - 0xD800) << 10) + (Unit<Encoding>(p + 2) - 0xDC00);
                p += 2;
            } else if (IsLowSurrogate(nCode)) {
                nBadOffset = static_cast<std::size_t>(p - pBegin);
                return nullptr;
            }
            pOut = PutUtf8(nCode, pOut);
        } else {
            const std::uint32_t nCode = Unit<Encoding>(p);
            if (nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) {
                nBadOffset = static_cast<std::size_t>(p - pBegin);
                return nullptr;
            }
            pOut = PutUtf8(nCode, pOut);
        }
        p += kUnit;
    }
    if (p != pBegin + nBytes) {
        nBadOffset = static_cast<std::size_t>(p - pBegin);
        return nullptr;
    }
    return pOut;
}

// The bytes of text converted in one step, a multiple of every unit's size:
// their UTF-8 goes through a buffer small enough to stay in the cache.
constexpr std::size_t kStepBytes = std::size_t{1} << 14;

// Converts the whole text step by step, appending each step's UTF-8 to room
// reserved for the longest result (a UTF-16 unit gives at most three bytes,
// a pair of two gives four; a UTF-32 unit at most four). The room is never
// filled beforehand, so that the memory that the conversion touches is that
// of its result.
template <zrTextEncoding Encoding>
bool ConvertAll(std::string_view text, std::string& strUtf8, std::size_t& nBadOffset) {
    std::string strOut;
    strOut.reserve(IsUtf16(Encoding) ? text.size() / 2 * 3 : text.size());
    const auto* const pText = reinterpret_cast<const unsigned char*>(text.data());
    char step[kStepBytes / 2 * 3];
    for (std::size_t nDone = 0; nDone < text.size();) {
        std::size_t nBytes = std::min(kStepBytes, text.size() - nDone);
        // A surrogate pair is not cut between two steps: the next one takes
        // the high surrogate that ends this one.
        if (IsUtf16(Encoding) && nDone + nBytes < text.size() &&
            IsHighSurrogate(Unit<Encoding>(pText + nDone + nBytes - 2))) {
            nBytes -= 2;
        }
        std::size_t nBad = 0;
        const char* const pEnd = Convert<Encoding>(pText + nDone, nBytes, step, nBad);
        if (pEnd == nullptr) {
            nBadOffset = nDone + nBad;
            return false;
        }
        strOut.append(step, static_cast<std::size_t>(pEnd - step));
        nDone += nBytes;
    }
    strUtf8.swap(strOut);
    return true;
}

}  // namespace

zrTextEncoding EncodingOf(std::string_view text) {
    const auto StartsWith = [text](std::string_view mark) {
        return ::StartsWith(text.data(), text.data() + text.size(), mark);
    };
    // FF FE 00 00 is taken as UTF-32: as UTF-16 it would start with U+0000.
    if (StartsWith(std::string_view("\x00\x00\xFE\xFF", 4))) {
        return zrTextEncoding::Utf32BE;
    }
    if (StartsWith(std::string_view("\xFF\xFE\x00\x00", 4))) {
        return zrTextEncoding::Utf32LE;
    }
    if (StartsWith("\xFE\xFF")) {
        return zrTextEncoding::Utf16BE;
    }
    if (StartsWith("\xFF\xFE")) {
        return zrTextEncoding::Utf16LE;
    }
    return zrTextEncoding::Utf8;
}

std::size_t UnitBytes(zrTextEncoding encoding) {
    return encoding == zrTextEncoding::Utf8 ? 1 : IsUtf16(encoding) ? 2 : 4;
}

std::uint32_t UnitAt(std::string_view text, zrTextEncoding encoding, std::size_t nOffset) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + nOffset;
    switch (encoding) {
        case zrTextEncoding::Utf8: return *p;
        case zrTextEncoding::Utf16LE: return Unit<zrTextEncoding::Utf16LE>(p);
        case zrTextEncoding::Utf16BE: return Unit<zrTextEncoding::Utf16BE>(p);
        case zrTextEncoding::Utf32LE: return Unit<zrTextEncoding::Utf32LE>(p);
        default: return Unit<zrTextEncoding::Utf32BE>(p);
    }
}

bool ConvertToUtf8(std::string_view text, zrTextEncoding encoding, std::string& strUtf8, std::size_t& nBadOffset) {
    switch (encoding) {
        case zrTextEncoding::Utf16LE: return ConvertAll<zrTextEncoding::Utf16LE>(text, strUtf8, nBadOffset);
        case zrTextEncoding::Utf16BE: return ConvertAll<zrTextEncoding::Utf16BE>(text, strUtf8, nBadOffset);
        case zrTextEncoding::Utf32LE: return ConvertAll<zrTextEncoding::Utf32LE>(text, strUtf8, nBadOffset);
        case zrTextEncoding::Utf32BE: return ConvertAll<zrTextEncoding::Utf32BE>(text, strUtf8, nBadOffset);
        case zrTextEncoding::Utf8: break;
    }
    return false;
}

std::size_t zrOriginalOffsets::At(std::size_t nUtf8Offset) {
    const std::size_t nEnd = std::min(nUtf8Offset, m_Utf8.size());
    while (m_nUtf8 < nEnd) {
        // Eight ASCII characters at a time where they all lie in front of
        // the offset.
        if (m_nUtf8 + 8 <= nEnd) {
            std::uint64_t nWord;
            std::memcpy(&nWord, m_Utf8.data() + m_nUtf8, 8);
            if ((nWord & 0x8080808080808080u) == 0) {
                m_nUtf8 += 8;
                m_nOriginal += 8 * m_nUnitBytes;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(m_Utf8[m_nUtf8]);
        const std::size_t nLength = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (m_nUtf8 + nLength > nUtf8Offset) {
            break;
        }
        // Above U+FFFF UTF-16 needs a surrogate pair.
        m_nOriginal += m_nUnitBytes * (m_nUnitBytes == 2 && nLength == 4 ? 2 : 1);
        m_nUtf8 += nLength;
    }
    return m_nOriginal;
}
