#pragma once

// The words lines written into a caller's string, for the calculation's
// reused results. Internal to the library.

#include <cstdint>
#include <string>

#include "nds/nds.h"

namespace nds::detail {

// Appends AmountInWords(amount) to line.
void AppendAmountInWords(std::string& line, const MoneyAmount& amount);

// Appends AmountInWords(amount, style, separator) to line.
void AppendAmountInWords(std::string& line, const MoneyAmount& amount, Style style, char separator);

// Returns "рубль", "рубля" or "рублей" for a count of rubles (by magnitude).
const char* RubleWord(std::int64_t rubles);

// Returns "копейка", "копейки" or "копеек" for a count of kopecks (by
// magnitude).
const char* KopeckWord(std::int32_t kopecks);

}  // namespace nds::detail
