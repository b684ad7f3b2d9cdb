#pragma once

#include "nds/export.h"

namespace nds {

// The decimal separator is an argument of every function that reads or
// writes an amount; the library keeps no process-wide copy. A program reads
// the user's choice once at start-up and passes it in.

// Returns true for a character that can separate rubles from kopecks: one
// printable ASCII character that cannot be part of a number itself, so no
// digit, sign, space or exponent letter. "." and "," are the usual ones.
NDS_API bool IsValidDecimalSeparator(char separator);

// Returns the LC_NUMERIC radix character of the user's environment (LC_ALL,
// LC_NUMERIC, LANG), or "." when the locale gives none, gives more than one
// byte, or gives one that IsValidDecimalSeparator refuses. The process locale
// is neither read nor changed.
NDS_API char LocaleDecimalSeparator();

}  // namespace nds
