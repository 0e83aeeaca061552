// The byte classes of tinyxml2's grammar, which the reader follows, and the
// two steps over bytes that the reader, the document type declaration rule
// and the encodings share.
#ifndef ZR_XMLCHARS_H
#define ZR_XMLCHARS_H

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

enum CharClass : unsigned char { kSpace = 1, kNameStart = 2, kNameChar = 4 };

// Whitespace is ASCII only (tinyxml2 takes a byte with its high bit set as
// part of a UTF-8 sequence, never as space); a name starts with a letter,
// '_', ':' or any byte from 0x80 and continues with those, digits, '.' and
// '-'.
constexpr std::array<unsigned char, 256> MakeCharClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            k |= kSpace;
        }
        if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':') {
            k |= kNameStart | kNameChar;
        }
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
            k |= kNameChar;
        }
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}
inline constexpr std::array<unsigned char, 256> kCharClasses = MakeCharClasses();

inline bool Is(char c, CharClass k) { return (kCharClasses[static_cast<unsigned char>(c)] & k) != 0; }

// Whether the bytes [p, pEnd) start with prefix.
inline bool StartsWith(const char* p, const char* pEnd, std::string_view prefix) {
    return static_cast<std::size_t>(pEnd - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// The first byte at or after p, before pEnd, that is not whitespace; pEnd if
// there is none.
inline const char* SkipSpace(const char* p, const char* pEnd) {
    while (p < pEnd && Is(*p, kSpace)) {
        ++p;
    }
    return p;
}

#endif
