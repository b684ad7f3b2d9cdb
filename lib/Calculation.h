#pragma once

// The calculation without its texts, for the C interface, which writes the
// texts into the caller's fields itself. Internal to the library.

#include <string_view>

#include "lib/money/Money.h"
#include "nds/nds.h"

namespace nds::detail {

// Throws std::invalid_argument for the options that Calculate refuses.
void CheckOptions(const Options& options);

// Calculates the three amounts from a text that NormaliseAmountText wrote
// with the options' separator, by checked options, as Calculate does.
Error CalculateNormalised(std::string_view normalised, const Options& options, VatAmounts& amounts);

}  // namespace nds::detail
