// Run by the configure step: LocaleIdentity (src/values/LocaleIdentity.h)
// must tell locales apart exactly as std::locale::operator== tells copies of
// one locale from other locales, for the standard library in use. Exits with
// 0 when it does.
#include <locale>

#include "values/LocaleIdentity.h"

namespace {

bool Agrees(const std::locale& a, const std::locale& b) { return (LocaleIdentity(a) == LocaleIdentity(b)) == (a == b); }

}  // namespace

int main() {
    const std::locale classic = std::locale::classic();
    // A locale that differs from the classic one by a facet.
    const std::locale other(classic, new std::numpunct<char>);
    const std::locale copy = other;
    bool ok = Agrees(classic, std::locale::classic()) && Agrees(classic, other) && Agrees(copy, other) &&
              LocaleIdentity(classic) != LocaleIdentity(other);
    // The global locale, as the conversions ask for it, before and after it
    // is switched.
    ok = ok && LocaleIdentity(std::locale()) == LocaleIdentity(classic);
    std::locale::global(other);
    ok = ok && LocaleIdentity(std::locale()) == LocaleIdentity(other) &&
         LocaleIdentity(std::locale()) != LocaleIdentity(classic);
    std::locale::global(classic);
    ok = ok && LocaleIdentity(std::locale()) == LocaleIdentity(classic);
    return ok ? 0 : 1;
}
