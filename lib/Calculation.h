#pragma once

// The calculation without its texts, for the C interface, which writes the
// texts into the caller's fields itself. Internal to the library.

#include <string_view>

#include "lib/money/Money.h"
#include "nds/nds.h"

namespace nds::detail {

// Throws std::invalid_argument for the options that Calculate refuses: a
// rate or separator out of range, or an enum value that names nothing.
void CheckOptions(const Options& options);

// Throws std::invalid_argument unless name, the option's word for value, is
// one of words: "the style must be one of plain, capital, contract, not the
// value 7".
void CheckNamed(std::string_view option, std::string_view name, std::string_view words, int value);

// Throws std::invalid_argument unless IsValidDecimalSeparator(separator).
void CheckDecimalSeparator(char separator);

// Throws std::invalid_argument for a style that names nothing.
void CheckStyle(Style style);

// Throws std::invalid_argument for a text longer than MaxTextLength.
void CheckTextLength(std::string_view text);

// Calculates the three amounts from a text that NormaliseAmountText wrote
// with the options' separator, by checked options, as Calculate does.
Error CalculateNormalised(std::string_view normalised, const Options& options, VatAmounts& amounts);

}  // namespace nds::detail
