#pragma once

// Reading an amount text: the grammar, shared by the calculator's binary
// reading and the exact decimal reading of the half-up mode so that both
// accept exactly the same texts, and the correctly rounded conversion to the
// extended format.
//
// The grammar:
//   spaces* [+|-] digits* [SEP digits*] [(E|e) [+|-] digits*] spaces*
// where SEP is the given decimal separator, at least one digit or SEP must
// follow the sign, only the space character (code 32) counts as blank, and
// exponent digits are read only while the exponent is below 500 (a further
// digit is left over and fails the text). "E" without digits means exponent
// 0.

#include <cstddef>
#include <string_view>

#include "lib/extended/Extended.h"

namespace nds::detail {

// A number as written: [-] IntDigits [SEP FracDigits] [e Exponent]. The
// digits are views into the scanned text; either may be empty ("." alone is
// a number, zero). |Exponent| is at most 4999.
struct NumberParts {
    bool Negative = false;
    std::string_view IntDigits;
    std::string_view FracDigits;
    int Exponent = 0;
};

// The number of "0" at the start of digits, read eight at a time: a pasted
// text can be gigabytes of them.
std::size_t LeadingZeros(std::string_view digits);

// Scans text by the grammar; false when it is not a number.
bool ScanNumber(std::string_view text, char separator, NumberParts& parts);

// The nearest extended value to the number, ties to even, however many
// digits it has: false when it rounds beyond the extended range. A value
// below the smallest subnormal's half becomes a zero of its sign. Integer
// work only, in time that grows with the number of digits up to a bound of
// about 11 600 significant digits (the rest only decide whether anything
// follows).
bool ReadExtended(const NumberParts& parts, Extended& value);

// Scans and reads a text; false when it is not a number by the grammar or
// when it rounds beyond the extended range.
bool ReadExtended(std::string_view text, char separator, Extended& value);

}  // namespace nds::detail
