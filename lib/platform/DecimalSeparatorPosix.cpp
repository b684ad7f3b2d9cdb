// The decimal separator of the user's environment, from the POSIX locale.

#include "nds/nds.h"

#include <langinfo.h>
#include <clocale>

#include <cstring>

namespace nds {

char LocaleDecimalSeparator() {
    // A locale object of our own: asking the C library through setlocale()
    // would change the whole process, which a library has no business doing.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return '.';
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    // A multi-byte radix (some locales use U+066B) cannot be one byte of a
    // UTF-8 text, and a radix such as "5" or "e" would be read as part of the
    // number; such locales fall back to ".".
    char separator = '.';
    if (radix != nullptr && std::strlen(radix) == 1 && IsValidDecimalSeparator(radix[0])) {
        separator = radix[0];
    }
    freelocale(locale);
    return separator;
}

}  // namespace nds
