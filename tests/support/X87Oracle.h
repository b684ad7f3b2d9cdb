#pragma once

// The calculator's arithmetic as it was done on the x87 unit, kept in the
// tests (x86-64 only) as the oracle of the library's software extended
// arithmetic: the reading of a text by the C library's strtold_l, the
// amount, the VAT and the differences in long double, the kopeck split by
// std::trunc and a half-even step, and the stores to double by the unit.
// Each entry point sets the unit to 64-bit precision, rounding to nearest
// and every exception masked for its own work and puts the caller's control
// word back, so the answers do not depend on how the process was started.
//
// The oracle calls nothing of the library: it holds its own copy of the
// grammar and of the text normalisation and uses only the library's plain
// types, so that it can be compiled into a program beside either build of
// the library.
// Values cross over as Extended by their bits, the x87 layout being that of
// Extended.

#include <string_view>

#include "lib/extended/Extended.h"
#include "lib/money/Money.h"
#include "nds/nds.h"

namespace nds::test {

// The nearest extended value of a text by the calculator's grammar; false
// when it is not a number or lies beyond the extended range.
bool X87ReadExtended(std::string_view text, char separator, detail::Extended& value);

// The value stored as a double; false when it is beyond the range of a
// double.
bool X87StoreDouble(const detail::Extended& value, double& stored);

// The split of a double into rubles and kopecks; false from 2^63 rubles
// and for a NaN.
bool X87SplitAmount(double value, MoneyAmount& amount);

// rubles + kopecks / 100 stored as a double; false when that overflows.
bool X87AmountValue(const MoneyAmount& amount, double& value);

// The two calculations on an entered amount: Error::None and the three
// amounts, or InvalidOp / Overflow, as the library's CalculateFromGross and
// CalculateFromNet report them.
Error X87CalculateFromGross(const MoneyAmount& entered, int rate, detail::VatAmounts& amounts);
Error X87CalculateFromNet(const MoneyAmount& entered, int rate, detail::VatAmounts& amounts);

// The whole binary calculation of a typed text, as nds::Calculate does it
// with Rounding::Calculator: the normalisation, the reading, the store, the
// split and the calculation, with the same errors.
Error X87Calculate(std::string_view text, char separator, Direction direction, int rate,
                   detail::VatAmounts& amounts);

}  // namespace nds::test
