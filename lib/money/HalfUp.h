#pragma once

// The half-up mode: exact decimal arithmetic on whole kopecks. Internal to
// the library.

#include <string_view>

#include "lib/extended/Uint128.h"
#include "lib/money/Money.h"
#include "nds/nds.h"

namespace nds::detail {

// Reads a normalised text as an exact decimal rounded to kopecks, halves
// away from zero: its sign, its magnitude in kopecks and the amount. Fails
// with Empty or BadFormat by the grammar of the calculator's reading, with
// BadFormat too where that reading finds the text beyond the extended range,
// and with InvalidOp from 2^63 rubles.
Error ReadHalfUp(std::string_view normalised, char separator, MoneyAmount& entered, bool& negative,
                 Uint128& magnitude);

// The half-up calculation from an entered magnitude in kopecks: the VAT is
// rounded to kopecks halves away from zero and the third amount is the
// difference or the sum, so gross = net + VAT. InvalidOp when the gross
// reaches 2^63 rubles.
Error CalculateHalfUp(bool negative, Uint128 entered, Direction direction, int rate,
                      VatAmounts& amounts);

}  // namespace nds::detail
