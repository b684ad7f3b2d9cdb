// The decimal separator of the user's environment, from the user's Windows
// locale: the regional settings' "decimal symbol", which a user may have set
// to anything of up to three characters.

#include "nds/nds.h"

#include <windows.h>

namespace nds {

char LocaleDecimalSeparator() {
    // Four characters hold the longest setting and its NUL; the length
    // returned counts the NUL, 0 means the call failed.
    wchar_t radix[4] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, radix, 4);
    // As on every system: a separator of more than one character, one outside
    // ASCII (U+066B), which cannot be one byte of a UTF-8 text, or one that
    // would be read as part of the number ("5", "e") falls back to ".".
    if (length == 2 && radix[0] < 0x80 && IsValidDecimalSeparator(static_cast<char>(radix[0]))) {
        return static_cast<char>(radix[0]);
    }
    return '.';
}

}  // namespace nds
