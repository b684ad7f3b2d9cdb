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

// The forms of the words line that documents use.
enum class Style {
    // "одна тысяча сто восемьдесят рублей 00 копеек", as AmountInWords.
    Plain,
    // "Одна тысяча сто восемьдесят рублей 00 копеек": the line of a payment
    // order's amount in words.
    Capital,
    // "1 180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек": the figures
    // grouped by no-break spaces, the words of the rubles in brackets, as in
    // contracts and acts.
    Contract,
};

// Returns the words line of an amount in a style; the separator is that of
// the figures of the contract style, which the other styles do not show.
NDS_API std::string AmountInWords(const MoneyAmount& amount, Style style, char decimalSeparator);

}  // namespace nds
