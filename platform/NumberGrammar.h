#pragma once

// The grammar of an amount text, shared by the binary conversion
// (TryTextToFloat) and the exact decimal reading of the half-up mode, so that
// both accept exactly the same texts. Not installed.

#include <string_view>

namespace nds::detail {

// A number as written: [-] IntDigits [SEP FracDigits] [e Exponent]. The
// digits are views into the scanned text; either may be empty ("." alone is
// a number, zero). |Exponent| is at most 5000: the grammar stops reading
// exponent digits at 500.
struct NumberParts {
    bool Negative = false;
    std::string_view IntDigits;
    std::string_view FracDigits;
    int Exponent = 0;
};

// Scans text by the grammar of TryTextToFloat; false when it is not a number.
bool ScanNumber(std::string_view text, char separator, NumberParts& parts);

}  // namespace nds::detail
