#include "platform/DecimalSeparator.h"

#include <langinfo.h>
#include <clocale>

#include <atomic>
#include <cstring>

namespace {

std::atomic<char> currentSeparator{'.'};

bool IsPrintableAscii(char c) {
    return c > ' ' && c < 0x7F;
}

}  // namespace

char DecimalSeparator() {
    return currentSeparator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char separator) {
    currentSeparator.store(IsPrintableAscii(separator) ? separator : '.',
                           std::memory_order_relaxed);
}

char LocaleDecimalSeparator() {
    // A locale object of our own: asking the C library through setlocale()
    // would change the whole process, which a library has no business doing.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return '.';
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    // A multi-byte radix (some locales use U+066B) cannot be one byte of a
    // UTF-8 text; such a locale falls back to ".".
    char separator = '.';
    if (radix != nullptr && std::strlen(radix) == 1 && IsPrintableAscii(radix[0])) {
        separator = radix[0];
    }
    freelocale(locale);
    return separator;
}

void InitDecimalSeparator() {
    SetDecimalSeparator(LocaleDecimalSeparator());
}
