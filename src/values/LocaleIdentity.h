// The identity of a locale's implementation, read from the locale's bytes.
// libstdc++ holds a std::locale as one pointer to its shared,
// reference-counted implementation: two locales with the same pointer are
// copies of one locale. Reading it takes no lock and counts no reference,
// where std::locale::operator== and std::locale::classic() are two calls into
// the standard library. Measured in the benchmark's micro rows, pinned to one
// core (locale_check against locale_compare), the check that every conversion
// makes costs 4.1-4.9 ns this way and 6.3-7.0 ns the standard way, where a
// whole read of an Int costs 15-16 ns (read/Int). The configure step compiles
// and runs cmake/LocaleIdentityCheck.cpp, which holds this reading to the
// standard comparison for the standard library in use.
#ifndef ZR_LOCALEIDENTITY_H
#define ZR_LOCALEIDENTITY_H

#include <cstring>
#include <locale>

inline const void* LocaleIdentity(const std::locale& locale) {
    static_assert(sizeof(std::locale) == sizeof(const void*), "a locale is a pointer to its implementation");
    const void* pImplementation = nullptr;
    std::memcpy(&pImplementation, reinterpret_cast<const unsigned char*>(&locale), sizeof pImplementation);
    return pImplementation;
}

#endif
