#pragma once

// The program's process-wide format settings: the decimal separator that the
// window reads at each use and passes to the library. Start-up fills it from
// the user's locale; tests set it directly. Reads and writes are atomic.

// Returns the current decimal separator.
char DecimalSeparator();

// Sets the decimal separator; a character that nds::IsValidDecimalSeparator
// refuses is ignored and "." is used instead.
void SetDecimalSeparator(char separator);

// Sets the decimal separator from the user's locale; called at start-up.
void InitDecimalSeparator();
