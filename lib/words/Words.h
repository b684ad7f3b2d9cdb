#pragma once

// The words lines written into a caller's string, for the calculation's
// reused results. Internal to the library.

#include <cstddef>
#include <cstdint>
#include <string>

#include "nds/nds.h"

namespace nds::detail {

// The bytes of storage that a words line is written into: the longest line
// (about 600 bytes, at 2^63 rubles with a hand-made kopeck count of 19
// digits) and the padding of the fixed-size copies beyond its end.
inline constexpr std::size_t LineCapacity = 1024;

// Writes the words line of AmountInWords(amount, style, separator) into
// storage of LineCapacity bytes, without a NUL, and returns its length: no
// allocation, for the C interface and the reused results.
std::size_t WriteAmountInWords(char* storage, const MoneyAmount& amount, Style style,
                               char separator);

// True for an amount that AmountInWords spells: kopecks from -99 to 99
// that do not have the other sign from the rubles.
bool IsSpellableAmount(const MoneyAmount& amount);

// Writes NumberInWords(value) into storage of LineCapacity bytes, the same
// way.
std::size_t WriteNumberInWords(char* storage, std::int64_t value);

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
