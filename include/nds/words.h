#pragma once

#include <cstdint>
#include <string>

#include "nds/export.h"
#include "nds/money.h"

namespace nds {

// Russian words for numbers and amounts, as UTF-8 text.

// Returns the cardinal words of value (masculine), each word followed by one
// space ("одна тысяча сто восемьдесят "); 0 is "ноль" without a space, and a
// negative value is "минус " and the words of its magnitude. Defined for
// every signed 64-bit value.
NDS_API std::string NumberInWords(std::int64_t value);

// Returns "рубль", "рубля" or "рублей" for a count of rubles (by magnitude).
NDS_API const char* RubleWord(std::int64_t rubles);

// Returns "копейка", "копейки" or "копеек" for a count of kopecks (by
// magnitude).
NDS_API const char* KopeckWord(std::int32_t kopecks);

// Returns the words line of an amount: "одна тысяча сто восемьдесят рублей 00
// копеек"; a negative amount is "минус " and the line of its magnitude.
NDS_API std::string AmountInWords(const MoneyAmount& amount);

}  // namespace nds
