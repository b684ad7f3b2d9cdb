#pragma once

// The process-wide decimal separator used to read and write amounts. It is a
// single ASCII character; start-up fills it from the user's locale and tests
// and tools may set it directly. Reads and writes are atomic.

// Returns the current decimal separator.
char DecimalSeparator();

// Sets the decimal separator; a character outside printable ASCII is ignored
// and "." is used instead, so a formatted amount is always valid UTF-8.
void SetDecimalSeparator(char separator);

// Returns the first character of the LC_NUMERIC radix character of the user's
// environment (LC_ALL, LC_NUMERIC, LANG), or "." when the locale gives none or
// gives one that is not a single ASCII character.
char LocaleDecimalSeparator();

// Sets the decimal separator from the user's locale; called at start-up.
void InitDecimalSeparator();
