// UTF-8 texts written out as UTF-16 or UTF-32 with their byte-order mark,
// and such texts read back, for the tests that read them against their UTF-8
// originals. Written plainly, unit by unit, apart from the library's
// conversion.
#ifndef KQ_WIDE_TEXT_H
#define KQ_WIDE_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class WideForm { Utf16LE, Utf16BE, Utf32LE, Utf32BE };

constexpr WideForm kWideForms[] = {WideForm::Utf16LE, WideForm::Utf16BE, WideForm::Utf32LE, WideForm::Utf32BE};

inline const char* WideName(WideForm form) {
    switch (form) {
        case WideForm::Utf16LE: return "UTF-16 LE";
        case WideForm::Utf16BE: return "UTF-16 BE";
        case WideForm::Utf32LE: return "UTF-32 LE";
        default: return "UTF-32 BE";
    }
}

inline bool IsWide16(WideForm form) { return form == WideForm::Utf16LE || form == WideForm::Utf16BE; }

// Characters at both edges of every UTF-8 length and of each lead byte with
// a narrower range of continuation bytes (E0, ED, F0, F4), so that a
// conversion or a count that takes one length or lead byte for another
// shows: U+0080 U+07FF U+0800 U+0FFF U+1000 U+D7FF U+E000 U+FFFD U+FFFF
// U+10000 (the first UTF-16 pair) U+3FFFF U+40000 U+FFFFF U+100000 U+10FFFF.
const char* const kEdgeCharacters[] = {
    "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",     "\xE0\xBF\xBF",     "\xE1\x80\x80",
    "\xED\x9F\xBF",     "\xEE\x80\x80",     "\xEF\xBF\xBD",     "\xEF\xBF\xBF",     "\xF0\x90\x80\x80",
    "\xF0\xBF\xBF\xBF", "\xF1\x80\x80\x80", "\xF3\xBF\xBF\xBF", "\xF4\x80\x80\x80", "\xF4\x8F\xBF\xBF",
};

// All of them in a row.
inline std::string EdgeCharacters() {
    std::string strAll;
    for (const char* pCharacter : kEdgeCharacters) {
        strAll += pCharacter;
    }
    return strAll;
}

// Appends one code unit of the form in its byte order.
inline void PutUnit(WideForm form, std::uint32_t nUnit, std::string& strOut) {
    const int nBytes = IsWide16(form) ? 2 : 4;
    const bool bLittle = form == WideForm::Utf16LE || form == WideForm::Utf32LE;
    for (int i = 0; i < nBytes; ++i) {
        const int nShift = 8 * (bLittle ? i : nBytes - 1 - i);
        strOut += static_cast<char>((nUnit >> nShift) & 0xFF);
    }
}

// The mark, then every character of utf8 (well-formed UTF-8; a zero byte is
// the character U+0000) in the form's units.
inline std::string Widen(const std::string& utf8, WideForm form) {
    std::string strOut;
    PutUnit(form, 0xFEFF, strOut);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t nLength = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t nCode = nLength == 1 ? c : nLength == 2 ? c & 0x1F : nLength == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < nLength; ++k) {
            nCode = nCode << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += nLength;
        if (IsWide16(form) && nCode >= 0x10000) {
            PutUnit(form, 0xD800 + ((nCode - 0x10000) >> 10), strOut);
            PutUnit(form, 0xDC00 + ((nCode - 0x10000) & 0x3FF), strOut);
        } else {
            PutUnit(form, nCode, strOut);
        }
    }
    return strOut;
}

// The form whose byte-order mark text starts with; false for none. FF FE 00
// 00 is UTF-32: as UTF-16 it would start with U+0000.
inline bool WideFormOf(std::string_view text, WideForm& form) {
    if (text.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
        form = WideForm::Utf32BE;
    } else if (text.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) {
        form = WideForm::Utf32LE;
    } else if (text.substr(0, 2) == "\xFE\xFF") {
        form = WideForm::Utf16BE;
    } else if (text.substr(0, 2) == "\xFF\xFE") {
        form = WideForm::Utf16LE;
    } else {
        return false;
    }
    return true;
}

// A wide text, mark included, as UTF-8; false when a unit is malformed.
inline bool Narrow(std::string_view text, WideForm form, std::string& strUtf8) {
    const std::size_t nUnit = IsWide16(form) ? 2 : 4;
    const bool bLittle = form == WideForm::Utf16LE || form == WideForm::Utf32LE;
    if (text.size() % nUnit != 0) {
        return false;
    }
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i < text.size(); i += nUnit) {
        std::uint32_t nUnitValue = 0;
        for (std::size_t k = 0; k < nUnit; ++k) {
            const auto nByte = static_cast<unsigned char>(text[i + (bLittle ? nUnit - 1 - k : k)]);
            nUnitValue = nUnitValue << 8 | nByte;
        }
        units.push_back(nUnitValue);
    }
    strUtf8.clear();
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t nCode = units[i];
        if (nCode >= 0xD800 && nCode <= 0xDBFF && IsWide16(form)) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return false;
            }
            nCode = 0x10000 + ((nCode - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if ((nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF) {
            return false;
        }
        if (nCode < 0x80) {
            strUtf8 += static_cast<char>(nCode);
        } else if (nCode < 0x800) {
            strUtf8 += static_cast<char>(0xC0 | (nCode >> 6));
            strUtf8 += static_cast<char>(0x80 | (nCode & 0x3F));
        } else if (nCode < 0x10000) {
            strUtf8 += static_cast<char>(0xE0 | (nCode >> 12));
            strUtf8 += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            strUtf8 += static_cast<char>(0x80 | (nCode & 0x3F));
        } else {
            strUtf8 += static_cast<char>(0xF0 | (nCode >> 18));
            strUtf8 += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
            strUtf8 += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            strUtf8 += static_cast<char>(0x80 | (nCode & 0x3F));
        }
    }
    return true;
}

#endif
