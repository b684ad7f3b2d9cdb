#pragma once

#include <string>
#include <string_view>

#include "nds/export.h"

namespace nds {

// Text-to-float conversion with the calculator's own grammar:
//   spaces* [+|-] digits* [SEP digits*] [(E|e) [+|-] digits*] spaces*
// where SEP is the given decimal separator, at least one digit or SEP must
// follow the sign, only the space character (code 32) counts as blank, and
// exponent digits are read only while the exponent is below 500 (a further
// digit is left over and fails the conversion). "E" without digits means
// exponent 0. The result is the nearest 80-bit extended value; a value beyond
// the extended range fails, a tiny one becomes 0 or a subnormal.

// Converts text, returning false (and leaving value alone) when it is not a
// number by the grammar above.
NDS_API bool TryTextToFloat(std::string_view text, char separator, long double& value);

// Converts text or raises EConvertError "'<text>' is not a valid floating
// point value".
NDS_API long double TextToFloat(std::string_view text, char separator);

// Returns the conversion failure message for text.
NDS_API std::string InvalidFloatMessage(std::string_view text);

}  // namespace nds
