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

// True for a value from 0 to last: an enumerator of an enum whose
// enumerators have no gaps, and not a value cast from another int.
template <typename Enum>
constexpr bool IsEnumerator(Enum value, Enum last) {
    return static_cast<unsigned>(value) <= static_cast<unsigned>(last);
}

// Throws std::invalid_argument for a value that names no option: "the style
// must be one of plain, capital, contract, not the value 7".
[[noreturn]] void RefuseValue(std::string_view option, std::string_view words, int value);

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
