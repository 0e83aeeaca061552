// Texts in UTF-16 and UTF-32: told by their byte-order mark, converted to
// UTF-8 for the reader, and offsets in them mapped back to the original.
#ifndef ZR_TEXTENCODING_H
#define ZR_TEXTENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The encoding of a text as its byte-order mark tells it; a text without a
// UTF-16 or UTF-32 mark is taken as UTF-8.
enum class zrTextEncoding : unsigned char { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

zrTextEncoding EncodingOf(std::string_view text);

// The bytes of one code unit: 1, 2 or 4.
std::size_t UnitBytes(zrTextEncoding encoding);

// The code unit that starts at byte nOffset of text; text holds it whole.
std::uint32_t UnitAt(std::string_view text, zrTextEncoding encoding, std::size_t nOffset);

// Replaces strUtf8 with text (in an encoding other than Utf8) in UTF-8, its
// byte-order mark becoming the UTF-8 one. False when a code unit is malformed
// (a surrogate without its partner, a code above U+10FFFF or a UTF-32
// surrogate, a unit cut off by the end): nBadOffset is then its byte offset
// in text. Throws only on lack of memory.
bool ConvertToUtf8(std::string_view text, zrTextEncoding encoding, std::string& strUtf8, std::size_t& nBadOffset);

// The byte offsets in the original text of bytes of its conversion utf8,
// asked for in increasing order, so that a whole text costs one pass: an
// offset inside a character's UTF-8 sequence maps to the character's first
// unit.
class zrOriginalOffsets {
public:
    zrOriginalOffsets(std::string_view utf8, zrTextEncoding encoding)
        : m_Utf8(utf8), m_nUnitBytes(UnitBytes(encoding)) {}
    // nUtf8Offset is not below the one asked for last.
    std::size_t At(std::size_t nUtf8Offset);

private:
    std::string_view m_Utf8;
    std::size_t m_nUnitBytes;
    std::size_t m_nUtf8 = 0;
    std::size_t m_nOriginal = 0;
};

inline std::size_t OriginalOffset(std::string_view utf8, zrTextEncoding encoding, std::size_t nUtf8Offset) {
    return zrOriginalOffsets(utf8, encoding).At(nUtf8Offset);
}

#endif
